/*
 * Converts amounts held as a signed count of units, a dollar's ten-thousandths, from stored field
 * text, cents and doubles, and writes them as text for files, as fixed two-decimal text and as
 * right-aligned fields. Reading takes an unchecked path for up to 14 whole digits and a checked
 * one beyond; conversions and sums that leave the int64 range throw MoneyRangeError. FromDouble
 * goes through FloatToText and FromStoredText. WriteFileTextOfStored copies a stored field's
 * digits straight out and falls back to parsing and WriteFileText when the field is irregular, so
 * both give the same text.
 */
#include "common/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "common/bytewords.h"
#include "common/numbers.h"
#include "common/text.h"

namespace volarin {
namespace {

constexpr const char* kTooLarge = "The amount %s is too large to be handled as money";
constexpr const char* kSumTooLarge = "A total of amounts is too large to be handled as money";

// Zero minus the unsigned value gives the magnitude even of the lowest int64, whose signed
// negation would overflow.
uint64_t Magnitude(int64_t units) {
  return units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
}

void AppendDigits(std::string& out, uint64_t value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

// The digit's value, or above 9 for any other character.
unsigned DigitValue(char c) {
  // A byte below '0' wraps round to a large unsigned value, so a single test against 9 rejects it
  // as well.
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

// Half away from zero, on the magnitude.
uint64_t RoundedCentsOf(uint64_t units) {
  // With 100 units to the cent, 12,350 units give 123 + 1 = 124 cents and 12,349 units give 123.
  return units / Money::kUnitsPerCent +
         (units % Money::kUnitsPerCent >= Money::kUnitsPerCent / 2 ? 1 : 0);
}

}  // namespace

Money Money::FromCents(int64_t cents) {
  int64_t units = 0;
  // The product goes to a local, so an overflow throws before any Money is made, naming the cents
  // given.
  if (__builtin_mul_overflow(cents, kUnitsPerCent, &units)) {
    throw MoneyRangeError(FillIn(kTooLarge, {Int64ToText(cents) + " cents"}));
  }
  return Money(units);
}

Money Money::FromStoredText(std::string_view text) {
  // Leading blanks and one sign are skipped; a text with no digits reads as zero, and anything
  // after the number is ignored.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t start = i;
  // Every amount of a register takes this road, one digit at a time: up to 14 whole digits and
  // four decimals stay far inside the range, so only longer numbers are checked as they grow.
  constexpr size_t kUncheckedDigits = 14;
  uint64_t whole = 0;
  for (; i < text.size() && IsDigit(text[i]) && i - start < kUncheckedDigits; ++i) {
    whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  // A fifteenth whole digit hands the text to the checked reader, which starts again from the
  // first digit.
  if (i < text.size() && IsDigit(text[i])) return FromLongStoredText(text, start, negative);
  uint64_t units = whole * kUnitsPerDollar;
  // Example: "  -12.5" gives 12 × 10,000 + 5 × 1,000 = 125,000 units, then -125,000. Decimals past
  // the fourth are read over and dropped, not rounded.
  if (i < text.size() && text[i] == '.') {
    static constexpr uint64_t kPlaces[kDecimals] = {1000, 100, 10, 1};
    for (size_t place = 0; ++i < text.size() && IsDigit(text[i]); ++place) {
      if (place < kDecimals) units += static_cast<uint64_t>(text[i] - '0') * kPlaces[place];
    }
  }
  const auto value = static_cast<int64_t>(units);
  return Money(negative ? -value : value);
}

Money Money::FromLongStoredText(std::string_view text, size_t start, bool negative) {
  size_t i = start;
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t units = 0;
  bool tooLarge = false;
  const auto addDigit = [&](char digit, uint64_t scale) {
    const uint64_t add = static_cast<uint64_t>(digit - '0') * scale;
    if (units > kLimit - add) tooLarge = true;
    units += add;
  };
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Once a digit would pass the int64 maximum, the rest are still read over so the error is
    // thrown only after the scan, naming the digits without their sign.
    if (units > kLimit / 10) tooLarge = true;
    if (!tooLarge) units *= 10;
    if (!tooLarge) addDigit(text[i], kUnitsPerDollar);
  }
  // The whole dollars were counted in units as they came; the decimals add their places.
  if (i < text.size() && text[i] == '.') {
    uint64_t scale = kUnitsPerDollar;
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      // The scale runs 1000, 100, 10, 1 for the four decimals and then 0, so later decimals add
      // nothing.
      scale /= 10;
      if (scale > 0 && !tooLarge) addDigit(text[i], scale);
    }
  }
  if (tooLarge) {
    throw MoneyRangeError(FillIn(kTooLarge, {TrimText(std::string(text.substr(start)))}));
  }
  const auto value = static_cast<int64_t>(units);
  return Money(negative ? -value : value);
}

Money Money::FromDouble(double value) {
  // Below a unit is nothing; the general form of anything this large has an exponent.
  if (std::isfinite(value) && std::fabs(value) < 1.0 / kUnitsPerDollar) return {};
  // Finiteness is tested first so NaN and infinities reach the throw rather than the zero case.
  if (!std::isfinite(value) || std::fabs(value) >= 9e14) {
    throw MoneyRangeError(FillIn(kTooLarge, {FloatToText(value)}));
  }
  return FromStoredText(FloatToText(value));
}

int64_t Money::RoundedCents() const {
  // Rounding is on the magnitude, so -12,350 units give -124 cents, the mirror of 12,350.
  const auto cents = static_cast<int64_t>(RoundedCentsOf(Magnitude(units_)));
  return units_ < 0 ? -cents : cents;
}

// A sum that does not fit leaves the amount as it was.
Money& Money::operator+=(Money other) {
  int64_t sum = 0;
  if (__builtin_add_overflow(units_, other.units_, &sum)) throw MoneyRangeError(kSumTooLarge);
  units_ = sum;
  return *this;
}

Money& Money::operator-=(Money other) {
  int64_t difference = 0;
  // As with +=, the difference lands in a local, so an overflow throws before units_ changes.
  if (__builtin_sub_overflow(units_, other.units_, &difference)) {
    throw MoneyRangeError(kSumTooLarge);
  }
  units_ = difference;
  return *this;
}

std::string Money::FileText() const {
  std::string text;
  AppendFileText(text);
  return text;
}

void Money::AppendFileText(std::string& out) const {
  char text[kMaxFileText];
  // WriteFileText returns one past its last character, so the used part of the buffer is appended
  // as a pointer range.
  out.append(text, WriteFileText(text));
}

char* Money::WriteFileText(char* out) const {
  const uint64_t magnitude = Magnitude(units_);
  if (units_ < 0) *out++ = '-';
  // Twenty characters hold the largest uint64.
  out = std::to_chars(out, out + 20, magnitude / kUnitsPerDollar).ptr;
  uint64_t fraction = magnitude % kUnitsPerDollar;
  *out++ = '.';
  if (fraction == 0) {
    *out++ = '0';
    *out++ = '0';
    return out;
  }
  // The fraction's digits without its trailing zeros, of which the first two are kept.
  char digits[kDecimals];
  for (int place = kDecimals - 1; place >= 0; --place) {
    digits[place] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  // The fraction is not zero here, so the loop stops at a nonzero digit. Examples: 120,500 units
  // give "05" and "12.05", 123,000 give "12.3", 123,456 give "12.34".
  int length = kDecimals;
  while (digits[length - 1] == '0') --length;
  return std::copy(digits, digits + std::min(length, 2), out);
}

char* Money::WriteFileTextOfStored(std::string_view text, char* out, Money& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  // Only spaces are skipped and only '-' is taken as a sign; a '+' leaves no whole digits and so
  // takes the fallback.
  p = PastSpaces(p, end);
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const whole = p;
  // At most the 14 whole digits FromStoredText reads without range checks.
  constexpr ptrdiff_t kWholeDigits = 14;
  // At most 14 whole digits keep dollars times units per dollar inside the range; a fifteenth
  // leaves p short of end.
  const char* const wholeLimit = end - p > kWholeDigits ? p + kWholeDigits : end;
  uint64_t dollars = 0;
  for (unsigned digit; p < wholeLimit && (digit = DigitValue(*p)) <= 9; ++p) {
    dollars = dollars * 10 + digit;
  }
  const char* const wholeEnd = p;
  uint64_t fraction = 0;
  int places = 0;
  if (p < end && *p == '.') {
    ++p;
    // A fifth decimal likewise leaves p short of end and sends the text to the fallback.
    const char* const fractionLimit = end - p > kDecimals ? p + kDecimals : end;
    for (unsigned digit; p < fractionLimit && (digit = DigitValue(*p)) <= 9; ++p, ++places) {
      fraction = fraction * 10 + digit;
    }
  }
  // No whole digits (".5", blanks) or anything left over falls back to the full reader and
  // WriteFileText.
  if (whole == wholeEnd || p != end) {
    value = FromStoredText(text);
    return value.WriteFileText(out);
  }
  static constexpr uint64_t kScale[kDecimals + 1] = {10000, 1000, 100, 10, 1};
  // Example: "-12.50" reads dollars 12 and fraction 50 in two places; 50 × 100 = 5,000, so the
  // value is -125,000 units and the text "-12.5".
  fraction *= kScale[places];
  const uint64_t units = dollars * kUnitsPerDollar + fraction;
  value = Money(negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units));
  // A stored "-0.00" writes no sign, as WriteFileText writes none for zero units.
  if (negative && units != 0) *out++ = '-';
  // The whole digits as stored, without leading zeros but one.
  const char* first = whole;
  while (first + 1 < wholeEnd && *first == '0') ++first;
  out = std::copy(first, wholeEnd, out);
  *out++ = '.';
  // Two decimals, or one when the fraction ends there; "00" for none.
  if (fraction == 0) {
    *out++ = '0';
    *out++ = '0';
    return out;
  }
  *out++ = static_cast<char>('0' + fraction / 1000);
  // The fraction is in ten-thousandths: 5,000 gives "5", while 5,600 and 5,678 give "56".
  if (fraction % 1000 != 0) *out++ = static_cast<char>('0' + fraction / 100 % 10);
  return out;
}

std::string Money::RoundedWholeDigits() const {
  std::string out;
  AppendDigits(out, RoundedCentsOf(Magnitude(units_)) / 100);
  return out;
}

std::string Money::RoundedCentDigits() const {
  const auto cents = static_cast<unsigned>(RoundedCentsOf(Magnitude(units_)) % 100);
  return {static_cast<char>('0' + cents / 10), static_cast<char>('0' + cents % 10)};
}

std::string Money::FixedText() const {
  // The sign goes only with nonzero rounded cents: -40 units give "0.00", -12,350 give "-1.24".
  const bool negative = units_ < 0 && RoundedCentsOf(Magnitude(units_)) != 0;
  return (negative ? "-" : "") + RoundedWholeDigits() + "." + RoundedCentDigits();
}

std::optional<std::string> Money::FieldText(int width, int decimals) const {
  if (width <= 0) return std::nullopt;
  std::string text(static_cast<size_t>(width), ' ');
  // A width too narrow for the text gives nullopt as well.
  if (!WriteFieldText(text.data(), width, decimals)) return std::nullopt;
  return text;
}

bool Money::WriteFieldText(char* field, int width, int decimals) const {
  if (decimals < 0 || decimals > kDecimals || width <= 0) return false;
  uint64_t step = 1;
  for (int i = decimals; i < kDecimals; ++i) step *= 10;
  const uint64_t magnitude = Magnitude(units_);
  // (step + 1) / 2 is half a step, and 1 when step is 1, so four decimals add nothing. Example:
  // 125,000 units at two decimals give 1,250 and "12.50"; at none, 12 + 1 = 13.
  const uint64_t rounded = magnitude / step + (magnitude % step >= (step + 1) / 2 ? 1 : 0);
  const uint64_t scale = static_cast<uint64_t>(kUnitsPerDollar) / step;
  char text[32];  // a sign, twenty digits, a point and four decimals at most
  char* out = text;
  if (units_ < 0 && rounded != 0) *out++ = '-';
  out = std::to_chars(out, text + sizeof text, rounded / scale).ptr;
  if (decimals > 0) {
    *out++ = '.';
    uint64_t fraction = rounded % scale;
    // Digits are filled right to left, keeping leading zeros: a fraction of 5 at two decimals
    // writes "05".
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10) {
      out[i] = static_cast<char>('0' + fraction % 10);
    }
    out += decimals;
  }
  const auto size = static_cast<size_t>(out - text);
  // Text wider than the field returns false with the field untouched.
  if (size > static_cast<size_t>(width)) return false;
  std::memset(field, ' ', static_cast<size_t>(width) - size);
  std::memcpy(field + (static_cast<size_t>(width) - size), text, size);
  return true;
}

}  // namespace volarin

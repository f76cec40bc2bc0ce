/*
 * Converts field values to and from the fixed-width text of record fields, choosing by the field's
 * type letter. Numbers are written through FixedDecimalText, which rounds half away from zero on
 * fifteen significant digits. An integer path (SignificantNumber, then WholeFixedDecimalText)
 * serves magnitudes from 1 up to 1e15 with at most three decimals, and a digit-string path built
 * on printf serves the rest. The Place* functions write exactly the field's width into a caller's
 * buffer, and StoredText and StoredInteger build their strings through them. The ReadAs* functions
 * parse stored bytes back by kind, converting OEM bytes of character fields when asked.
 */
#include "storage/storedform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/bytewords.h"
#include "common/text.h"
#include "dbf/codepage.h"
#include "storage/errors.h"

namespace volarin {

namespace {

bool AllBlank(std::string_view text) {
  for (char c : text) {
    if (c != ' ') return false;
  }
  return true;
}

// The message shows the field's type letter, width and decimals, as in N 8,2; [[noreturn]] lets
// callers end a branch with it.
[[noreturn]] void DoesNotFit(const dbf::FieldInfo& field, const std::string& value) {
  throw EFieldError("Value " + value + " does not fit field '" + field.name + "' (" +
                    std::string(1, field.type) + " " + std::to_string(field.width) + "," +
                    std::to_string(field.decimals) + ")");
}

std::string RightAligned(const dbf::FieldInfo& field, const std::string& text) {
  // A text wider than the field throws rather than being cut, so a number is never stored as a
  // shorter, different one.
  if (static_cast<int>(text.size()) > field.width) DoesNotFit(field, text);
  return std::string(static_cast<size_t>(field.width) - text.size(), ' ') + text;
}

bool IsNumberField(const dbf::FieldInfo& field) {
  return field.type == 'N' || field.type == 'F';
}

// The digits and point place of a magnitude as printf's "%.14e" writes them.
void PrintedSignificantDigits(double magnitude, std::string& digits, int& pointAt) {
  char buffer[64];
  // Gives one digit, a point, fourteen digits and the exponent: 1250.5 prints as
  // 1.25050000000000e+03.
  std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);  // d.dddddddddddddde+XX
  const std::string_view text = buffer;
  const size_t e = text.find('e');
  // The first digit and the fourteen after the point make fifteen; the exponent after 'e' plus one
  // is the count of digits before the point, so e+03 gives 4.
  digits.assign(text.substr(0, 1));
  digits.append(text.substr(2, e - 2));
  pointAt = std::atoi(buffer + e + 1) + 1;
}

// 10^0 to 10^18, every power of ten a 64-bit number holds.
constexpr std::array<uint64_t, 19> kWholePowers = [] {
  // After the last entry, power reaches 10^19, which still fits in 64 bits but is not kept.
  std::array<uint64_t, 19> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
constexpr int kSignificant = 15;

// From 1 up to 1e15, which holds every amount, the fifteen significant digits as one number
// and the place of the point after them; false elsewhere. The magnitude is m * 2^-s exactly, so
// m * 10^k (k places moved) divided by 2^s and rounded to nearest, ties to even, is the
// fifteen-digit number printf rounds to.
bool SignificantNumber(double magnitude, uint64_t& number, int& pointAt) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  // The negated test also sends NaN to printf; inside this range the shift below stays between 3
  // and 52.
  if (!(magnitude >= 1 && magnitude < 1e15)) return false;
  // A normal double: magnitude = mantissa * 2^(binaryExponent - 53), mantissa of 53 bits.
  const auto bits = std::bit_cast<uint64_t>(magnitude);
  // The 52 stored bits with the implicit leading 1 restored. For 1.0 the biased exponent is 1023,
  // so binaryExponent is 1 and 2^52 * 2^(1-53) = 1.
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int binaryExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1022;
  // The place of the first digit, from the binary exponent (1233 / 4096 is just below log10 2)
  // and then made exact.
  int exponent = std::min(kSignificant - 1, ((binaryExponent - 1) * 1233) >> 12);
  while (exponent > 0 && magnitude < kPowers[exponent]) --exponent;
  while (exponent < kSignificant - 1 && magnitude >= kPowers[exponent + 1]) ++exponent;
  const int shift = 53 - binaryExponent;  // from 3 to 52 in this range
  // For 1250.5: binaryExponent is 11, the estimate (10 * 1233) >> 12 = 3 stands, shift is 42, and
  // the mantissa times 10^11 shifted right by 42 is 125050000000000. A mantissa below 2^53 times
  // at most 10^14 stays below 2^100, inside 128 bits.
  const unsigned __int128 scaled =
      static_cast<unsigned __int128>(mantissa) * kWholePowers[kSignificant - 1 - exponent];
  number = static_cast<uint64_t>(scaled >> shift);
  const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  // rest is what lies below one unit of the fifteenth digit, and half is exactly half of that
  // unit.
  if (rest > half || (rest == half && (number & 1) != 0)) ++number;
  // A magnitude just under a power of ten can round up to sixteen digits; dividing by ten restores
  // fifteen and moves the point one place right.
  if (number == kWholePowers[kSignificant]) {  // rounded up to a new first digit
    number /= 10;
    ++exponent;
  }
  pointAt = exponent + 1;
  return true;
}

// FixedDecimalText worked out in integers where the rounded value and its decimals fit in 64
// bits: the fifteen digits are cut after the kept ones and rounded up when the next is 5 or
// more, as the digit-by-digit rounding does.
constexpr int kMostWholeDecimals = 3;
std::optional<std::string> WholeFixedDecimalText(bool negative, uint64_t number, int pointAt,
                                                 int decimals) {
  // pointAt runs from 1 to 15 here and decimals from 0 to 3, so every power used below is inside
  // kWholePowers.
  const int keep = pointAt + decimals;  // digits kept, from 1 up to 18
  uint64_t units = 0;                   // the value in units of the last decimal
  if (keep >= kSignificant) {
    // At most three extra places are added, so units stays below 10^18.
    units = number * kWholePowers[keep - kSignificant];
  } else {
    const uint64_t cut = kWholePowers[kSignificant - keep];
    // For 1.005 with 2 decimals: number is 100500000000000, pointAt 1, keep 3 and cut 10^12. That
    // leaves 100, and the rest 5*10^11 reaches half, so units is 101 and the text is 1.01.
    units = number / cut + (number % cut >= 5 * (cut / 10) ? 1 : 0);
  }
  char text[32];
  char* out = text;
  if (negative && units != 0) *out++ = '-';
  // The integer part comes first; the fraction is then filled from its last place back, so its
  // leading zeros stay: units 101 with 2 decimals gives 1 and 01.
  out = std::to_chars(out, text + sizeof text, units / kWholePowers[decimals]).ptr;
  if (decimals > 0) {
    *out++ = '.';
    uint64_t fraction = units % kWholePowers[decimals];
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10) {
      out[i] = static_cast<char>('0' + fraction % 10);
    }
    out += decimals;
  }
  return std::string(text, out);
}

}  // namespace

void SignificantDigits(double magnitude, std::string& digits, int& pointAt) {
  uint64_t number = 0;
  // Outside 1 to 1e15, the digits come from printf's own formatting.
  if (!SignificantNumber(magnitude, number, pointAt)) {
    PrintedSignificantDigits(magnitude, digits, pointAt);
    return;
  }
  digits.resize(kSignificant);
  // number has exactly fifteen digits here, so every place is filled.
  for (int i = kSignificant - 1; i >= 0; --i) {
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
}

std::optional<std::string> FixedDecimalText(double value, int decimals) {
  // Infinity and NaN have no fixed text; StoredNumber turns the nullopt into a does-not-fit error.
  if (!std::isfinite(value)) return std::nullopt;
  if (decimals < 0) decimals = 0;
  // signbit is true for minus zero too; the zero test further down drops the sign of any all-zero
  // result.
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  // The integer path takes at most three decimals, so with up to fifteen digits before the point
  // the kept digits stay within 18.
  if (decimals <= kMostWholeDecimals) {
    uint64_t number = 0;
    int point = 0;
    if (SignificantNumber(magnitude, number, point)) {
      return WholeFixedDecimalText(negative, number, point, decimals);
    }
  }
  std::string digits;  // integer digits then fraction digits, point after `pointAt` digits
  int pointAt = 0;
  if (magnitude >= 1e15) {
    // All digits up to here are integer digits; the binary value is exact enough.
    char buffer[400];
    // %.0f prints the double's whole integer value; the largest finite double has 309 integer
    // digits, well inside the buffer.
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    digits = buffer;
    pointAt = static_cast<int>(digits.size());
  } else if (magnitude != 0) {
    SignificantDigits(magnitude, digits, pointAt);
    // Below 1 the point lies to the left of the first digit: 0.00125 gives pointAt -2, so two
    // zeros go in front and pointAt becomes 0.
    if (pointAt < 0) {
      digits.insert(0, static_cast<size_t>(-pointAt), '0');
      pointAt = 0;
    }
  }
  // Keep pointAt + decimals digits, rounding half away from zero on the next one.
  const size_t keep = static_cast<size_t>(pointAt + decimals);
  // Padding makes sure digits[keep] exists; a value with fewer digits than are kept gains trailing
  // zeros.
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
  // The magnitude is rounded up on a next digit of 5 or more, and the sign is added afterwards,
  // which makes the rounding half away from zero.
  const bool roundUp = digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp) {
    // The carry runs through trailing nines: 9.99996 with 4 decimals keeps 99999, the carry makes
    // it 00000, then a 1 goes in front and pointAt grows to 2, giving 10.0000.
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      ++pointAt;
    }
  }
  const std::string_view integer = std::string_view(digits).substr(0, static_cast<size_t>(pointAt));
  const std::string_view fraction = std::string_view(digits).substr(static_cast<size_t>(pointAt));
  // Leading zeros of the integer part, such as those put in front for a value below 1, are
  // dropped; an empty or all-zero integer part prints as 0.
  const size_t firstNonZero = integer.find_first_not_of('0');
  // An all-zero result carries no minus sign, so -0.0 and -0.0001 at 2 decimals both give 0.00.
  const bool zero = firstNonZero == std::string_view::npos &&
                    fraction.find_first_not_of('0') == std::string_view::npos;
  std::string result;
  if (negative && !zero) result += '-';
  if (firstNonZero == std::string_view::npos) {
    result += '0';
  } else {
    result.append(integer.substr(firstNonZero));
  }
  if (decimals > 0) {
    result += '.';
    result.append(fraction);
  }
  return result;
}

std::string StoredNumber(const dbf::FieldInfo& field, double value) {
  if (!IsNumberField(field)) {
    throw EFieldError("Field '" + field.name + "' is not a numeric field");
  }
  const std::optional<std::string> text = FixedDecimalText(value, field.decimals);
  // A value that is not finite has no digits to show, so a fixed text stands in the message.
  if (!text) DoesNotFit(field, "(not a finite number)");
  return RightAligned(field, *text);
}

std::string StoredInteger(const dbf::FieldInfo& field, int64_t value) {
  std::string stored(static_cast<size_t>(field.width), ' ');
  PlaceStoredInteger(stored.data(), field, value);
  return stored;
}

std::string StoredDate(const dbf::FieldInfo& field, Date date) {
  if (field.type != 'D') throw EFieldError("Field '" + field.name + "' is not a date field");
  return date.Digits();
}

void PlaceStoredInteger(char* at, const dbf::FieldInfo& field, int64_t value) {
  if (!IsNumberField(field)) {
    throw EFieldError("Field '" + field.name + "' is not a numeric field");
  }
  char digits[24];
  // to_chars writes the sign and up to nineteen digits, at most 20 bytes, inside the 24-byte
  // buffer.
  char* digitsEnd = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const size_t digitCount = static_cast<size_t>(digitsEnd - digits);
  const size_t decimals = field.decimals > 0 ? static_cast<size_t>(field.decimals) : 0;
  // For width 10, 2 decimals and value -42: three characters plus the point and two zeros make 6,
  // so four blanks come first, then -42.00.
  const size_t size = digitCount + (decimals > 0 ? decimals + 1 : 0);
  const size_t width = static_cast<size_t>(field.width);
  // The check comes before any byte is written, so the buffer is untouched when the value does not
  // fit; the message shows the text that would have been stored.
  if (size > width) {
    std::string text(digits, digitCount);
    if (decimals > 0) text += "." + std::string(decimals, '0');
    DoesNotFit(field, text);
  }
  char* out = at;
  out = std::fill_n(out, width - size, ' ');
  out = std::copy(digits, digitsEnd, out);
  if (decimals > 0) {
    *out++ = '.';
    std::fill_n(out, decimals, '0');
  }
}

void PlaceStoredDate(char* at, const dbf::FieldInfo& field, Date date) {
  if (field.type != 'D') throw EFieldError("Field '" + field.name + "' is not a date field");
  int y = 0, m = 0, d = 0;
  // ToYmd is asked only of a non-null date; a null date, a width other than 8, or a year outside
  // four digits goes through Digits() and PlaceFieldBytes instead.
  if (!date.IsNull()) date.ToYmd(y, m, d);
  if (date.IsNull() || field.width != 8 || y < 0 || y > 9999) {
    dbf::PlaceFieldBytes(at, field, date.Digits());
    return;
  }
  const unsigned values[] = {static_cast<unsigned>(y), static_cast<unsigned>(m),
                             static_cast<unsigned>(d)};
  const int widths[] = {4, 2, 2};
  // Each part is written from its last place back and zero-padded to its width, so a year of 7
  // gives 0007.
  for (int part = 0; part < 3; ++part) {
    unsigned value = values[part];
    for (int i = widths[part] - 1; i >= 0; --i, value /= 10) {
      at[i] = static_cast<char>('0' + value % 10);
    }
    at += widths[part];
  }
}

void PlaceStoredText(char* at, const dbf::FieldInfo& field, std::string_view text, bool toOem) {
  if (field.type != 'C') {
    // Non-character fields are parsed by StoredText and copied into place by PlaceFieldBytes;
    // StoredText's C case comes back to the branch below, so the two never call each other in a
    // loop.
    dbf::PlaceFieldBytes(at, field, StoredText(field, text, toOem));
    return;
  }
  // Byte for byte (bytes from 0x80 up in the OEM code page), cut or blank-padded to the width.
  const size_t width = static_cast<size_t>(field.width);
  const size_t n = std::min(text.size(), width);
  // Only a text holding a byte from 0x80 up is converted byte by byte; plain ASCII is copied in
  // one go.
  if (toOem && HasHighByte(text.substr(0, n))) {
    for (size_t i = 0; i < n; ++i) at[i] = dbf::WindowsToOem(text[i]);
  } else {
    std::memcpy(at, text.data(), n);
  }
  std::fill(at + n, at + width, ' ');
}

std::string StoredText(const dbf::FieldInfo& field, std::string_view text, bool toOem) {
  const size_t width = static_cast<size_t>(field.width);
  switch (field.type) {
    case 'N':
    case 'F': {
      const std::string trimmed = TrimText(std::string(text));
      // Blank text stores as a blank field of the full width, not as zero.
      if (trimmed.empty()) return std::string(width, ' ');
      char* end = nullptr;
      const double value = std::strtod(trimmed.c_str(), &end);
      // strtod must take the whole trimmed text, so 12abc is refused instead of being stored as
      // 12.
      if (end == trimmed.c_str() || *end != '\0') {
        throw EFieldError("'" + trimmed + "' is not a valid number for field '" + field.name + "'");
      }
      return StoredNumber(field, value);
    }
    case 'D': {
      const std::string trimmed = TrimText(std::string(text));
      if (trimmed.empty()) return std::string(width, ' ');
      const std::optional<Date> date = TextToDate(trimmed);
      if (!date) {
        throw EFieldError("'" + trimmed + "' is not a valid date for field '" + field.name + "'");
      }
      return date->Digits();
    }
    case 'L': {
      const std::string trimmed = UpperAscii(TrimText(std::string(text)));
      if (trimmed.empty()) return " ";
      // After trimming and upper-casing, any text starting with T or Y is true, and every other
      // non-blank text, such as no or 1, is false.
      return (trimmed[0] == 'T' || trimmed[0] == 'Y') ? "T" : "F";
    }
    case 'C': {
      std::string stored(width, ' ');
      PlaceStoredText(stored.data(), field, text, toOem);
      return stored;
    }
    default:
      throw EFieldError("Field '" + field.name + "' cannot be assigned as text");
  }
}

std::string ReadAsString(const dbf::FieldInfo& field, std::string_view stored, bool fromOem) {
  switch (field.type) {
    case 'C': {
      // Only trailing blanks are removed; leading blanks stay part of the text.
      std::string text(WithoutTrailingSpaces(stored));
      if (fromOem) {
        for (char& c : text) {
          if (static_cast<unsigned char>(c) >= 0x80) c = dbf::OemToWindows(c);
        }
      }
      return text;
    }
    case 'N':
    case 'F':
      // A blank numeric field reads as an empty string rather than 0.
      if (AllBlank(stored)) return {};
      return GeneralNumberText(dbf::ParseStoredNumber(stored));
    case 'D':
      return DateToText(dbf::ParseStoredDate(stored));
    case 'L':
      // A field that is blank or starts with '?' reads as empty, not as False.
      if (AllBlank(stored) || stored[0] == '?') return {};
      return dbf::ParseStoredLogical(stored) ? "True" : "False";
    default:
      return std::string(stored);
  }
}

double ReadAsFloat(const dbf::FieldInfo& field, std::string_view stored) {
  // Dates read as their Serial() number and logicals as 1 or 0.
  if (field.type == 'D') return dbf::ParseStoredDate(stored).Serial();
  if (field.type == 'L') return dbf::ParseStoredLogical(stored) ? 1 : 0;
  return dbf::ParseStoredNumber(stored);
}

int64_t ReadAsInt64(const dbf::FieldInfo& field, std::string_view stored) {
  if (field.type == 'D') return dbf::ParseStoredDate(stored).Serial();
  if (field.type == 'L') return dbf::ParseStoredLogical(stored) ? 1 : 0;
  size_t i = 0;
  while (i < stored.size() && stored[i] == ' ') ++i;
  bool negative = false;
  if (i < stored.size() && (stored[i] == '-' || stored[i] == '+')) {
    negative = stored[i] == '-';
    ++i;
  }
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  bool saturated = false;
  // Eighteen digits stay below the 64-bit limit: only the digits after them are checked.
  constexpr size_t kUncheckedDigits = 18;
  // The first eighteen digits stay below 10^18, so they cannot pass the int64 limit and skip the
  // check.
  for (const size_t end = std::min(stored.size(), i + kUncheckedDigits);
       i < end && IsDigit(stored[i]); ++i) {
    value = value * 10 + static_cast<uint64_t>(stored[i] - '0');
  }
  for (; i < stored.size() && IsDigit(stored[i]); ++i) {
    const uint64_t digit = static_cast<uint64_t>(stored[i] - '0');
    // Once value * 10 + digit would pass kLimit, the value saturates but the remaining digits are
    // still consumed, so 9223372036854775808 reads as 9223372036854775807 and, with a minus sign,
    // as -9223372036854775807.
    if (value > (kLimit - digit) / 10) {
      saturated = true;
    } else {
      value = value * 10 + digit;
    }
  }
  // Only the first decimal decides: 12.5 gives 13 and 12.49 gives 12; the sign is applied
  // afterwards, so -12.5 gives -13.
  if (!saturated && i + 1 < stored.size() && stored[i] == '.' && IsDigit(stored[i + 1]) &&
      stored[i + 1] >= '5' && value < kLimit) {
    ++value;
  }
  if (saturated) value = kLimit;
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

Date ReadAsDate(const dbf::FieldInfo& field, std::string_view stored) {
  // Any field that is not a date reads as a default-constructed Date.
  if (field.type != 'D') return Date();
  return dbf::ParseStoredDate(stored);
}

std::string GeneralNumberText(double value) {
  // Zero and minus zero both return 0, since %.15g would print minus zero as -0.
  if (value == 0) return "0";
  char buffer[64];
  // %.15g gives up to fifteen significant digits, drops trailing zeros, and switches to exponent
  // form for very large or very small values.
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// BindDeclaredFields compares these names with declared kinds, so N and F fields both answer a
// declared Float.
const char* FieldKindName(char typeLetter) {
  switch (typeLetter) {
    case 'C':
      return "String";
    case 'N':
    case 'F':
      return "Float";
    case 'D':
      return "Date";
    case 'L':
      return "Boolean";
    case 'M':
      return "Memo";
    case 'I':
      return "Integer";
    default:
      return "Unknown";
  }
}

}  // namespace volarin

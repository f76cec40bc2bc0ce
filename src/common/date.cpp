#include "common/date.h"

#include "common/bytewords.h"
#include "common/platform.h"
#include "common/text.h"

namespace volarin {
namespace {

constexpr int64_t kSerialOf1970 = 25569;  // 1970-01-01 as a serial day

std::string& FormatStore() {
  static std::string picture = "M/D/YYYY";
  return picture;
}

}  // namespace

bool IsLeapYear(int year) {
  // A multiple of 100 is a multiple of 400 when it is one of 16 as well; three years in four
  // are told by their last two bits.
  return (year & 3) == 0 && (year % 100 != 0 || (year & 15) == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<Date> Date::FromYmd(int year, int month, int day) {
  // Days before each month of a common year; February's 29th day is added for leap years.
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  const bool leap = IsLeapYear(year);
  const int leapDay = leap && month > 2 ? 1 : 0;
  if (day > kBefore[month] - kBefore[month - 1] + (leap && month == 2 ? 1 : 0)) {
    return std::nullopt;
  }
  // Days from 1 January of year 1 (day 1), proleptic Gregorian; serial 0 is 30 December 1899.
  const auto before = static_cast<uint32_t>(year - 1);
  const auto days = static_cast<int32_t>(before * 365 + before / 4 - before / 100 + before / 400) +
                    kBefore[month - 1] + leapDay + day;
  constexpr int32_t kDaysToSerialZero = 693594;
  return Date(days - kDaysToSerialZero);
}

std::optional<Date> Date::FromDigits(std::string_view text) {
  if (text.size() < 8) return std::nullopt;
  // The eight bytes at once: each is a digit when its high half is 3 and stays 3 with 6 added
  // (no byte carries into the next once all high halves are 3).
  const uint64_t word = LoadWord(text.data());
  constexpr uint64_t kHighHalves = ByteWord(0xF0);
  if ((word & kHighHalves) != ByteWord(0x30) ||
      ((word + ByteWord(0x06)) & kHighHalves) != ByteWord(0x30)) {
    return std::nullopt;
  }
  // Digits in bytes; then each pair as a number in the low byte of its 16 bits: CC, YY, MM, DD.
  const uint64_t digits = word - ByteWord('0');
  const uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFULL;
  const auto pair = [&](int k) { return static_cast<int>((pairs >> (16 * k)) & 0xFF); };
  return FromYmd(pair(0) * 100 + pair(1), pair(2), pair(3));
}

Date Date::Today() {
  int year = 0, month = 0, day = 0;
  platform::LocalToday(year, month, day);
  return *FromYmd(year, month, day);
}

void Date::ToYmd(int& year, int& month, int& day) const {
  const int64_t z = static_cast<int64_t>(serial_) - kSerialOf1970 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

std::string Date::Digits() const {
  if (IsNull()) return std::string(8, ' ');
  int y, m, d;
  ToYmd(y, m, d);
  if (y < 0 || y > 9999) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
  }
  // Keys of date tags are built from this on every record read in date order: no printf.
  std::string digits(8, '0');
  for (int i = 3; i >= 0; --i, y /= 10)
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + y % 10);
  digits[4] = static_cast<char>('0' + m / 10);
  digits[5] = static_cast<char>('0' + m % 10);
  digits[6] = static_cast<char>('0' + d / 10);
  digits[7] = static_cast<char>('0' + d % 10);
  return digits;
}

int Date::Weekday() const {
  // Serial day 1 (31 December 1899) was a Sunday.
  return static_cast<int>(((static_cast<int64_t>(serial_) - 1) % 7 + 7) % 7);
}

void SetShortDateFormat(const std::string& picture) {
  FormatStore() = picture;
}
const std::string& ShortDateFormat() {
  return FormatStore();
}

std::string DateToText(Date date) {
  if (date.IsNull()) return {};
  int y, m, d;
  date.ToYmd(y, m, d);
  const std::string picture = UpperAscii(FormatStore());
  std::string out;
  char buf[16];
  for (size_t i = 0; i < picture.size();) {
    auto run = [&](char c) {
      size_t n = 0;
      while (i + n < picture.size() && picture[i + n] == c) ++n;
      return n;
    };
    const char c = picture[i];
    if (c == 'M' || c == 'D' || c == 'Y') {
      const size_t n = run(c);
      const int value = c == 'M' ? m : c == 'D' ? d : (n <= 2 ? y % 100 : y);
      const int width = c == 'Y' ? (n <= 2 ? 2 : 4) : (n >= 2 ? 2 : 1);
      std::snprintf(buf, sizeof buf, "%0*d", width, value);
      out += buf;
      i += n;
    } else {
      out += picture[i++];
    }
  }
  return out;
}

std::string DateDigits(const std::string& dateText) {
  std::string groups[3];
  int current = 0;
  for (char c : dateText) {
    if (IsDigit(c)) {
      groups[current] += c;
    } else {
      if (current == 2) break;
      ++current;
    }
  }
  std::string& year = groups[2];
  if (year.size() == 1) year = "0" + year;
  if (year.size() == 2) year = "20" + year;
  for (int i = 0; i < 2; ++i) {
    if (groups[i].size() == 1) groups[i] = "0" + groups[i];
  }
  return year + groups[0] + groups[1];
}

std::optional<Date> TextToDate(const std::string& text) {
  const std::string digits = DateDigits(TrimText(text));
  if (digits.size() != 8) return std::nullopt;
  return Date::FromDigits(digits);
}

}  // namespace volarin

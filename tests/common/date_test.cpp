#include "common/date.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace volarin {
namespace {

TEST(DateDigits, MonthDayYearInAnySeparator) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"03/15/2005", "20050315"},    {"3/5/05", "20050305"},
               {"3/5/5", "20050305"},         {"12-31-1999", "19991231"},
               {"3//2005", "200503"},         {"1/2/3", "20030102"},
               {"01/02/2024/99", "20240102"}, {"", ""},
               {"12.01.999", "9991201"}};
  for (const Case& c : cases) EXPECT_EQ(DateDigits(c.in), c.out) << c.in;
}

TEST(Date, SerialNumbersMatchTheSuiteCalendar) {
  EXPECT_EQ(Date::FromYmd(1899, 12, 30)->Serial(), 0);
  EXPECT_EQ(Date::FromYmd(1970, 1, 1)->Serial(), 25569);
  EXPECT_EQ(Date::FromYmd(2024, 3, 5)->Serial(), 45356);
  int y, m, d;
  Date(45356).ToYmd(y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240305);
  EXPECT_EQ(Date::FromYmd(2024, 3, 5)->Weekday(), 2);  // a Tuesday
}

TEST(Date, ImpossibleDatesAreRefused) {
  EXPECT_FALSE(Date::FromYmd(2023, 2, 29));
  EXPECT_TRUE(Date::FromYmd(2024, 2, 29));
  EXPECT_FALSE(Date::FromYmd(1900, 2, 29));
  EXPECT_TRUE(Date::FromYmd(2000, 2, 29));
  EXPECT_FALSE(Date::FromYmd(2024, 13, 1));
  EXPECT_FALSE(Date::FromYmd(2024, 4, 31));
  EXPECT_FALSE(Date::FromYmd(0, 1, 1));
  EXPECT_FALSE(Date::FromDigits("        "));
  EXPECT_FALSE(Date::FromDigits("2024AB01"));
  EXPECT_FALSE(TextToDate("02/30/2024"));
  EXPECT_EQ(TextToDate("2/29/2024")->Digits(), "20240229");
}

TEST(Date, RoundTripsEveryDayOverFourCenturies) {
  for (int32_t serial = -700000; serial < 2958466; serial += 13) {
    int y, m, d;
    Date(serial).ToYmd(y, m, d);
    if (y < 1) continue;
    ASSERT_EQ(Date::FromYmd(y, m, d)->Serial(), serial);
  }
}

// The eight digits of every day from year 1 to 9999 are the printf form of its parts and read
// back as the same day.
TEST(Date, DigitsOfEveryDayReadBack) {
  const int32_t first = Date::FromYmd(1, 1, 1)->Serial();
  const int32_t last = Date::FromYmd(9999, 12, 31)->Serial();
  for (int32_t serial = first; serial <= last; ++serial) {
    const Date day(serial);
    if (day.IsNull()) continue;  // serial 0 is no date: blanks
    int y, m, d;
    day.ToYmd(y, m, d);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04d%02d%02d", y, m, d);
    const std::string digits = day.Digits();
    ASSERT_EQ(digits, expected);
    ASSERT_EQ(Date::FromDigits(digits), day) << digits;
  }
}

// Eight stored bytes are a date only when each is a digit: any other byte in any place, the
// neighbours of the digits and bytes from 0x80 up among them, makes no date.
TEST(Date, EightDigitsAreADateOnlyWhenEveryByteIsADigit) {
  const std::string valid = "20240229";
  for (size_t place = 0; place < valid.size(); ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = valid;
      text[place] = static_cast<char>(byte);
      const std::optional<Date> read = Date::FromDigits(text);
      if (byte < '0' || byte > '9') {
        ASSERT_FALSE(read) << "byte " << byte << " at " << place;
        continue;
      }
      const auto number = [&](size_t from, size_t count) {
        return std::stoi(text.substr(from, count));
      };
      ASSERT_EQ(read, Date::FromYmd(number(0, 4), number(4, 2), number(6, 2))) << text;
    }
  }
  EXPECT_EQ(Date::FromDigits("20240229 and more"), Date::FromYmd(2024, 2, 29));
  EXPECT_FALSE(Date::FromDigits("2024022"));
  EXPECT_FALSE(Date::FromDigits(""));
}

// Every month and day number of some years, leap and common, century and not, first and last:
// a real day reads as that day, any other as no date.
TEST(Date, EveryMonthAndDayNumberIsJudgedByTheCalendar) {
  for (const int year : {1, 4, 100, 400, 1582, 1899, 1900, 2000, 2023, 2024, 2100, 9996, 9999}) {
    for (int month = 0; month < 100; ++month) {
      for (int day = 0; day < 100; ++day) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
        const std::optional<Date> read = Date::FromDigits(text);
        const bool real = month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
        ASSERT_EQ(read.has_value(), real) << text;
        if (!real) continue;
        int y, m, d;
        read->ToYmd(y, m, d);
        ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day) << text;
      }
    }
  }
  EXPECT_FALSE(Date::FromDigits("00001231"));
}

TEST(Date, LeapYearsFollowTheGregorianRule) {
  for (int year = -2000; year <= 10000; ++year) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    ASSERT_EQ(IsLeapYear(year), leap) << year;
  }
}

TEST(DateToText, FollowsTheShortDateFormat) {
  const std::string saved = ShortDateFormat();
  const Date march5 = *Date::FromYmd(2024, 3, 5);
  SetShortDateFormat("MM/DD/YYYY");
  EXPECT_EQ(DateToText(march5), "03/05/2024");
  SetShortDateFormat("M/D/YY");
  EXPECT_EQ(DateToText(march5), "3/5/24");
  EXPECT_EQ(DateToText(Date()), "");
  EXPECT_EQ(Date().Digits(), "        ");
  SetShortDateFormat(saved);
}

}  // namespace
}  // namespace volarin

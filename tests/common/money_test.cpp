/*
 * Checks Money, an amount held as a whole count of ten-thousandths, through its reading of stored
 * texts, its range errors, its text forms, its sums and its conversion from double. Fixed cases
 * pin each rule with traced numbers. Random cases compare the file and fixed texts with the
 * program's floating-point texts on the same value. A one-pass reader and writer of stored amounts
 * is checked against the two steps it stands for: FromStoredText, then FileText.
 */
#include "common/money.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "common/numbers.h"

namespace volarin {
namespace {

// Units are ten-thousandths, so "0.07" reads as 700 and "12.3456789" keeps four decimals, giving
// 123456. Blanks, stars and an empty text each read as zero.
TEST(Money, ReadsStoredTextsAsTheTableReadsNumbers) {
  struct Case {
    const char* stored;
    int64_t units;
  } cases[] = {
      {"     1250.50", 12505000},
      {"1250.5", 12505000},
      {"300", 3000000},
      {"0.07", 700},
      {"-12.349", -123490},
      {"+4.5", 45000},
      {"-0.00", 0},
      {"", 0},
      {"            ", 0},
      {"**********", 0},
      {"12.5      ", 125000},
      {"1,250.00", 10000},     // reading stops at the comma
      {"12.3456789", 123456},  // past the fourth decimal is cut
      {".5", 5000},
      {"5.", 50000},
      {"999999999.99", 9999999999900},
      {"999999999999", 9999999999990000},
      {"99999999999999.99999", 999999999999999999},  // the longest read without range checks
      {"-100000000000000.5", -1000000000000005000},  // and the first checked
      {"\t 7", 70000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Money::FromStoredText(c.stored).Units(), c.units) << '"' << c.stored << '"';
  }
}

// Out-of-range texts, and any sum or difference that would pass the int64 limits, throw
// MoneyRangeError. "922337203685477.5807" is exactly INT64_MAX units, so it is still accepted.
TEST(Money, ANumberBeyondItsRangeIsRefusedNotWrapped) {
  for (const char* text : {"99999999999999999999", "-922337203685478", "1000000000000000.00"}) {
    EXPECT_THROW(Money::FromStoredText(text), MoneyRangeError) << text;
  }
  EXPECT_EQ(Money::FromStoredText("922337203685477.5807").Units(), INT64_MAX);
  const Money big = Money::FromUnits(INT64_MAX - 5);
  EXPECT_THROW(big + Money::FromUnits(6), MoneyRangeError);
  // A running total that a sum would carry past the range is left as it was.
  Money total = big;
  EXPECT_THROW(total += Money::FromUnits(6), MoneyRangeError);
  EXPECT_EQ(total, big);
  total = Money::FromUnits(INT64_MIN + 5);
  EXPECT_THROW(total -= Money::FromUnits(6), MoneyRangeError);
  EXPECT_EQ(total, Money::FromUnits(INT64_MIN + 5));
  EXPECT_THROW(Money::FromUnits(INT64_MIN + 5) - Money::FromUnits(6), MoneyRangeError);
  // FromCents scales by 100: -250 cents equal -2.50, or -25000 units. So INT64_MAX / 10 cents
  // would be about ten times the range.
  EXPECT_THROW(Money::FromCents(INT64_MAX / 10), MoneyRangeError);
  try {
    // The message names the number without the spaces that surround it in the stored text.
    Money::FromStoredText("  99999999999999999999  ");
    ADD_FAILURE() << "no error";
  } catch (const MoneyRangeError& error) {
    EXPECT_STREQ(error.what(),
                 "The amount 99999999999999999999 is too large to be handled as money");
  }
}

// FileText cuts rather than rounds, so 12.349 gives "12.34". FixedText rounds half away from zero:
// 1.005 gives "1.01" and -0.005 gives "-0.01", while -0.004 gives "0.00" with no sign. FieldText
// right-aligns in its width and is nullopt when the rounded text is wider, as 1000000000.00 is for
// 12.
TEST(Money, TextForms) {
  struct Case {
    const char* stored;
    const char* file;
    const char* fixed;
    const char* field;  // N12.2
  } cases[] = {
      {"1250.5", "1250.5", "1250.50", "     1250.50"},
      {"300", "300.00", "300.00", "      300.00"},
      {"75.25", "75.25", "75.25", "       75.25"},
      {"12.349", "12.34", "12.35", "       12.35"},
      {"1.005", "1.00", "1.01", "        1.01"},
      {"0.285", "0.28", "0.29", "        0.29"},
      {"-20.5", "-20.5", "-20.50", "      -20.50"},
      {"-0.004", "-0.00", "0.00", "        0.00"},
      {"-0.005", "-0.00", "-0.01", "       -0.01"},
      {"0.0001", "0.00", "0.00", "        0.00"},
      {"0", "0.00", "0.00", "        0.00"},
      {"999999999.99", "999999999.99", "999999999.99", "999999999.99"},
      {"999999999.995", "999999999.99", "1000000000.00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const Money money = Money::FromStoredText(c.stored);
    EXPECT_EQ(money.FileText(), c.file);
    EXPECT_EQ(money.FixedText(), c.fixed);
    const std::optional<std::string> field = money.FieldText(12, 2);
    if (c.field) {
      EXPECT_EQ(field, std::optional<std::string>(c.field));
    } else {
      EXPECT_EQ(field, std::nullopt);
    }
  }
  EXPECT_EQ(Money::FromStoredText("12.3456").FieldText(8, 4),
            std::optional<std::string>(" 12.3456"));
  // With no decimals, 12.5 rounds away from zero to 13. Below, -0.0049 rounds at three decimals to
  // -0.005.
  EXPECT_EQ(Money::FromStoredText("12.5").FieldText(4, 0), std::optional<std::string>("  13"));
  EXPECT_EQ(Money::FromStoredText("1.05").FieldText(6, 2), std::optional<std::string>("  1.05"));
  EXPECT_EQ(Money::FromStoredText("-0.0049").FieldText(6, 3), std::optional<std::string>("-0.005"));
  // Written in place: exactly the width, and nothing at all when it does not fit.
  std::string field = "<######>";
  // The '<' and '>' around the six bytes show that nothing outside the width is touched. -17.50
  // needs six bytes, so width 5 fails and leaves the earlier text as it was.
  EXPECT_TRUE(Money::FromStoredText("-7.5").WriteFieldText(field.data() + 1, 6, 2));
  EXPECT_EQ(field, "< -7.50>");
  EXPECT_FALSE(Money::FromStoredText("-17.5").WriteFieldText(field.data() + 1, 5, 2));
  EXPECT_EQ(field, "< -7.50>");
  // Both digit parts drop the sign: -1234.567 rounds to 1234.57, which splits into "1234" and
  // "57".
  EXPECT_EQ(Money::FromStoredText("-1234.567").RoundedWholeDigits(), "1234");
  EXPECT_EQ(Money::FromStoredText("-1234.567").RoundedCentDigits(), "57");
}

TEST(Money, SumsAreExact) {
  Money total;
  // Each 0.10 is 1000 units, so a thousand of them make exactly 1000000 units, which is 100, with
  // no floating-point drift.
  for (int i = 0; i < 1000; ++i) total += Money::FromStoredText("0.10");
  EXPECT_EQ(total, Money::FromStoredText("100"));
  // 12.349 - 10 - 1 + 5 is 6.349 exactly; only the fixed text rounds it, to 6.35.
  Money mixed = Money::FromStoredText("12.349") - Money::FromStoredText("10") -
                Money::FromStoredText("1") + Money::FromStoredText("5");
  EXPECT_EQ(mixed.FixedText(), "6.35");
  EXPECT_EQ(-mixed, Money::FromStoredText("-6.349"));
  EXPECT_LT(Money::FromStoredText("-1"), Money());
  EXPECT_EQ(Money::FromCents(-250), Money::FromStoredText("-2.50"));
  // Half away from zero: -2.505 becomes -251 cents, not -250.
  EXPECT_EQ(Money::FromStoredText("-2.505").RoundedCents(), -251);
}

TEST(Money, FromDoubleTakesTheFifteenDigitForm) {
  // 0.1 + 0.2 is not exactly 0.3 as a double, but its fifteen-digit form is. 0.000001 falls below
  // one unit and reads as zero.
  EXPECT_EQ(Money::FromDouble(0.1 + 0.2), Money::FromStoredText("0.3"));
  EXPECT_EQ(Money::FromDouble(1250.5), Money::FromStoredText("1250.5"));
  EXPECT_EQ(Money::FromDouble(-12.349), Money::FromStoredText("-12.349"));
  EXPECT_EQ(Money::FromDouble(0.000001), Money());
  EXPECT_THROW(Money::FromDouble(1e20), MoneyRangeError);
  EXPECT_THROW(Money::FromDouble(std::nan("")), MoneyRangeError);
}

// For texts a table can hold (at most twelve characters, up to four decimals), the line and
// the rounded forms agree with the program's floating-point number texts on the same value.
TEST(Money, AgreesWithTheFloatingPointTextsOnSingleAmounts) {
  // The fixed seed makes the same 20000 texts on every run: up to nine whole digits and four
  // decimals, negative about one time in four.
  std::mt19937 random(17);
  for (int round = 0; round < 20000; ++round) {
    const int integerDigits = static_cast<int>(random() % 10);
    const int decimals = static_cast<int>(random() % 5);
    std::string text = random() % 4 == 0 ? "-" : "";
    for (int i = 0; i < integerDigits; ++i) text += static_cast<char>('0' + random() % 10);
    // A text without whole digits gets a "0", so it reads like "0.5" rather than ".5".
    if (integerDigits == 0) text += '0';
    if (decimals > 0) text += '.';
    for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + random() % 10);
    SCOPED_TRACE(text);
    const double value = std::strtod(text.c_str(), nullptr);
    const Money money = Money::FromStoredText(text);
    // The line's rule on the general form: ".00" after a whole number, else cut to two places.
    std::string general = FloatToText(value);
    const size_t point = general.find('.');
    // For "12.349" the general form has its point at 2, so substr(0, 5) gives "12.34". "300" has
    // no point and becomes "300.00".
    const std::string line =
        point == std::string::npos ? general + ".00" : general.substr(0, point + 3);
    EXPECT_EQ(money.FileText(), line);
    EXPECT_EQ(money.FixedText(), FloatToFixed(value, 2));
  }
}

// The one-pass reading and writing of a stored amount gives the bytes and the value of the two
// steps it stands for, in the usual shape and in every other.
TEST(Money, StoredTextWrittenInOnePass) {
  struct Case {
    const char* stored;
    const char* file;
  } cases[] = {
      {"     1250.50", "1250.5"},
      {"      300.00", "300.00"},
      {"300", "300.00"},
      {"       75.25", "75.25"},
      {"        0.07", "0.07"},
      {"       12.349", "12.34"},
      {"        0.005", "0.00"},
      {"      -20.50", "-20.5"},
      {"       -0.00", "0.00"},  // no sign on zero
      {"-0.004", "-0.00"},
      {"       -0.0001", "-0.00"},
      {"     0012.50", "12.5"},
      {"000", "0.00"},
      {"5.", "5.00"},
      {".5", "0.5"},    // no whole digit: the two steps
      {"-.5", "-0.5"},  // likewise
      {"12.5      ", "12.5"},
      {"+4.5", "4.5"},
      {"\t 7", "7.00"},
      {"1,250.00", "1.00"},
      {"12.3456789", "12.34"},
      {"**********", "0.00"},
      {"", "0.00"},
      {"            ", "0.00"},
      {"-", "0.00"},
      {"99999999999999.9999", "99999999999999.99"},
      {"-100000000000000.5", "-100000000000000.5"},  // the fifteenth whole digit: two steps
      {"        1.10", "1.1"},
      {"        1.01", "1.01"},
      {"        1.0010", "1.00"},
  };
  // The value starts at -1 units, so a call that never sets it fails the comparison with the
  // two-step result.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.stored + "\"");
    char text[Money::kMaxFileText];
    Money value = Money::FromUnits(-1);
    // The return points one past the last byte written; text is not terminated, so its length is
    // end - text.
    char* end = Money::WriteFileTextOfStored(c.stored, text, value);
    EXPECT_EQ(std::string(text, static_cast<size_t>(end - text)), c.file);
    EXPECT_EQ(value, Money::FromStoredText(c.stored));
  }
  char text[Money::kMaxFileText];
  Money value;
  // An amount out of range throws here just as FromStoredText does.
  EXPECT_THROW(Money::WriteFileTextOfStored("99999999999999999999", text, value), MoneyRangeError);
}

// Each text is built from up to nine leading spaces, an optional '-', whole digits and optional
// decimals. Sometimes an odd byte is inserted at any place, or trailing spaces are added. The two
// steps give the expected bytes and value. When the two steps throw, the one pass must throw too.
TEST(Money, StoredTextInOnePassAgreesWithTheTwoStepsOnRandomTexts) {
  std::mt19937 random(29);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char kOdd[] = {' ', '-', '+', '.', ',', '*', '\t', 'E', '0', '9'};
  for (int round = 0; round < 200000; ++round) {
    std::string text(static_cast<size_t>(pick(10)), ' ');
    if (pick(3) == 0) text += '-';
    // One time in four the text gets 15 to 18 whole digits, to reach the range edge; otherwise it
    // gets 0 to 14.
    const int whole = pick(4) == 0 ? 15 + pick(4) : pick(15);
    // A zero digit is chosen about one time in three, so leading zeros and runs of zeros are
    // common.
    for (int i = 0; i < whole; ++i) text += static_cast<char>('0' + (pick(3) == 0 ? 0 : pick(10)));
    if (pick(4) != 0) {
      text += '.';
      const int decimals = pick(7);
      for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + pick(10));
    }
    if (pick(8) == 0)
      text.insert(static_cast<size_t>(pick(static_cast<int>(text.size()) + 1)), 1,
                  kOdd[pick(sizeof kOdd)]);
    if (pick(8) == 0) text += std::string(static_cast<size_t>(pick(4)), ' ');
    SCOPED_TRACE("\"" + text + "\"");
    std::string expected;
    Money expectedValue;
    bool expectedThrow = false;
    try {
      expectedValue = Money::FromStoredText(text);
      expected = expectedValue.FileText();
    } catch (const MoneyRangeError&) {
      expectedThrow = true;
    }
    char out[Money::kMaxFileText];
    // The -7 preset shows whether the one pass really set the value.
    Money value = Money::FromUnits(-7);
    if (expectedThrow) {
      EXPECT_THROW(Money::WriteFileTextOfStored(text, out, value), MoneyRangeError);
      continue;
    }
    char* end = Money::WriteFileTextOfStored(text, out, value);
    ASSERT_EQ(std::string(out, static_cast<size_t>(end - out)), expected);
    ASSERT_EQ(value, expectedValue);
  }
}

}  // namespace
}  // namespace volarin

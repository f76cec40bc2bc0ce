// Reading the example tables written by an independent dBASE IV writer, field for field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "dbf/table.h"
#include "dbf_test_util.h"

namespace volarin::dbf {
namespace {

using testing::ExampleFile;

// Opens a named example file through ExampleFile with the OpenOptions shown.
std::unique_ptr<Table> OpenExample(Context& context, const std::string& name) {
  return Table::Open(context, ExampleFile(name), OpenOptions{false, true});
}

TEST(TableRead, ChecksHeaderAndFieldList) {
  Context context;
  auto table = OpenExample(context, "checks.dbf");
  EXPECT_EQ(table->RecordCount(), 8u);
  EXPECT_EQ(table->RecordLength(), 68);
  // Follows the dBASE header layout: 32 header bytes, 32 per field and one terminator, so 32 + 6 *
  // 32 + 1 = 225.
  EXPECT_EQ(table->HeaderLength(), 225);
  EXPECT_TRUE(table->HasProductionIndex());
  EXPECT_EQ(table->LanguageByte(), 0x01);
  EXPECT_EQ(table->TextCodePage(), CodePage::kOem437);
  EXPECT_EQ(table->LastUpdate(), *Date::FromYmd(2026, 12, 10));
  struct Expected {
    const char* name;
    char type;
    int width, decimals, offset;
  };
  // Offsets start at 1, after the record's deletion-flag byte, and each adds the previous width: 1
  // + 15 = 16, 16 + 10 = 26, up to 48 + 20 = 68, the record length.
  const Expected fields[] = {{"ACCOUNTNR", 'C', 15, 0, 1}, {"CHECKNO", 'N', 10, 0, 16},
                             {"ISSUED", 'D', 8, 0, 26},    {"STATUS", 'C', 2, 0, 34},
                             {"AMOUNT", 'N', 12, 2, 36},   {"PAYEE", 'C', 20, 0, 48}};
  ASSERT_EQ(table->FieldCount(), 6);
  for (int i = 0; i < 6; ++i) {
    const FieldInfo& f = table->Field(i);
    EXPECT_EQ(f.name, fields[i].name);
    EXPECT_EQ(f.type, fields[i].type);
    EXPECT_EQ(f.width, fields[i].width);
    EXPECT_EQ(f.decimals, fields[i].decimals);
    EXPECT_EQ(f.offset, fields[i].offset);
  }
  // Field lookup ignores case. FindField answers -1 for an unknown name, while FieldIndex throws
  // FieldError.
  EXPECT_EQ(table->FindField("checkno"), 1);
  EXPECT_EQ(table->FindField("CheckNo"), 1);
  EXPECT_EQ(table->FindField("nosuch"), -1);
  EXPECT_THROW(table->FieldIndex("nosuch"), FieldError);
}

TEST(TableRead, ChecksRecordsFieldForField) {
  Context context;
  auto table = OpenExample(context, "checks.dbf");
  struct Row {
    const char* account;
    int64_t checkno;
    const char* issued;
    const char* status;
    double amount;
    const char* payee;
    bool deleted;
  };
  const Row rows[] = {
      {"100200300", 1001, "20240315", "00", 1250.50, "ACME SUPPLY", false},
      {"100200300", 1002, "20240315", "02", 0.00, "VOID", false},
      {"ESCROW-7", 17, "20240229", "00", 99.50, "J. SMITH", false},
      {"100200300", 999, "20231231", "00", 5000.00, "CITY WATER", false},
      {"ESCROW-7", 18, "20240301", "03", 12.34, "STOPPED PAYEE", false},
      {"100200300", 1003, "20240316", "00", 1250.50, "DELETED LATER", true},
      {"ZZ-LAST", 1, "20240102", "00", -5.00, "NEGATIVE AMOUNT", false},
      {"ESCROW-7", 17, "20240229", "00", 0.75, "DUPLICATE KEY", false},
  };
  const int account = table->FieldIndex("ACCOUNTNR"), checkno = table->FieldIndex("checkno"),
            issued = table->FieldIndex("issued"), status = table->FieldIndex("status"),
            amount = table->FieldIndex("amount"), payee = table->FieldIndex("payee");
  ASSERT_TRUE(table->Top());
  for (uint32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const Row& row = rows[i];
    ASSERT_FALSE(table->Eof());
    EXPECT_EQ(table->RecNo(), i + 1);
    // Record 6 carries the deletion mark yet is still visited, since a walk in record order does
    // not pass over deleted records.
    EXPECT_EQ(table->Deleted(), row.deleted);
    // StoredText returns the full field width, blanks included, hence the padding to 15.
    std::string paddedAccount = row.account;
    paddedAccount.resize(15, ' ');
    EXPECT_EQ(table->StoredText(account), paddedAccount);
    EXPECT_EQ(table->AsInteger(checkno), row.checkno);
    EXPECT_EQ(table->AsDate(issued).Digits(), row.issued);
    EXPECT_EQ(table->StoredText(issued), row.issued);
    EXPECT_EQ(table->StoredText(status), row.status);
    EXPECT_DOUBLE_EQ(table->AsDouble(amount), row.amount);
    // Only the expected text's length is compared; the rest of the 20-byte field is not checked.
    EXPECT_EQ(std::string(table->StoredText(payee)).substr(0, strlen(row.payee)), row.payee);
    table->Skip(1);
  }
  // One Skip past the last record sets Eof and leaves RecNo one past the count, 9.
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->RecNo(), 9u);
}

TEST(TableRead, TypesTableWithMemo) {
  Context context;
  auto table = OpenExample(context, "types.dbf");
  ASSERT_EQ(table->FieldCount(), 6);
  EXPECT_TRUE(table->HasMemoFile());
  const int id = table->FieldIndex("ID"), qty = table->FieldIndex("QTY"),
            rate = table->FieldIndex("RATE"), paid = table->FieldIndex("PAID"),
            due = table->FieldIndex("DUE"), notes = table->FieldIndex("NOTES");
  EXPECT_EQ(table->Field(rate).type, 'F');
  EXPECT_EQ(table->Field(notes).type, 'M');

  ASSERT_TRUE(table->Go(1));
  EXPECT_EQ(table->StoredText(id), "A1  ");
  EXPECT_EQ(table->AsInteger(qty), -42);
  EXPECT_DOUBLE_EQ(table->AsDouble(rate), 3.125);
  EXPECT_TRUE(table->AsLogical(paid));
  EXPECT_EQ(table->AsDate(due), *Date::FromYmd(2024, 2, 29));
  EXPECT_EQ(table->MemoText(notes), "First memo text.");

  // Record 2: every field but ID blank.
  ASSERT_TRUE(table->Go(2));
  EXPECT_EQ(table->StoredText(id), "B2  ");
  // A blank numeric field reads as blank text and as 0.0, a blank logical as false, a blank date
  // as null and an empty memo as empty text.
  EXPECT_EQ(table->StoredText(qty), "     ");
  EXPECT_EQ(table->AsDouble(qty), 0.0);
  EXPECT_FALSE(table->AsLogical(paid));
  EXPECT_TRUE(table->AsDate(due).IsNull());
  EXPECT_EQ(table->MemoText(notes), "");

  ASSERT_TRUE(table->Go(3));
  EXPECT_EQ(table->StoredText(paid), "F");
  EXPECT_FALSE(table->AsLogical(paid));
  // MemoText on a character field throws FieldError.
  EXPECT_THROW(table->MemoText(id), FieldError);
}

// Stored dates are read in place; whatever is not eight digits of a real day is no date.
TEST(TableRead, StoredDates) {
  const struct {
    const char* stored;
    int year, month, day;  // 0: no date
  } cases[] = {
      {"20240229", 2024, 2, 29},    {"19991231", 1999, 12, 31}, {"00010101", 1, 1, 1},
      {"99991231", 9999, 12, 31},   {"20230229", 0, 0, 0},      {"20241301", 0, 0, 0},
      {"20240100", 0, 0, 0},        {"00000101", 0, 0, 0},      {"        ", 0, 0, 0},
      {"2024 229", 0, 0, 0},        {"2024-2-9", 0, 0, 0},      {"2024022", 0, 0, 0},
      {"20240229XYZ", 2024, 2, 29}, {"/0240229", 0, 0, 0},      {":0240229", 0, 0, 0},
  };
  // The invalid cases cover a missing leap day, month 13, day 00, year 0000, blanks, a blank or
  // dash among the digits, and only seven digits. Bytes after the eighth digit are ignored. '/'
  // and ':' sit just below '0' and just above '9' in ASCII, probing both ends of the digit range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const Date read = ParseStoredDate(c.stored);
    if (c.year == 0) {
      EXPECT_TRUE(read.IsNull());
    } else {
      EXPECT_EQ(read, *Date::FromYmd(c.year, c.month, c.day));
    }
  }
}

// A stored number is read from its leading blanks, a sign, digits and one point up to the first
// other byte; the double is the one a single rounding of its first 18 significant digits gives.
TEST(TableRead, StoredNumbers) {
  // Values compare as bit patterns so -0.0 and 0.0 count as different.
  const auto bits = [](double value) {
    uint64_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
  };
  // A lone minus, or a minus followed by a blank, gives -0.0: the sign is kept though no digit
  // follows. Reading stops at a second point, a letter, an inner blank or an 'e', since no
  // exponent is read. The leading tab and 0x01 are passed over like blanks. Leading zeros do not
  // count toward the 18 digits, and digits past the eighteenth only scale the value:
  // "1234567890123456789" reads as its first 18 digits times 10.
  const struct {
    const char* stored;
    double value;
  } cases[] = {
      {"", 0.0},
      {"          ", 0.0},
      {"   1250.50", 1250.5},
      {"  -1250.50", -1250.5},
      {"+7", 7.0},
      {"-", -0.0},
      {"  - 5", -0.0},
      {"    -0.00", -0.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1.2.3", 1.2},
      {"12a3", 12.0},
      {"1 2", 1.0},
      {"1e5", 1.0},
      {"\t\001 42", 42.0},
      {"        12345678", 12345678.0},
      {"                 -0.01", -0.01},
      {"        \t   7", 7.0},
      {"123456789012345678", 123456789012345678.0},
      {"12345678901234567.8", 123456789012345678.0 / 10},
      {"1234567890123456789", 123456789012345678.0 * 10},
      {"6249979066121302517", 624997906612130251.0 * 10},  // not the double nearest the 19 digits
      {"123456789012345678912345", 123456789012345678.0 * 1e6},
      {"0000000000000000000001.5", 1.5},
      {"0.000000000000000000001", 1 / 1e21},
      {"-99999999999999999999.99", -999999999999999999.0 * 100},
      {"0.1234567890123456789", 123456789012345678.0 / 1e18},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits(ParseStoredNumber(c.stored)), bits(c.value))
        << "'" << c.stored << "' read as " << ParseStoredNumber(c.stored);
  }
}

// Numbers of up to 15 significant digits, padded and signed as fields hold them, read as the
// correctly rounded double that the C library reads from the same digits.
TEST(TableRead, StoredNumbersReadAsTheirNearestDouble) {
  // A fixed seed keeps the 200000 random cases repeatable.
  std::mt19937_64 random(20261211);
  for (int i = 0; i < 200000; ++i) {
    // wholeDigits runs 0 to 15 and fractionDigits 0 to 15 - wholeDigits, so no number has more
    // than 15 digits. With 15 whole digits the modulus is 1, leaving no fraction.
    const int wholeDigits = static_cast<int>(random() % 16);
    const int fractionDigits = static_cast<int>(random() % static_cast<unsigned>(16 - wholeDigits));
    std::string digits;
    for (int d = 0; d < wholeDigits; ++d) digits += static_cast<char>('0' + random() % 10);
    if (fractionDigits > 0) digits += '.';
    for (int d = 0; d < fractionDigits; ++d) digits += static_cast<char>('0' + random() % 10);
    // Zero whole and zero fraction digits would leave nothing, so "0" is used; zero whole digits
    // with a fraction give text such as ".25".
    if (digits.empty()) digits = "0";
    const std::string sign = random() % 3 == 0 ? "-" : "";
    // Up to 11 leading blanks and a minus on about a third of cases imitate a right-aligned field.
    // strtod reads the same digits without the blanks as the reference.
    const std::string text = std::string(random() % 12, ' ') + sign + digits;
    const double expected = std::strtod((sign + digits).c_str(), nullptr);
    ASSERT_EQ(ParseStoredNumber(text), expected) << "'" << text << "'";
  }
}

TEST(TableRead, NavigationInRecordOrder) {
  Context context;
  auto table = OpenExample(context, "tree2.dbf");
  ASSERT_EQ(table->RecordCount(), 120u);
  const int name = table->FieldIndex("NAME"), num = table->FieldIndex("NUM");
  // Appended in the order n = (i * 37) mod 120.
  for (uint32_t recno : {1u, 2u, 60u, 119u, 120u}) {
    ASSERT_TRUE(table->Go(recno));
    // As 37 and 120 share no factor, each n from 0 to 119 occurs once. Record 60 holds n = 59 * 37
    // % 120 = 23, so KEY023 with NUM 230.
    const int n = static_cast<int>(((recno - 1) * 37) % 120);
    char key[8];
    std::snprintf(key, sizeof key, "KEY%03d", n);
    EXPECT_EQ(std::string(table->StoredText(name)).substr(0, 6), key);
    EXPECT_EQ(table->AsInteger(num), 10 * n);
  }
  EXPECT_TRUE(table->Bottom());
  EXPECT_EQ(table->RecNo(), 120u);
  EXPECT_EQ(table->Skip(1), 0);  // onto the end: no record reached
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->Skip(1), 0);  // nothing beyond the end
  // From the end, one step back returns to the last record.
  EXPECT_EQ(table->Skip(-1), -1);
  EXPECT_EQ(table->RecNo(), 120u);
  // A step back past the first record stops there, counts only the 119 moves made and sets Bof.
  EXPECT_EQ(table->Skip(-200), -119);
  EXPECT_EQ(table->RecNo(), 1u);
  EXPECT_TRUE(table->Bof());
  EXPECT_EQ(table->Skip(50), 50);
  EXPECT_EQ(table->RecNo(), 51u);
  EXPECT_FALSE(table->Bof());
  // Go to 0 or past the count fails and leaves the table at end, where fields read as blanks of
  // their width.
  EXPECT_FALSE(table->Go(0));
  EXPECT_TRUE(table->Eof());
  EXPECT_FALSE(table->Go(121));
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->StoredText(name), std::string(30, ' '));  // at end: blank record
  // Backwards across read-ahead blocks lands on the right records.
  table->Bottom();
  // Each step is checked by record number and by its NUM value, so landing on a record from the
  // wrong cached block would show.
  for (uint32_t expected = 119; expected >= 1; --expected) {
    ASSERT_EQ(table->Skip(-1), -1);
    ASSERT_EQ(table->RecNo(), expected);
    const int n = static_cast<int>(((expected - 1) * 37) % 120);
    ASSERT_EQ(table->AsInteger(num), 10 * n);
  }
}

TEST(TableRead, ReadAheadOffReadsTheSameRecords) {
  Context context;
  context.Configure().readAhead = false;
  auto table = OpenExample(context, "tiny.dbf");
  const int payee = table->FieldIndex("payee");
  std::vector<std::string> names;
  // StoredText keeps case and trailing blanks; with readAhead off the walk must still return the
  // records in order.
  for (table->Top(); !table->Eof(); table->Skip()) names.emplace_back(table->StoredText(payee));
  EXPECT_EQ(names, (std::vector<std::string>{"Smith       ", "adams       ", "Jones       "}));
}

TEST(TableRead, MissingFileIsAnOpenErrorLeftInTheContext) {
  Context context;
  testing::TempFolder dir;
  try {
    Table::Open(context, dir / "missing.dbf");
    FAIL() << "opened a missing file";
  } catch (const Error& e) {
    EXPECT_EQ(e.Code(), kErrorOpen);
    EXPECT_NE(std::string(e.what()).find("missing.dbf"), std::string::npos) << e.what();
  }
  // The thrown error is also left in the Context, where ErrorCode holds kErrorOpen until
  // ClearError resets it to 0.
  EXPECT_EQ(context.ErrorCode(), kErrorOpen);
  context.ClearError();
  EXPECT_EQ(context.ErrorCode(), 0);
}

}  // namespace
}  // namespace volarin::dbf

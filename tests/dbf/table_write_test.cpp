// Creating tables, changing and appending records, zapping ranges: the file must stay what
// dBASE programs expect (header count and date, 0x1A after the last record, field layouts).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dbf/table.h"
#include "dbf_test_util.h"

namespace volarin::dbf {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// Six fields covering each kind the writer lays out: character, numeric with and without decimals,
// date and logical. D and L are given width 0 here, and the reopen test shows them read back as 8
// and 1, so a record is 1 + 15 + 10 + 8 + 12 + 1 + 20 = 67 bytes, the leading 1 being the deletion
// mark.
const std::vector<FieldSpec> kCheckFields = {{"ACCOUNTNR", 'C', 15, 0}, {"CHECKNO", 'N', 10, 0},
                                             {"DATE", 'D', 0, 0},       {"AMOUNT", 'N', 12, 2},
                                             {"VOID", 'L', 0, 0},       {"PAYEE", 'C', 20, 0}};

// Takes the 32-bit record count at header offset 4 by copying its raw bytes into a host integer;
// the dBASE header stores it little-endian.
uint32_t HeaderCount(const std::string& bytes) {
  uint32_t n = 0;
  std::memcpy(&n, bytes.data() + 4, 4);
  return n;
}

// The invariants every writer must keep: count, size, end marker, today's date.
void ExpectWellFormed(const std::string& path, uint32_t count, int headerLength, int recordLength) {
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(HeaderCount(bytes), count);
  // The file must be exactly header, records and one end byte; for example 225 + 3 * 67 + 1 = 427
  // bytes for three check records. ASSERT rather than EXPECT ends the helper on a wrong size, so
  // back() is never read on an empty string.
  ASSERT_EQ(bytes.size(), static_cast<size_t>(headerLength) + count * recordLength + 1);
  EXPECT_EQ(bytes.back(), 0x1A);
  int y, m, d;
  Date::Today().ToYmd(y, m, d);
  // Header bytes 1 to 3 hold the last-update date as year minus 1900, month and day; a write in
  // 2024 stores 124.
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), y - 1900);
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), m);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), d);
}

// The same for the file of a table held open exclusively. Windows lets no other open read such a
// file, so there the table is closed for the look and opened exclusively again.
void ExpectWellFormedWhileExclusive(std::unique_ptr<Table>& table, Context& context,
                                    const std::string& path, uint32_t count, int headerLength,
                                    int recordLength) {
  // Flush first so buffered records and the header reach the file before its bytes are read.
  table->Flush();
#ifdef _WIN32
  table->Close();
  ExpectWellFormed(path, count, headerLength, recordLength);
  // The caller's pointer is replaced by the reopened table, which is why it is passed by
  // reference; {true, false} is the exclusive open used elsewhere in this file.
  table = Table::Open(context, path, OpenOptions{true, false});
#else
  (void)context;
  ExpectWellFormed(path, count, headerLength, recordLength);
#endif
}

// A new table with no records sits at both Bof and Eof, and Top has no record to go to. The inner
// scope destroys the table, so the bytes read next come from the closed file.
TEST(TableCreate, NewTableHeaderAndReopen) {
  TempFolder dir;
  Context context;
  const std::string path = dir / "zorppay.dbf";
  {
    auto table = Table::Create(context, path, kCheckFields);
    EXPECT_EQ(table->RecordCount(), 0u);
    EXPECT_TRUE(table->Eof());
    EXPECT_TRUE(table->Bof());
    EXPECT_FALSE(table->Top());
  }
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes[0], 0x03);
  EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0x01);
  // The header terminator byte follows the 32-byte file header and six 32-byte field descriptors,
  // at offset 224, which makes the header 225 bytes long.
  EXPECT_EQ(bytes[32 + 6 * 32], 0x0D);
  ExpectWellFormed(path, 0, 32 + 6 * 32 + 1, 1 + 15 + 10 + 8 + 12 + 1 + 20);
  auto table = Table::Open(context, path);
  ASSERT_EQ(table->FieldCount(), 6);
  // The widths given as 0 for D and L come back as 8 and 1, and decimals are kept.
  EXPECT_EQ(table->Field(2).name, "DATE");
  EXPECT_EQ(table->Field(2).width, 8);
  EXPECT_EQ(table->Field(4).width, 1);
  EXPECT_EQ(table->Field(3).decimals, 2);
}

TEST(TableCreate, RefusesBadFieldLists) {
  TempFolder dir;
  Context context;
  // Each list breaks one rule: no fields, an empty name, a name starting with a digit, an
  // 11-character name, zero width, C width 255, N width 21 (20 is accepted below), more decimals
  // than the width allows, an explicit D width, an unknown type, and two names differing only in
  // case.
  const std::vector<std::vector<FieldSpec>> bad = {
      {},
      {{"", 'C', 5, 0}},
      {{"1ST", 'C', 5, 0}},
      {{"ELEVENCHARS", 'C', 5, 0}},
      {{"A", 'C', 0, 0}},
      {{"A", 'C', 255, 0}},
      {{"A", 'N', 21, 0}},
      {{"A", 'N', 5, 4}},
      {{"A", 'D', 10, 0}},
      {{"A", 'X', 4, 0}},
      {{"A", 'C', 4, 0}, {"a", 'C', 4, 0}},
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_THROW(Table::Create(context, dir / "bad.dbf", bad[i]), Error);
    // Besides throwing, Create leaves kErrorCreate on the context for each case.
    EXPECT_EQ(context.ErrorCode(), kErrorCreate);
  }
}

TEST(TableCreate, SafetyKeepsAnExistingFile) {
  TempFolder dir;
  Context context;
  const std::string path = dir / "t.dbf";
  // The temporary table closes at the end of this statement, so the file exists with one record
  // before safety is turned on.
  Table::Create(context, path, {{"A", 'C', 3, 0}})->AppendBlank();
  context.Configure().safety = true;
  // With safety set, Create refuses an existing file, and the reopen shows the earlier record is
  // still there.
  EXPECT_THROW(Table::Create(context, path, {{"B", 'C', 3, 0}}), Error);
  EXPECT_EQ(Table::Open(context, path)->RecordCount(), 1u);
}

// Members are constructed in declaration order, so path_ is built from an existing dir_. table_ is
// destroyed first, closing the table before the folder goes.
class WriteTest : public ::testing::Test {
 protected:
  void SetUp() override { table_ = Table::Create(context_, path_, kCheckFields); }
  TempFolder dir_;
  Context context_;
  std::string path_ = dir_ / "checks.dbf";
  std::unique_ptr<Table> table_;
};

// Cases show the rules: half away from zero (0.5 to 1, -0.5 to -1), negative results that round to
// zero are stored unsigned (-0.001 as 0.00), and a value refused once rounding widens it. For
// example, 999.995 becomes 1000.00 in exactly 7 positions, but 9999.995 would need 8. NaN,
// infinity and 1e300 are refused. The 17-digit value is not exactly representable as a double and
// is stored as its nearest double.
TEST_F(WriteTest, NumbersAreRoundedRightAlignedAndNeverStoredWrong) {
  struct Case {
    int width, decimals;
    double value;
    const char* stored;  // nullptr: must be refused
  };
  const Case cases[] = {
      {10, 2, 1250.5, "   1250.50"},
      {6, 0, -5, "    -5"},
      {12, 2, 0, "        0.00"},
      {5, 0, 99999, "99999"},
      {5, 0, 100000, nullptr},
      {5, 0, -9999, "-9999"},
      {5, 0, -10000, nullptr},
      {8, 2, 1250.455, " 1250.46"},
      {4, 0, 0.5, "   1"},
      {4, 0, -0.5, "  -1"},
      {6, 2, -0.001, "  0.00"},
      {7, 2, 9999.995, nullptr},
      {7, 2, 999.995, "1000.00"},
      {10, 2, 1e300, nullptr},
      {10, 2, NAN, nullptr},
      {10, 2, INFINITY, nullptr},
      {20, 0, 12345678901234567.0, "   12345678901234568"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "," + std::to_string(c.decimals) + " " +
                 std::to_string(c.value));
    Context context;
    TempFolder dir;
    // A fresh one-field table per case, so a refused value can be compared against the blank field
    // it started with.
    auto table = Table::Create(context, dir / "n.dbf", {{"N", 'N', c.width, c.decimals}});
    table->AppendBlank();
    // Copied into a string so the later comparison sees the text from before the assignment.
    const std::string before(table->StoredText(0));
    if (c.stored) {
      table->AssignNumber(0, c.value);
      EXPECT_EQ(table->StoredText(0), c.stored);
      // Write followed by Refresh rereads the record from the file, so the stored text is checked
      // on disk and not only in the buffer.
      table->Write();
      table->Refresh();
      EXPECT_EQ(table->StoredText(0), c.stored);
    } else {
      EXPECT_THROW(table->AssignNumber(0, c.value), FieldError);
      // A refused number leaves the field bytes as they were and sets kErrorField on the context.
      EXPECT_EQ(table->StoredText(0), before);
      EXPECT_EQ(context.ErrorCode(), kErrorField);
    }
  }
}

TEST_F(WriteTest, AssignEachKindAndWriteBack) {
  ASSERT_EQ(table_->AppendBlank(), WriteResult::kOk);
  EXPECT_EQ(table_->RecNo(), 1u);
  // Character text longer than the field keeps its first 15 bytes; shorter text is padded with
  // blanks, as field 5 shows below.
  table_->AssignBytes(0, "ABCDEFGHIJKLMNOPQRST");  // 20 into 15: cut
  table_->AssignBytes(1, "42");                    // numeric text is right-aligned
  table_->AssignDate(2, *Date::FromYmd(2024, 2, 29));
  table_->AssignNumber(3, -12.345);
  table_->AssignLogical(4, true);
  table_->AssignBytes(5, "J. SMITH");
  EXPECT_TRUE(table_->Changed());
  ASSERT_EQ(table_->Write(), WriteResult::kOk);
  EXPECT_FALSE(table_->Changed());
  table_->Close();

  auto table = Table::Open(context_, path_);
  ASSERT_TRUE(table->Top());
  EXPECT_EQ(table->StoredText(0), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(table->StoredText(1), "        42");
  EXPECT_EQ(table->StoredText(2), "20240229");
  // -12.345 is rounded to two decimals and right-aligned in the 12 positions.
  EXPECT_EQ(table->StoredText(3), "      -12.35");
  EXPECT_EQ(table->StoredText(4), "T");
  EXPECT_EQ(table->StoredText(5), "J. SMITH            ");
  // An empty Date and AssignBlank both store all blanks; false is stored as F.
  table->AssignDate(2, Date());
  table->AssignBlank(3);
  table->AssignLogical(4, false);
  table->Write();
  table->Refresh();
  EXPECT_EQ(table->StoredText(2), "        ");
  EXPECT_EQ(table->StoredText(3), "            ");
  EXPECT_EQ(table->StoredText(4), "F");
  // A wrong kind is refused: a date or number into a C field, a logical into an N field, and field
  // index 6 of a six-field table.
  EXPECT_THROW(table->AssignDate(0, Date()), FieldError);
  EXPECT_THROW(table->AssignNumber(0, 1), FieldError);
  EXPECT_THROW(table->AssignLogical(1, true), FieldError);
  EXPECT_THROW(table->AssignBytes(6, "x"), FieldError);
}

// A record built elsewhere gives only its marked fields, byte for byte, in one change; one of
// another length is refused and changes nothing.
TEST_F(WriteTest, FieldsCopiedFromABuiltRecordAreOnlyTheMarkedOnes) {
  ASSERT_EQ(table_->AppendBlank(), WriteResult::kOk);
  table_->AssignBytes(0, "KEPT");
  table_->AssignBytes(5, "KEPT TOO");
  ASSERT_EQ(table_->Write(), WriteResult::kOk);

  // built starts as a copy of the whole current record, deletion mark at byte 0 included, and
  // field offsets index into it directly.
  std::string built(table_->Current().bytes);
  const auto put = [&](int field, std::string_view stored) {
    const FieldInfo& f = table_->Field(field);
    // The text must be exactly the field width, so replace never shifts the fields after it.
    ASSERT_EQ(stored.size(), static_cast<size_t>(f.width));
    built.replace(static_cast<size_t>(f.offset), stored.size(), stored);
  };
  put(0, "NEW ACCOUNT    ");
  put(1, "       123");
  put(2, "20240301");
  put(5, std::string(table_->Field(5).width, 'X'));
  std::vector<bool> marked(static_cast<size_t>(table_->FieldCount()), false);
  // Only fields 1 and 2 are marked, so the new text put into fields 0 and 5 must be ignored.
  marked[1] = marked[2] = true;
  table_->AssignFieldsFrom(built, marked);
  EXPECT_TRUE(table_->Changed());
  ASSERT_EQ(table_->Write(), WriteResult::kOk);
  EXPECT_EQ(table_->StoredText(0), "KEPT           ");
  EXPECT_EQ(table_->StoredText(1), "       123");
  EXPECT_EQ(table_->StoredText(2), "20240301");
  EXPECT_EQ(table_->StoredText(5), "KEPT TOO" + std::string(12, ' '));

  const std::string before(table_->Current().bytes);
  // A record one byte short, a mark list longer than the six fields, and a record one byte long
  // are each refused. Changed stays false and the bytes are equal, so the length checks come
  // before any byte is copied.
  EXPECT_THROW(table_->AssignFieldsFrom(built.substr(1), marked), FieldError);
  EXPECT_THROW(table_->AssignFieldsFrom(built, std::vector<bool>(64, true)), FieldError);
  EXPECT_THROW(table_->AssignAllFieldsFrom(built + " "), FieldError);
  EXPECT_FALSE(table_->Changed());
  EXPECT_EQ(table_->Current().bytes, before);
  // Clears the error the refusals left on the context.
  context_.ClearError();

  // Every field at once; the deletion mark is the record's own.
  table_->Delete();
  ASSERT_EQ(table_->Write(), WriteResult::kOk);
  // built is made undeleted, yet after the copy the record stays deleted: the mark comes from the
  // record, and only bytes from offset 1 on are taken.
  built[0] = ' ';
  table_->AssignAllFieldsFrom(built);
  ASSERT_EQ(table_->Write(), WriteResult::kOk);
  EXPECT_TRUE(table_->Deleted());
  EXPECT_EQ(table_->Current().bytes.substr(1), std::string_view(built).substr(1));
}

TEST_F(WriteTest, DiscardAndMovingWriteBack) {
  // Records 1 to 3 hold their own number in CHECKNO.
  for (int i = 1; i <= 3; ++i) {
    table_->AppendBlank();
    table_->AssignNumber(1, i);
    table_->Write();
  }
  table_->Go(2);
  table_->AssignNumber(1, 99);
  table_->DiscardChanges();
  // DiscardChanges brings back the written 2, not the pending 99.
  EXPECT_EQ(table_->AsInteger(1), 2);
  EXPECT_FALSE(table_->Changed());
  // A move writes a pending change, as dBASE does.
  table_->AssignNumber(1, 77);
  table_->Skip(1);
  table_->Go(2);
  EXPECT_EQ(table_->AsInteger(1), 77);
  // Deletion mark: written, read back, recalled.
  table_->Delete();
  EXPECT_TRUE(table_->Deleted());
  table_->Write();
  table_->Close();
  const std::string bytes = ReadBytes(path_);
  // Header 225 bytes and record 67, so record 2 starts at 292 with the '*' mark and record 1 at
  // 225 keeps its blank.
  const int header = 32 + 6 * 32 + 1, length = 67;
  EXPECT_EQ(bytes[header + length], '*');
  EXPECT_EQ(bytes[header], ' ');
  auto table = Table::Open(context_, path_);
  table->Go(2);
  EXPECT_TRUE(table->Deleted());
  // Recall clears the mark; Write and Refresh show the cleared mark reached the file.
  table->Recall();
  table->Write();
  table->Refresh();
  EXPECT_FALSE(table->Deleted());
}

TEST_F(WriteTest, StartAppendThenAppendAndAbandon) {
  // StartAppend builds a record in memory only; the count stays 0 until Append writes it and moves
  // to it.
  table_->StartAppend();
  EXPECT_TRUE(table_->Appending());
  table_->AssignBytes(0, "ACC1");
  EXPECT_EQ(table_->RecordCount(), 0u);
  ASSERT_EQ(table_->Append(), WriteResult::kOk);
  EXPECT_EQ(table_->RecordCount(), 1u);
  EXPECT_EQ(table_->RecNo(), 1u);
  // A new record that is never appended is dropped by a move.
  table_->StartAppend();
  table_->AssignBytes(0, "NEVER");
  // Top drops the pending new record, so the count stays 1 and record 1 keeps ACC1.
  table_->Top();
  EXPECT_EQ(table_->RecordCount(), 1u);
  EXPECT_EQ(table_->StoredText(0).substr(0, 4), "ACC1");
  EXPECT_THROW(table_->Append(), Error);  // no StartAppend
}

TEST_F(WriteTest, ExclusiveAppendsAreBufferedButFlushedCorrectly) {
  table_->Close();
  // Reopened exclusively so appends can be held in memory and written behind. 5000 records of 67
  // bytes reach past several blocks.
  table_ = Table::Open(context_, path_, OpenOptions{true, false});
  const uint32_t n = 5000;  // several write-behind blocks
  for (uint32_t i = 1; i <= n; ++i) {
    table_->StartAppend();
    table_->AssignNumber(1, i);
    table_->Append();
  }
  // Changing a record still held in memory, then reading across the block boundary.
  table_->AssignBytes(0, "LAST");
  table_->Write();
  // Going about the records still held in memory, and changing one of them there.
  ASSERT_TRUE(table_->Go(n - 1));
  EXPECT_EQ(table_->AsInteger(1), n - 1);
  // This change is not written explicitly; the Go(n) that follows writes it, as any move does.
  table_->AssignBytes(0, "NEXT TO LAST");
  ASSERT_TRUE(table_->Go(n));
  EXPECT_EQ(table_->StoredText(0).substr(0, 4), "LAST");
  ASSERT_TRUE(table_->Go(n - 1));
  EXPECT_EQ(table_->StoredText(0).substr(0, 12), "NEXT TO LAST");
  EXPECT_EQ(table_->AsInteger(1), n - 1);
  ASSERT_TRUE(table_->Go(1));
  EXPECT_EQ(table_->AsInteger(1), 1);
  ASSERT_TRUE(table_->Go(n));
  EXPECT_EQ(table_->AsInteger(1), n);
  EXPECT_EQ(table_->StoredText(0).substr(0, 4), "LAST");
  // The count, size and end marker must cover all 5000 records once flushed.
  ExpectWellFormedWhileExclusive(table_, context_, path_, n, 32 + 6 * 32 + 1, 67);
  table_->Close();
  auto table = Table::Open(context_, path_);
  uint32_t seen = 0;
  // A shared reopen reads every record back in order, so no block was lost or written out of
  // place.
  for (table->Top(); !table->Eof(); table->Skip()) {
    ++seen;
    ASSERT_EQ(table->AsInteger(1), seen);
  }
  EXPECT_EQ(seen, n);
  ASSERT_TRUE(table->Go(n - 1));
  EXPECT_EQ(table->StoredText(0).substr(0, 12), "NEXT TO LAST");
}

// Without exclusive use, each AppendBlank leaves count and end marker correct in the file at once,
// checked while the table is still open.
TEST_F(WriteTest, SharedAppendsWriteCountAndMarkerAtOnce) {
  for (uint32_t i = 1; i <= 3; ++i) {
    table_->AppendBlank();
    ExpectWellFormed(path_, i, 32 + 6 * 32 + 1, 67);
  }
}

// first and last are an inclusive range of record numbers; remaining lists the IDs expected
// afterwards in order.
struct ZapCase {
  uint32_t first, last;
  std::vector<int> remaining;
};

class ZapTest : public ::testing::TestWithParam<ZapCase> {};

TEST_P(ZapTest, RemovesTheRangeAndMovesLaterRecordsDown) {
  TempFolder dir;
  Context context;
  const std::string path = dir / "z.dbf";
  // Created and held open exclusively. Two fields give a header of 32 + 2 * 32 + 1 = 97 bytes and
  // a record of 1 + 4 + 8 = 13 bytes.
  auto table = Table::Create(context, path, {{"ID", 'N', 4, 0}, {"NAME", 'C', 8, 0}},
                             CreateOptions{0x01, OpenOptions{true, false}});
  for (int i = 1; i <= 10; ++i) {
    table->StartAppend();
    table->AssignNumber(0, i);
    table->AssignBytes(1, "R" + std::to_string(i));
    table->Append();
  }
  table->Zap(GetParam().first, GetParam().last);
  std::vector<int> ids;
  for (table->Top(); !table->Eof(); table->Skip()) {
    ids.push_back(static_cast<int>(table->AsInteger(0)));
    // Each name must still match its ID, so whole records moved down, not only the ID field.
    EXPECT_EQ(std::string(table->StoredText(1)).substr(0, 1 + std::to_string(ids.back()).size()),
              "R" + std::to_string(ids.back()));
  }
  EXPECT_EQ(ids, GetParam().remaining);
  EXPECT_EQ(table->RecordCount(), GetParam().remaining.size());
  ExpectWellFormedWhileExclusive(table, context, path,
                                 static_cast<uint32_t>(GetParam().remaining.size()),
                                 32 + 2 * 32 + 1, 13);
  // Appending after a zap continues at the new end.
  table->AppendBlank();
  EXPECT_EQ(table->RecNo(), GetParam().remaining.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ZapTest,
                         ::testing::Values(ZapCase{1, 10, {}},
                                           ZapCase{3, 5, {1, 2, 6, 7, 8, 9, 10}},
                                           ZapCase{10, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           ZapCase{1, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                           ZapCase{8, 20, {1, 2, 3, 4, 5, 6, 7}},
                                           ZapCase{5, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                           ZapCase{11, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));

TEST(TableZap, EmptyTableAndSharedTableWithoutLock) {
  TempFolder dir;
  Context context;
  const std::string path = dir / "z.dbf";
  auto table = Table::Create(context, path, {{"ID", 'N', 4, 0}});
  // RecordCount is 0 here, so the range is 1 to 0.
  table->Zap(1, table->RecordCount());  // 1..0 on an empty table: nothing to do
  EXPECT_EQ(table->RecordCount(), 0u);
  table->AppendBlank();
  table->AppendBlank();
  // A shared table refuses Zap until the file is locked, and the refused call removes nothing.
  EXPECT_THROW(table->Zap(1, 2), LockError);  // shared and not locked
  EXPECT_EQ(table->RecordCount(), 2u);
  ASSERT_TRUE(table->LockFile());
  table->Zap(1, 2);
  EXPECT_EQ(table->RecordCount(), 0u);
  table->Unlock();
  // One 4-wide field: header 32 + 32 + 1 = 65, record 1 + 4 = 5.
  ExpectWellFormed(path, 0, 32 + 32 + 1, 5);
}

TEST(TableModes, ReadOnlyRefusesEveryChange) {
  TempFolder dir;
  Context context;
  const std::string path = dir / "r.dbf";
  Table::Create(context, path, {{"ID", 'N', 4, 0}})->AppendBlank();
  const std::string before = ReadBytes(path);
  // {false, true} opens read-only. Every change is refused, and the file bytes compared after
  // Close show the close wrote nothing either.
  auto table = Table::Open(context, path, OpenOptions{false, true});
  EXPECT_TRUE(table->ReadOnly());
  table->Top();
  EXPECT_THROW(table->AssignNumber(0, 1), Error);
  EXPECT_THROW(table->Delete(), Error);
  EXPECT_THROW(table->AppendBlank(), Error);
  EXPECT_THROW(table->Zap(1, 1), Error);
  table->Close();
  EXPECT_EQ(ReadBytes(path), before);
}

TEST(TableModes, ClosedTableRefusesOperations) {
  TempFolder dir;
  Context context;
  auto table = Table::Create(context, dir / "c.dbf", {{"ID", 'N', 4, 0}});
  table->Close();
  EXPECT_FALSE(table->IsOpen());
  // Operations on a closed table throw and leave kErrorClosed on the context.
  EXPECT_THROW(table->Top(), Error);
  EXPECT_EQ(context.ErrorCode(), kErrorClosed);
  table->Close();  // a second close is harmless
}

TEST(TableMemo, NewTableWithMemoFieldHasAnEmptyMemoFile) {
  TempFolder dir;
  Context context;
  const std::string path = dir / "m.dbf";
  auto table = Table::Create(context, path, {{"ID", 'C', 4, 0}, {"NOTES", 'M', 0, 0}});
  // A memo field makes Create also write a memo file with the table's base name and .dbt
  // extension, 512 bytes long when new. The first header byte differs from the 0x03 of the
  // memo-less table above.
  EXPECT_TRUE(table->HasMemoFile());
  table->AppendBlank();
  EXPECT_EQ(table->MemoText(1), "");
  table->Close();
  EXPECT_EQ(static_cast<unsigned char>(ReadBytes(path)[0]), 0x8B);
  EXPECT_EQ(ReadBytes(dir / "m.dbt").size(), 512u);
}

}  // namespace
}  // namespace volarin::dbf

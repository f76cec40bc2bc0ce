// Changing records through a cursor: stored forms, the edit-and-save cycle, locks within one
// process, appends, deletions, zaps and their errors.
#include <gtest/gtest.h>

#include "storage/checkregister.h"
#include "storage/errors.h"
#include "storage/keys.h"
#include "storage_test_support.h"

namespace volarin {
namespace {

using testing::Checks;
using testing::StorageSetup;
using testing::Walk;
using testing::Ymd;

// The stored bytes of a field of record `recno`, read straight from the file.
std::string StoredBytes(const std::string& path, uint32_t recno, const char* field) {
  // A context and table of its own, apart from any cursor, so the bytes returned are those that
  // reached the file and never an unsaved edit.
  dbf::Context context;
  auto table = dbf::Table::Open(context, path, {false, true});
  // Callers number records from 1, the first record appended being 1.
  table->Go(recno);
  // Copied into a std::string before table goes out of scope at return.
  return std::string(table->StoredText(table->FieldIndex(field)));
}

// One register check (BANK1, 1001, amount 100, company Alpha, bank K1) and two account map rows,
// ACC1 and ACC2; the tests below rely on the register holding one record and the map two.
fixtures::DataFolderRows OneCheck() {
  fixtures::DataFolderRows rows;
  rows.checkRegister = {{"BANK1", 1001, Ymd(2024, 1, 15), "00", 100, "Alpha", "K1"}};
  rows.accountMap = {{"ACC1", "BANK1", "K1"}, {"ACC2", "BANK2", "K2"}};
  return rows;
}

TEST(CursorEdit, AssignmentsTakeTheStoredFormOfTheirField) {
  StorageSetup setup;
  // The arguments after the path are the fields (name, type, width, decimals), the rows and the
  // tags; here the table starts with no rows and no tags.
  testing::MakeTable(setup.Path("forms.dbf"),
                     {{"ACCOUNTNR", 'C', 15},
                      {"AMOUNT", 'N', 10, 2},
                      {"WHOLE", 'N', 6, 0},
                      {"PAID", 'D', 8},
                      {"CHECKNO", 'N', 10, 0}},
                     {}, {});
  auto forms = setup.Cursor("forms");
  forms->Open();
  ASSERT_TRUE(forms->AppendBlank());
  // Twenty characters into a C(15) field: only the first fifteen are stored, and the lowercase
  // name still finds ACCOUNTNR.
  forms->AssignString("accountnr", "12345678901234567890");
  // N(10,2) stores 1250.5 right-aligned in ten bytes with both decimals written, as "   1250.50".
  forms->AssignFloat("AMOUNT", 1250.5);
  forms->AssignFloat("WHOLE", -5);
  forms->AssignDate("PAID", Ymd(2024, 3, 5));
  // Ten nines fill every digit of N(10,0) and exceed 32 bits, so the 64-bit assignment is needed.
  forms->AssignInt64("CHECKNO", 9999999999);
  forms->SaveEdit();
  ASSERT_TRUE(forms->AppendBlank());
  // An empty Date is stored as eight blanks rather than any digits.
  forms->AssignDate("PAID", Date());
  forms->AssignInteger("WHOLE", 42);
  forms->SaveEdit();
  forms->Close();

  const std::string path = setup.Path("forms.dbf");
  EXPECT_EQ(StoredBytes(path, 1, "ACCOUNTNR"), "123456789012345");
  EXPECT_EQ(StoredBytes(path, 1, "AMOUNT"), "   1250.50");
  EXPECT_EQ(StoredBytes(path, 1, "WHOLE"), "    -5");
  EXPECT_EQ(StoredBytes(path, 1, "PAID"), "20240305");
  EXPECT_EQ(StoredBytes(path, 1, "CHECKNO"), "9999999999");
  EXPECT_EQ(StoredBytes(path, 2, "PAID"), "        ");
  EXPECT_EQ(StoredBytes(path, 2, "WHOLE"), "    42");
}

TEST(CursorEdit, ANumberTooLargeForItsFieldIsRefusedAndNothingChanges) {
  StorageSetup setup(OneCheck());
  auto reg = setup.Cursor("zorppay");
  reg->Open();
  reg->StartEdit();
  EXPECT_THROW(reg->AssignInt64("CHECKNO", 12345678901), EFieldError);
  EXPECT_THROW(reg->AssignFloat("AMOUNT", 1e10), EFieldError);  // N(12,2) holds 9 digits
  EXPECT_FALSE(reg->IsModified());
  // Both refused assignments left the edit buffer as it was, so the old value still reads back.
  EXPECT_EQ(reg->FieldAsInt64("CHECKNO"), 1001);
  reg->AssignInt64("CHECKNO", 4294967296);  // a check number beyond 32 bits fits N(10)
  reg->SaveEdit();
  EXPECT_EQ(reg->FieldAsInt64("CHECKNO"), 4294967296);
  EXPECT_THROW(reg->FieldAsInteger("CHECKNO"), EFieldError);  // never cut to 32 bits
  reg->Close();
  // Read from the file after Close, so the ten-digit number was written whole.
  EXPECT_EQ(StoredBytes(setup.Path("zorppay.dbf"), 1, "CHECKNO"), "4294967296");
}

TEST(CursorEdit, EditStateErrors) {
  StorageSetup setup(OneCheck());
  auto reg = setup.Cursor("zorppay");
  reg->Open();
  try {
    // Assigning before StartEdit is refused with a message naming the alias; SaveEdit outside an
    // edit raises a different class and text.
    reg->AssignString("COMPANY", "x");
    FAIL();
  } catch (const EDataSetError& e) {
    EXPECT_STREQ(e.what(), "zorppay is not in an edit/appending state.");
  }
  try {
    reg->SaveEdit();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
  }
  reg->StartEdit();
  // Starting an edit marks nothing; only an assignment sets the modified flag.
  EXPECT_FALSE(reg->IsModified());
  try {
    reg->AssignString("NOSUCH", "x");
    FAIL();
  } catch (const EFieldError& e) {
    EXPECT_STREQ(e.what(), "Field 'NOSUCH' not found");
  }
  reg->AssignString("company", "Changed");
  EXPECT_TRUE(reg->IsModified());
  EXPECT_EQ(reg->FieldAsString("COMPANY"), "Changed");  // reads see the edit
}

TEST(CursorEdit, StartEditOnAnEmptyCursorAppendsOnSave) {
  StorageSetup setup;
  // The second argument asks for exclusive use, as the append test below names it.
  auto reg = setup.Cursor("zorppay", true);
  reg->Open();
  ASSERT_TRUE(reg->Eof());
  // On an empty table there is no record to edit, so StartEdit goes straight to insert and the
  // save appends.
  reg->StartEdit();
  EXPECT_EQ(reg->State(), EditState::kInsert);
  reg->AssignString("ACCOUNTNR", "BANK1");
  reg->AssignInt64("CHECKNO", 77);
  reg->SaveEdit();
  EXPECT_EQ(reg->RecCount(), 1u);
  EXPECT_FALSE(reg->Eof());
  reg->SetTag("ACCOUNTNR");
  // RegisterKey builds the ACCOUNTNR tag's key from account and check number; finding it shows the
  // save also updated the index.
  EXPECT_TRUE(reg->Seek(RegisterKey("BANK1", 77)));
}

// A record started in memory and filled by position gives the files exactly what AppendBlank,
// the same assignments by name and SaveEdit give: records, header and index. Shared, where each
// append goes to the disk at once, the records are the same and the index agrees with them.
TEST(CursorEdit, StartAppendByPositionGivesTheFilesOfAppendBlank) {
  struct Values {
    std::string account;
    int64_t checkNo;
    Date date;
    double amount;
    std::string status;
    std::string company;
    std::string bank;
  };
  // The values probe edges: a leap day, a half-cent amount, a blank date, a company longer than
  // its 60-byte field, check numbers past 32 bits, a blank account, minus zero, the key the first
  // record already holds and leading blanks.
  const std::vector<Values> values = {
      {"Caf\xe9 Bank 1234567890", 1, Ymd(2024, 2, 29), 0.005, "02",
       "Ren\xe9"
       "e & Sons",
       "K1"},
      {"bank-1", 9999999999, Date(), -3.125, "00", std::string(70, 'W') + "TAIL", ""},
      {"", 4294967296, Ymd(1999, 12, 31), 123456789.99, "03", "", "K\xff"},
      {"BANK1", 1001, Ymd(2024, 1, 15), 100, "00", "Alpha", "K1"},  // the first record's key
      {"  BANK1", 7, Ymd(2024, 1, 16), -0.0, "0", " lead", "K1"},
      // Bytes outside ASCII only in a second eight-byte word, or only past the field's width.
      {"ACCOUNT 12345\xe4", 8, Ymd(2024, 1, 17), 1, "00", "ABCDEFGHIJKLMNOP\xfcQ", "K2"},
      {"ACCOUNT 1234567\xe4", 9, Ymd(2024, 1, 18), 2, "00", "PLAIN", "K\x80"},
  };
  // Every value set runs twice, once exclusive and once shared.
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    // Two separate setups from the same rows, so each path writes its own files and the bytes can
    // be compared at the end.
    StorageSetup byName(OneCheck());
    StorageSetup byPosition(OneCheck());
    auto named = byName.Cursor("zorppay", exclusive);
    auto placed = byPosition.Cursor("zorppay", exclusive);
    named->Open();
    placed->Open();
    named->SetTag("ACCOUNTNR");
    placed->SetTag("ACCOUNTNR");
    // Positions are taken once from one cursor and used only on it; both tables come from
    // OneCheck, so the named path's fields match.
    const int account = placed->FieldIndex("ACCOUNTNR");
    const int checkNo = placed->FieldIndex("CHECKNO");
    const int date = placed->FieldIndex("DATE");
    const int amount = placed->FieldIndex("AMOUNT");
    const int status = placed->FieldIndex("STATUSCODE");
    const int company = placed->FieldIndex("COMPANY");
    const int bank = placed->FieldIndex("BANKCODE");
    for (const Values& v : values) {
      // The reference path: a blank record appended, filled by name and saved.
      ASSERT_TRUE(named->AppendBlank());
      named->AssignString("ACCOUNTNR", v.account);
      named->AssignInt64("CHECKNO", v.checkNo);
      named->AssignDate("DATE", v.date);
      named->AssignFloat("AMOUNT", v.amount);
      named->AssignString("STATUSCODE", v.status);
      named->AssignString("COMPANY", v.company);
      named->AssignString("BANKCODE", v.bank);
      named->SaveEdit();

      // Succeeds only when the cursor may append, and enters insert state at once.
      ASSERT_TRUE(placed->StartAppend());
      EXPECT_EQ(placed->State(), EditState::kInsert);
      placed->AssignStringAt(account, v.account);
      placed->AssignInt64At(checkNo, v.checkNo);
      placed->AssignDateAt(date, v.date);
      placed->AssignFloatAt(amount, v.amount);
      placed->AssignStringAt(status, v.status);
      placed->AssignStringAt(company, v.company);
      placed->AssignStringAt(bank, v.bank);
      // Assignments by position set the modified flag just as those by name do.
      EXPECT_TRUE(placed->IsModified());
      placed->SaveEdit();

      // After each save both paths must sit on the same record number with the same count, so the
      // new record lands at the same place.
      EXPECT_EQ(placed->State(), EditState::kBrowse);
      EXPECT_EQ(placed->RecNo(), named->RecNo());
      EXPECT_EQ(placed->RecCount(), named->RecCount());
      for (const char* field : {"ACCOUNTNR", "CHECKNO", "DATE", "AMOUNT", "COMPANY", "BANKCODE"}) {
        EXPECT_EQ(placed->FieldAsString(field), named->FieldAsString(field)) << field;
      }
      // Both registers find the new check by its key, before anything is flushed.
      const std::string key = RegisterKey(v.account, v.checkNo);
      // The two results are compared rather than asserted true, so the duplicate and blank keys
      // must simply behave alike in both registers.
      EXPECT_EQ(placed->Seek(key), named->Seek(key)) << key;
    }
    named->Close();
    placed->Close();
    const std::string dbfName = "zorppay.dbf";
    // Whole data files, header included, compared byte for byte after both cursors close.
    EXPECT_TRUE(testing::ReadBytes(byPosition.Path(dbfName)) ==
                testing::ReadBytes(byName.Path(dbfName)));
    const std::string index = dbf::ProductionIndexPath(byPosition.Path(dbfName));
    // Only exclusive runs compare the index bytes; the CheckIndex below applies to both modes.
    if (exclusive) {
      EXPECT_TRUE(testing::ReadBytes(index) ==
                  testing::ReadBytes(dbf::ProductionIndexPath(byName.Path(dbfName))));
    }
    dbf::Context context;
    auto table = dbf::Table::Open(context, byPosition.Path(dbfName));
    dbf::OpenIndex(*table, index);
    // CheckIndex returns an empty string when every index entry agrees with the records.
    EXPECT_EQ(dbf::CheckIndex(*table), "");
  }
}

// The assignments by position keep the rules of those by name: editing only, fields of the
// table only, a value that does not fit changes nothing; a record started and dropped is never
// appended, and a cursor that may not append starts none.
TEST(CursorEdit, StartAppendAndAssignmentsByPositionRefuseWhatTheyMust) {
  StorageSetup setup(OneCheck());
  auto reg = setup.Cursor("zorppay", true);
  reg->Open();
  const int amount = reg->FieldIndex("AMOUNT");
  // Outside an edit, assignment by position is refused with the same message as by name.
  try {
    reg->AssignFloatAt(amount, 1);
    FAIL();
  } catch (const EDataSetError& e) {
    EXPECT_STREQ(e.what(), "zorppay is not in an edit/appending state.");
  }
  ASSERT_TRUE(reg->StartAppend());
  // FieldCount is one past the last valid position and -1 one before the first; both are refused.
  EXPECT_THROW(reg->AssignStringAt(reg->FieldCount(), "x"), EFieldError);
  EXPECT_THROW(reg->AssignDateAt(-1, Date()), EFieldError);
  EXPECT_THROW(reg->AssignFloatAt(amount, 1e10), EFieldError);  // N(12,2) holds 9 digits
  EXPECT_THROW(reg->AssignInt64At(reg->FieldIndex("CHECKNO"), 12345678901), EFieldError);
  // The value's kind must match the field's: a date into a numeric field is refused.
  EXPECT_THROW(reg->AssignDateAt(amount, Ymd(2024, 1, 1)), EFieldError);  // not a date field
  // None of the five refused assignments touched the new record.
  EXPECT_FALSE(reg->IsModified());
  reg->AssignStringAt(reg->FieldIndex("COMPANY"), "Dropped");
  EXPECT_EQ(reg->FieldAsString("COMPANY"), "Dropped");  // reads see the edit
  // Cancelling a record begun by StartAppend leaves the count at 1 and the cursor on the first
  // record.
  reg->CancelEdit();
  EXPECT_EQ(reg->RecCount(), 1u);
  EXPECT_EQ(reg->FieldAsString("COMPANY"), "Alpha");  // still on the first record
  reg->Close();

  // With appends off StartAppend returns false and stays in browse; a read-only cursor instead
  // throws.
  reg->allowAppends = false;
  reg->Open();
  EXPECT_FALSE(reg->StartAppend());
  EXPECT_EQ(reg->State(), EditState::kBrowse);
  reg->Close();

  auto readOnly = setup.Cursor("zorppay");
  readOnly->openMode = OpenMode::kReadOnly;
  readOnly->Open();
  EXPECT_THROW(readOnly->StartAppend(), EDatabaseError);
  EXPECT_EQ(readOnly->State(), EditState::kBrowse);
}

TEST(CursorEdit, MovesSaveAnAssignedEditAndDropAnUntouchedOne) {
  StorageSetup setup(OneCheck());
  const std::string path = setup.Path("zorppay.dbf");
  auto reg = setup.Cursor("zorppay");
  reg->Open();
  reg->StartEdit();
  // Moving with nothing assigned leaves the edit without a write.
  reg->GoTop();  // nothing assigned: nothing written
  EXPECT_EQ(reg->State(), EditState::kBrowse);
  reg->StartEdit();
  reg->AssignString("COMPANY", "Saved by a move");
  // Moving with an assignment saves first; only the first fifteen bytes are compared because the
  // stored company is blank-padded to its width.
  reg->Skip(1);
  EXPECT_EQ(StoredBytes(path, 1, "COMPANY").substr(0, 15), "Saved by a move");
  // Close drops an unsaved edit.
  reg->GoTop();
  reg->StartEdit();
  reg->AssignString("COMPANY", "Dropped");
  // Close after an assignment writes nothing: the file still holds the text saved by the move.
  reg->Close();
  EXPECT_EQ(StoredBytes(path, 1, "COMPANY").substr(0, 15), "Saved by a move");
}

// Both cursors edit the same record; the later save writes AMOUNT alone, so the other cursor's
// COMPANY survives instead of being overwritten with Alpha.
TEST(CursorEdit, SaveWritesOnlyTheAssignedFields) {
  StorageSetup setup(OneCheck());
  auto mine = setup.Cursor("zorppay");
  auto theirs = setup.Cursor("zorppay");
  mine->Open();
  theirs->Open();
  mine->StartEdit();
  mine->AssignFloat("AMOUNT", 250);
  theirs->StartEdit();
  theirs->AssignString("COMPANY", "Other user");
  theirs->SaveEdit();
  mine->SaveEdit();
  EXPECT_EQ(mine->FieldAsString("COMPANY"), "Other user");
  EXPECT_DOUBLE_EQ(mine->FieldAsFloat("AMOUNT"), 250);
}

// DeclareCheckRecord gives the register a calculated status: blank for code "00", "Stop" for "03".
// The lowercase field names here find their fields as well.
TEST(CursorEdit, StopPaymentShowsInTheCalculatedStatus) {
  StorageSetup setup(OneCheck());
  auto reg = setup.Cursor("zorppay", true);
  DeclareCheckRecord(*reg);
  reg->Open();
  EXPECT_EQ(reg->FieldAsString("status"), "");
  EXPECT_EQ(reg->FieldAsString("STATUSCODE"), "00");
  // Reading as a 32-bit integer succeeds because 1001 fits.
  EXPECT_EQ(reg->FieldAsInteger("checkno"), 1001);
  reg->StartEdit();
  reg->AssignString("statusCODE", "03");
  reg->SaveEdit();
  EXPECT_EQ(reg->FieldAsString("status"), "Stop");
}

// A shared cursor may not zap: the error names the data path with an uppercase extension and both
// map records remain.
TEST(CursorEdit, ZapNeedsAnExclusiveTable) {
  StorageSetup setup(OneCheck());
  auto map = setup.Cursor("zorppsub");
  map->Open();
  try {
    map->Zap(1, map->RecCount());
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_EQ(std::string(e.what()),
              setup.database.DataPath() + "zorppsub.DBF must be opened exclusively to zap it.");
  }
  EXPECT_EQ(map->RecCount(), 2u);

  auto reg = setup.Cursor("zorppay", true);
  reg->Open();
  // Exclusive, the zap empties the table and its index, so the old key is no longer found.
  reg->Zap(1, reg->RecCount());
  reg->Unlock();
  EXPECT_EQ(reg->RecCount(), 0u);
  EXPECT_TRUE(reg->Eof());
  reg->SetTag("ACCOUNTNR");
  EXPECT_FALSE(reg->Seek(RegisterKey("BANK1", 1001)));
}

// Each DeleteRecord moves to the next visible record in tag order; a third, at Eof, throws, while
// RecCount still counts both deleted records.
TEST(CursorEdit, DeletedRecordsLeaveTheVisibleSet) {
  StorageSetup setup(OneCheck());
  auto map = setup.Cursor("zorppsub");
  map->Open();
  map->SetTag("accountnr");
  map->GoTop();
  map->DeleteRecord();
  EXPECT_EQ(map->FieldAsString("ORGACCNR"), "ACC2");
  EXPECT_EQ(Walk(*map, "ORGACCNR").size(), 1u);
  map->DeleteRecord();
  EXPECT_TRUE(map->Eof());
  EXPECT_THROW(map->DeleteRecord(), EDatabaseError);
  EXPECT_EQ(map->RecCount(), 2u);
}

// With exception handling, a duplicate CODE fails at save, and the edit stays open for correction.
TEST(CursorEdit, UniqueTagsRefuseOrPassOverDuplicates) {
  StorageSetup setup;
  dbf::TagSpec unique = testing::TagOf("CODE", "CODE");
  unique.unique = true;
  testing::MakeTable(setup.Path("codes.dbf"), {{"CODE", 'C', 4}, {"NAME", 'C', 10}},
                     {{"A", "first"}}, {unique});
  auto codes = setup.Cursor("codes");
  codes->uniqueTagHandling = UniqueTagHandling::kException;
  codes->Open();
  ASSERT_TRUE(codes->AppendBlank());
  codes->AssignString("CODE", "A");
  codes->AssignString("NAME", "second");
  try {
    codes->SaveEdit();
    FAIL();
  } catch (const EDSUniqueTagViolation& e) {
    EXPECT_STREQ(e.what(), "Unique tag violation.");
  }
  // The edit stays, with the operator's values, to be corrected.
  EXPECT_EQ(codes->State(), EditState::kEdit);
  EXPECT_EQ(codes->FieldAsString("NAME"), "second");
  codes->AssignString("CODE", "B");
  codes->SaveEdit();
  codes->SetTag("CODE");
  EXPECT_TRUE(codes->Seek("B"));
  EXPECT_EQ(codes->FieldAsString("NAME"), "second");
  // A blank record holds the blank key: a second one is refused at once.
  ASSERT_TRUE(codes->AppendBlank());
  codes->CancelEdit();
  try {
    codes->AppendBlank();
    FAIL();
  } catch (const EUniqueTagViolation& e) {
    EXPECT_STREQ(e.what(), "Unique key violation.");
  }
  EXPECT_EQ(codes->RecCount(), 3u);
  EXPECT_EQ(codes->State(), EditState::kBrowse);
}

TEST(CursorEdit, RequiredFieldsAndCheckRecordStructure) {
  StorageSetup setup(OneCheck());
  auto reg = setup.Cursor("zorppay");
  // A required string field treats an empty value as no value, so the save is refused and the edit
  // kept.
  reg->declaredFields = {{"COMPANY", "String", /*required=*/true}};
  reg->Open();
  reg->StartEdit();
  reg->AssignString("COMPANY", "");
  try {
    reg->SaveEdit();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'COMPANY' must have a value");
  }
  EXPECT_EQ(reg->State(), EditState::kEdit);
  // Cancelling restores the stored value.
  reg->CancelEdit();
  EXPECT_EQ(reg->FieldAsString("COMPANY"), "Alpha");

  // A register missing a field, or holding one of another kind, does not open.
  testing::MakeTable(setup.Path("short.dbf"),
                     {{"ACCOUNTNR", 'C', 15},
                      {"CHECKNO", 'N', 10},
                      {"DATE", 'D', 8},
                      {"STATUSCODE", 'C', 2},
                      {"AMOUNT", 'C', 12},
                      {"COMPANY", 'C', 60},
                      {"BANKCODE", 'C', 15},
                      {"DUMMY1", 'C', 1}},
                     {}, {});
  testing::MakeTable(setup.Path("nodate.dbf"), {{"ACCOUNTNR", 'C', 15}, {"CHECKNO", 'N', 10}}, {},
                     {});
  const struct {
    const char* alias;
    const char* message;
  } cases[] = {
      {"short", "Type mismatch for field 'AMOUNT', expecting: Float actual: String"},
      {"nodate", "Field 'DATE' not found"},
  };
  // DeclareCheckRecord makes Open check each field's presence and kind; a failed Open leaves the
  // cursor closed and no extra table open, the one counted being the register cursor's.
  for (const auto& c : cases) {
    auto cursor = setup.Cursor(c.alias);
    DeclareCheckRecord(*cursor);
    try {
      cursor->Open();
      ADD_FAILURE() << c.alias;
    } catch (const EFieldError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(cursor->IsOpen());
    EXPECT_EQ(setup.database.OpenTableCount(), 1u);  // only `reg`
  }
}

// Two cursors in one process contend for the record of ACC1; locks are per cursor, not per
// process.
TEST(CursorEdit, RecordLocksBetweenTwoCursors) {
  StorageSetup setup(OneCheck());
  auto holder = setup.Cursor("zorppsub");
  holder->lockingMethod = LockingMethod::kLockOnEdit;
  holder->Open();
  // With locking on edit, StartEdit takes the record lock, so the other cursor's edit and delete
  // both fail and it stays in browse.
  holder->StartEdit();  // holds the record lock of ACC1 while editing

  auto other = setup.Cursor("zorppsub");
  other->lockingMethod = LockingMethod::kLockOnEdit;
  other->Open();
  try {
    other->StartEdit();
    FAIL();
  } catch (const ERecordLockError& e) {
    EXPECT_STREQ(e.what(), "Record lock was unsuccessful, edit aborted.");
  }
  EXPECT_EQ(other->State(), EditState::kBrowse);
  try {
    other->DeleteRecord();
    FAIL();
  } catch (const EDataSetError& e) {
    EXPECT_STREQ(e.what(), "Could not delete record.");
  }

  // Locking on post: the edit starts, the save fails and keeps the values.
  other->lockingMethod = LockingMethod::kLockOnPost;
  // Locking on post lets the edit start; the lock is only tried at save, which fails and keeps the
  // assigned value in edit state.
  other->StartEdit();
  other->AssignString("NEWACCNR", "MINE");
  try {
    other->SaveEdit();
    FAIL();
  } catch (const ERecordLockError& e) {
    EXPECT_STREQ(e.what(), "Record lock was unsuccessful, save aborted.");
  }
  EXPECT_EQ(other->State(), EditState::kEdit);
  EXPECT_EQ(other->FieldAsString("NEWACCNR"), "MINE");

  // Once the holder cancels and frees the lock, the same save succeeds.
  holder->CancelEdit();  // releases its lock
  other->SaveEdit();
  EXPECT_FALSE(other->IsModified());
  // Skip(0) re-reads the current record, showing the other cursor's saved value.
  holder->Skip(0);
  EXPECT_EQ(holder->FieldAsString("NEWACCNR"), "MINE");

  // A save releases the lock taken when editing started.
  holder->StartEdit();
  holder->AssignString("BANKCODE", "K7");
  holder->SaveEdit();
  other->lockingMethod = LockingMethod::kLockOnEdit;
  other->StartEdit();
  EXPECT_EQ(other->FieldAsString("BANKCODE"), "K7");  // re-read when the edit starts
  other->CancelEdit();
}

TEST(CursorEdit, TheMessageHookMayReplaceLockMessages) {
  StorageSetup setup(OneCheck());
  // The hook receives each message and returns the text shown, here a prefix added to the lock
  // message.
  setup.environment.SetOnGetMessageText(
      [](const std::string& message) { return "Busy: " + message; });
  auto holder = setup.Cursor("zorppsub");
  holder->lockingMethod = LockingMethod::kLockOnEdit;
  holder->Open();
  holder->StartEdit();
  // This cursor keeps its default locking method, under which the failure comes at SaveEdit rather
  // than StartEdit.
  auto other = setup.Cursor("zorppsub");
  other->Open();
  other->StartEdit();
  other->AssignString("BANKCODE", "X");
  try {
    other->SaveEdit();
    FAIL();
  } catch (const ERecordLockError& e) {
    EXPECT_STREQ(e.what(), "Busy: Record lock was unsuccessful, save aborted.");
  }
}

TEST(CursorEdit, AnEngineErrorLeftPendingSurfacesAtTheNextFlush) {
  StorageSetup setup(OneCheck());
  auto map = setup.Cursor("zorppsub");
  map->Open();
  // An error recorded directly in the engine, with no call raising it yet.
  setup.engine.Context()->Engine().Record(dbf::Error(dbf::kErrorLock, "left over"));
  try {
    // The next flush, here through Unlock, raises the pending error with its code, then clears it,
    // so a second Unlock succeeds.
    map->Unlock();
    FAIL();
  } catch (const EStorageError& e) {
    EXPECT_STREQ(e.what(), "Engine error: -50 has occured before Flush was called.");
  }
  EXPECT_EQ(setup.engine.ErrorCode(), 0);  // raised once, then cleared
  EXPECT_NO_THROW(map->Unlock());
}

}  // namespace
}  // namespace volarin

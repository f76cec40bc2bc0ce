/*
 * Tests CreatePositivePayFile, which reads the open check register, writes one file under the data
 * folder's POSPAY archive and the same bytes into a pickup folder, removes earlier files of that
 * kind from the pickup folder, and ends with the current folder at the data folder. ExportTest
 * builds a data folder from fixture rows and seeds the pickup folder with two older .txt files and
 * a .csv that must stay. ReadRegisterChecks and PositivePayText are also checked on their own
 * against the file, bank layouts from saved settings change the file's lines and name, and the
 * fault tests fail or cut off the export at each file operation.
 */
#include "positivepay/export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "common/paths.h"
#include "common/pendingfile.h"
#include "common/platform.h"
#include "extraction/extraction_test_support.h"
#include "positivepay/layoutsettings.h"
#include "positivepay/layoutwriter.h"
#include "positivepay/registerchecks.h"
#include "positivepay/worked_example.h"
#include "support/fault_sweep.h"

namespace volarin::testing {
namespace {

namespace fs = std::filesystem;

const Date kMarch15 = kWorkedExampleDate;

class ExportTest : public ::testing::Test {
 protected:
  // The short date format fixes how issue dates appear in the lines, as 03/15/2005. The current
  // folder is saved because exports change it, and the destructor restores it for later tests.
  explicit ExportTest(const fixtures::DataFolderRows& rows = WorkedExample()) : w(rows) {
    SetShortDateFormat("MM/DD/YYYY");
    savedFolder_ = platform::CurrentFolder();
    // make_preferred gives native separators, so paths built with JoinPath compare equal to the
    // path the export returns.
    pickup = fs::path(w.Path("home/VOLARINC/POSPAY")).make_preferred().string();
    fs::create_directories(pickup);
    // Two earlier .txt files, one with an upper-case extension, and a .csv of another kind.
    w.folder.Write("home/VOLARINC/POSPAY/old.txt", "yesterday");
    w.folder.Write("home/VOLARINC/POSPAY/OLDER.TXT", "before");
    w.folder.Write("home/VOLARINC/POSPAY/keep.csv", "other");
  }
  ~ExportTest() override { platform::SetCurrentFolder(savedFolder_); }

  // Export needs the register open; a register never opened is refused below.
  void OpenRegister() {
    w.checkRegister->Open();
    w.checkRegister->SetTag("date");
    w.checkRegister->GoTop();
  }

  std::string Export(Date date = kMarch15) {
    // The request holds the date, the data folder, the pickup folder and an empty callback.
    return CreatePositivePayFile(*w.checkRegister, {date, w.folder.Path(), pickup, {}});
  }

  std::string Archive(const std::string& name) const { return w.Path("POSPAY/PP200503/" + name); }

  MainWindowCursors w;
  std::string pickup;

 private:
  std::string savedFolder_;
};

// The callback is run during the export, the file is named by date and bank account, and the
// archive and pickup copies match in bytes and modification time. Both earlier .txt files are
// removed whatever their case, and the .csv stays.
TEST_F(ExportTest, TheWorkedExampleByteForByte) {
  OpenRegister();
  bool repainted = false;
  const std::string path = CreatePositivePayFile(
      *w.checkRegister, {kMarch15, w.folder.Path(), pickup, [&] { repainted = true; }});
  EXPECT_TRUE(repainted);
  EXPECT_EQ(path, JoinPath(pickup, "20050315_123456789.txt"));
  EXPECT_EQ(ReadBytes(Archive("20050315_123456789.txt")), kWorkedExampleBytes);
  EXPECT_EQ(ReadBytes(path), kWorkedExampleBytes);
  EXPECT_EQ(platform::ModificationTime(path),
            platform::ModificationTime(Archive("20050315_123456789.txt")));
  // Only the new file is left of the .txt files; other files stay.
  EXPECT_FALSE(fs::exists(JoinPath(pickup, "old.txt")));
  EXPECT_FALSE(fs::exists(JoinPath(pickup, "OLDER.TXT")));
  EXPECT_TRUE(fs::exists(JoinPath(pickup, "keep.csv")));
  EXPECT_EQ(platform::CurrentFolder(), fs::canonical(w.folder.Path()).string());
}

TEST_F(ExportTest, RunningTwiceReplacesBothFiles) {
  OpenRegister();
  Export();
  w.checkRegister->GoTop();
  w.checkRegister->StartEdit();
  // Status 03 makes check 1001 negative and leaves it out of the count. The trailer gives 1 issued
  // check and the signed sum -1250.5 + 300 - 75.25 = -1025.75; whole amounts show two decimals,
  // others drop trailing zeros.
  w.checkRegister->AssignString("STATUSCODE", "03");  // a stop payment: negative, not counted
  w.checkRegister->SaveEdit();
  const std::string path = Export();
  const std::string expected =
      "03/15/2005,1001,\"ACME SUPPLY CO\",-1250.5\r\n"
      "03/15/2005,1002,\"NORTH GARAGE\",300.00\r\n"
      "03/15/2005,1003,\"CITY WATER DEPT\",-75.25\r\n"
      "1,-1025.75\r\n";
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(ReadBytes(Archive("20050315_123456789.txt")), expected);
}

TEST_F(ExportTest, AStartingNumberLimitsTheFileAndNamesItByTheFirstCheck) {
  OpenRegister();
  // With the filter, only 1002 and 1003 are read: 1 issued, total 300 - 75.25 = 224.75.
  w.checkRegister->SetFilter("checkno>=1002");
  w.checkRegister->FilterOn(true);
  const std::string path = Export();
  EXPECT_EQ(ReadBytes(path),
            "03/15/2005,1002,\"NORTH GARAGE\",300.00\r\n"
            "03/15/2005,1003,\"CITY WATER DEPT\",-75.25\r\n"
            "1,224.75\r\n");
}

// The reader takes each check's own date, account and bank code, also where they change and come
// back, and keeps the payee as the register shows it only where blanks stand at its ends.
TEST(RegisterChecks, EachCheckAsTheRegisterHoldsIt) {
  const Date other = Ymd(2005, 3, 14);
  fixtures::DataFolderRows rows;
  rows.checkRegister = {WorkedExampleCheck(1, 1, "00", "A"),
                        WorkedExampleCheck(2, 2, "00", "B"),
                        WorkedExampleCheck(3, 3, "02", " LEADING"),
                        WorkedExampleCheck(4, 4, "00", "TAB\t"),
                        WorkedExampleCheck(5, 5, "03", ""),
                        WorkedExampleCheck(6, 6, "00", "FIFTEEN LETTERS\x82S"),
                        WorkedExampleCheck(7, 7, "00", "\x82T\xC9 \x01")};
  // Checks 3 and 5 get another date and check 4 an empty one, so the date changes and comes back.
  rows.checkRegister[2].date = other;
  rows.checkRegister[3].date = Date();
  rows.checkRegister[4].date = other;
  // Accounts and bank codes change and come back, as dates do.
  rows.checkRegister[3].accountNr = " 55";
  rows.checkRegister[4].bankCode = "B2";
  MainWindowCursors w(rows);
  w.checkRegister->Open();
  const std::vector<PositivePayCheck> checks = ReadRegisterChecks(*w.checkRegister);
  // The reader keeps every check in register order, including the one with status 03 and an empty
  // payee.
  ASSERT_EQ(checks.size(), 7u);
  const Date dates[] = {kWorkedExampleDate, kWorkedExampleDate, other, Date(), other,
                        kWorkedExampleDate, kWorkedExampleDate};
  const char* shown[] = {"", "", " LEADING", "TAB\t", "", "", "\xE9T+ \x01"};
  for (size_t i = 0; i < checks.size(); ++i) {
    EXPECT_EQ(checks[i].checkNumber, static_cast<int64_t>(i + 1));
    EXPECT_EQ(checks[i].issueDate, dates[i]) << i;
    EXPECT_EQ(checks[i].shownPayee, shown[i]) << i;
    // The leading blank of " 55" is dropped from the account.
    EXPECT_EQ(checks[i].bankAccount, i == 3 ? "55" : "123456789") << i;
    EXPECT_EQ(checks[i].bankNumber, i == 4 ? "B2" : "BNK") << i;
  }
  // payee drops the blanks, including a tab, at its ends; shownPayee keeps them.
  EXPECT_EQ(checks[2].payee, "LEADING");
  EXPECT_EQ(checks[3].payee, "TAB");
  EXPECT_EQ(checks[5].payee, "FIFTEEN LETTERS\xE9S") << "converted from the OEM code page";
  EXPECT_EQ(checks[6].payee, "\xE9T+") << "converted, with a control character at its end";
  EXPECT_EQ(checks[2].statusCode, "02");
}

TEST_F(ExportTest, ARegisterNeverOpenedTouchesNothingInThePickupFolder) {
  try {
    Export();
    FAIL();
  } catch (const Error& e) {
    // The closed register is reported by its own message, and the pickup folder keeps its earlier
    // files.
    EXPECT_EQ(std::string(e.what()), "Cannot perform this operation on a closed dataset");
  }
  EXPECT_TRUE(fs::exists(JoinPath(pickup, "old.txt")));
  EXPECT_EQ(platform::CurrentFolder(), fs::canonical(w.folder.Path()).string());
}

TEST_F(ExportTest, AnUnfinishedExtractionIsRefused) {
  OpenRegister();
  // A register marked incomplete is refused before the pickup folder or the archive is touched.
  w.checkRegister->MarkIncomplete(true);
  EXPECT_THROW(Export(), Error);
  EXPECT_TRUE(fs::exists(JoinPath(pickup, "old.txt")));
  EXPECT_FALSE(fs::exists(Archive("20050315_123456789.txt")));
}

TEST_F(ExportTest, APickupFileThatCannotBeDeletedStopsTheExportNamingIt) {
  OpenRegister();
  const std::string stuck = JoinPath(pickup, "old.txt");
  // The earlier file cannot be deleted, so the export stops with a FileError naming it. The new
  // file never appears under its final name, while the archive copy is already complete.
  testing::MakeReadOnly(stuck);
  try {
    Export();
    FAIL();
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(stuck), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(JoinPath(pickup, "20050315_123456789.txt")));
  EXPECT_EQ(ReadBytes(Archive("20050315_123456789.txt")), kWorkedExampleBytes);
  EXPECT_EQ(platform::CurrentFolder(), fs::canonical(w.folder.Path()).string());
}

TEST_F(ExportTest, AMissingPickupFolderIsCreated) {
  OpenRegister();
  // Removing the whole tree above the pickup folder shows the export creates every missing level.
  fs::remove_all(w.Path("home/VOLARINC"));
  EXPECT_EQ(ReadBytes(Export()), kWorkedExampleBytes);
}

// What the bank's uploader and the archive may see at any instant: the earlier pickup files as
// they were, or the new file complete; never a partial file under a final name.
class ExportFaults : public ExportTest {
 protected:
  const std::string kName = "20050315_123456789.txt";

  // Each run starts from an empty pickup folder with two older files and an earlier file of the
  // final name. The archive tree is removed so each run writes it anew.
  void Reset() {
    for (const auto& entry : fs::directory_iterator(pickup)) fs::remove(entry.path());
    w.folder.Write("home/VOLARINC/POSPAY/old.txt", "yesterday");
    w.folder.Write("home/VOLARINC/POSPAY/OLDER.TXT", "before");
    w.folder.Write("home/VOLARINC/POSPAY/" + kName, "an earlier run");
    fs::remove_all(w.Path("POSPAY"));
  }

  // Files ending in .part are the temporary names; they may remain only after a cut-off run. Any
  // other name must hold its seeded bytes, and earlier.at fails the test on a name it does not
  // list.
  void ExpectNoPartialFile(const std::string& when, bool temporaryFilesAllowed) {
    const std::map<std::string, std::string> earlier = {
        {"old.txt", "yesterday"}, {"OLDER.TXT", "before"}, {kName, "an earlier run"}};
    for (const auto& entry : fs::directory_iterator(pickup)) {
      const std::string name = entry.path().filename().string();
      const std::string bytes = ReadBytes(entry.path().string());
      if (name.ends_with(".part")) {
        EXPECT_TRUE(temporaryFilesAllowed) << when << ": " << name << " left behind";
      } else if (name == kName) {
        EXPECT_TRUE(bytes == kWorkedExampleBytes || bytes == "an earlier run") << when;
      } else {
        EXPECT_EQ(bytes, earlier.at(name)) << when;
      }
    }
    // The file of the same name is the earlier one or the new one, never missing; the older
    // files go only once the new one is complete (in place, or under its temporary name when
    // the run was cut off before the rename).
    ASSERT_TRUE(fs::exists(pickup + "/" + kName)) << when;
    if (!fs::exists(pickup + "/old.txt") && temporaryFilesAllowed &&
        ReadBytes(pickup + "/" + kName) != kWorkedExampleBytes) {
      EXPECT_EQ(ReadBytes(PendingFile::TemporaryPathFor(pickup + "/" + kName)), kWorkedExampleBytes)
          << when << ": older files removed before the new one was complete";
    }
    // An archive copy, if one exists, must already be complete.
    const std::string archive = Archive(kName);
    if (fs::exists(archive)) {
      EXPECT_EQ(ReadBytes(archive), kWorkedExampleBytes) << when;
    }
  }

  // After a cut-off, a new run must still give the complete file and leave only that one file in
  // the pickup folder, stale temporary and older files included.
  void ExpectRerunRight(const std::string& when) {
    EXPECT_EQ(ReadBytes(Export()), kWorkedExampleBytes) << when;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pickup)) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{kName}) << when;
  }
};

TEST_F(ExportFaults, EveryWritePointFailedOrCutOffLeavesNoPartialFileAndAClearMessage) {
  OpenRegister();
  Reset();
  // A first run records each file operation of a full export; at least 10 are expected.
  const std::vector<faults::Seen> points = WritePoints([&] { Export(); });
  ASSERT_GE(points.size(), 10u);
  // The suite tables present are saved to prove no failed or cut-off run changes them.
  std::map<std::string, std::string> suiteTables;
  for (const char* table : {"zordis.dbf", "rpsdis.dbf", "ZORACC.DBF"}) {
    if (fs::exists(w.Path(table))) suiteTables[table] = ReadBytes(w.Path(table));
  }

  for (int n = 1; n <= static_cast<int>(points.size()); ++n) {
    const std::string where = "point " + std::to_string(n) + " (" +
                              faults::OperationName(points[n - 1].operation) + " " +
                              points[n - 1].path + ")";
    for (const faults::Fault fault : kFailures) {
      Reset();
      // Fails the export at operation n with this kind of fault; the message must name the cause,
      // except for a folder creation, which the export passes over.
      const auto message = FailAt(n, fault, [&] { Export(); });
      // A failed folder creation is passed over; the export then succeeds or fails later.
      if (points[n - 1].operation != faults::Operation::kMakeFolder) {
        ASSERT_TRUE(message) << where;
        EXPECT_NE(message->find(CauseText(fault)), std::string::npos) << *message;
      }
      ExpectNoPartialFile(where, /*temporaryFilesAllowed=*/false);
      EXPECT_EQ(platform::CurrentFolder(), fs::canonical(w.folder.Path()).string());
    }
    // Cutting off the run in a child process is done only where kCutOffInChild is set.
    if (!kCutOffInChild) continue;
    Reset();
    // The run is stopped after operation n, so what it leaves may include a temporary file.
    EXPECT_TRUE(StoppedInChildAfter(n, [&] { Export(); })) << where;
    ExpectNoPartialFile(where + " then stopped", /*temporaryFilesAllowed=*/true);
    ExpectRerunRight(where + " then stopped");
  }
  for (const auto& [table, bytes] : suiteTables) EXPECT_EQ(ReadBytes(w.Path(table)), bytes);
}

TEST_F(ExportFaults, APickupFolderFullNamesTheFileAndCauseAndKeepsTheEarlierFiles) {
  OpenRegister();
  Reset();
  const std::vector<faults::Seen> points = WritePoints([&] { Export(); });
  int firstPickupWrite = 0;
  // Takes the 1-based number of the first write into the pickup folder; the loop ends once it is
  // found.
  for (size_t i = 0; i < points.size() && !firstPickupWrite; ++i) {
    if (points[i].operation == faults::Operation::kWrite && points[i].path.starts_with(pickup)) {
      firstPickupWrite = static_cast<int>(i) + 1;
    }
  }
  ASSERT_GT(firstPickupWrite, 0);
  Reset();
  // A short write there must give a message naming the .part file and its cause, leave the earlier
  // pickup files as they were, and keep the archive copy written before it.
  const auto message = FailAt(firstPickupWrite, faults::Fault::kShortWrite, [&] { Export(); });
  EXPECT_EQ(message.value_or(""), "Stream write error: Cannot write file " +
                                      JoinPath(pickup, kName) + ".part: No space left on device");
  EXPECT_EQ(ReadBytes(pickup + "/old.txt"), "yesterday");
  EXPECT_EQ(ReadBytes(pickup + "/" + kName), "an earlier run");
  EXPECT_EQ(ReadBytes(Archive(kName)), kWorkedExampleBytes);
}

class EmptyRegisterExport : public ExportTest {
 protected:
  EmptyRegisterExport() : ExportTest(fixtures::DataFolderRows{}) {}
};

TEST_F(EmptyRegisterExport, GivesTheTrailerAloneAndNoAccountInTheName) {
  OpenRegister();
  const std::string path = Export();
  // With no checks, the name has nothing after the underscore and the file holds only the trailer,
  // 0 checks and 0.00.
  EXPECT_EQ(path, JoinPath(pickup, "20050315_.txt"));
  EXPECT_EQ(ReadBytes(path), "0,0.00\r\n");
}

// Payees the code page changes or that carry blanks around them, a blank status, and enough
// checks that the file goes out in several pieces.
fixtures::DataFolderRows VariedRegister() {
  fixtures::DataFolderRows rows;
  rows.checkRegister = {WorkedExampleCheck(1, 10, "00", "CAF\x82 R\x94SSLI"),
                        WorkedExampleCheck(2, 20.5, "", "  LEADING"),
                        WorkedExampleCheck(3, 0.07, "02",
                                           "\x9A"
                                           "BERALL"),
                        WorkedExampleCheck(4, 1e8, "00", "")};
  // Generated checks 10000 to 18999 carry amounts 100 + i * 0.25. Every seventh one, i divisible
  // by 7 starting at 0, has status 02, making it negative and uncounted.
  for (int i = 0; i < 9000; ++i) {
    rows.checkRegister.push_back(WorkedExampleCheck(10000 + i, 100 + i * 0.25,
                                                    i % 7 == 0 ? "02" : "00",
                                                    ("PAYEE " + std::to_string(i)).c_str()));
  }
  return rows;
}

class VariedRegisterExport : public ExportTest {
 protected:
  VariedRegisterExport() : ExportTest(VariedRegister()) {}
};

TEST_F(VariedRegisterExport, EveryLineAsTheRegisterHoldsIt) {
  OpenRegister();
  std::string expected =
      "03/15/2005,1,\"CAF\xE9 R\xF6SSLI\",10.00\r\n"
      "03/15/2005,2,\"LEADING\",-20.5\r\n"
      "03/15/2005,3,\"\xDC"
      "BERALL\",-0.07\r\n"
      "03/15/2005,4,\"\",100000000.00\r\n";
  // Checks 1 and 4 have status 00; check 2 with a blank status and check 3 with 02 are negative
  // and uncounted. The total sums all four signed amounts.
  int issued = 2;
  double total = 10 - 20.5 - 0.07 + 1e8;
  for (int i = 0; i < 9000; ++i) {
    const bool voided = i % 7 == 0;
    // Quarters give the cents. For example, i = 0 gives 100.00, negative since 0 % 7 is 0; i = 2
    // gives 100.50, which becomes 100.5; i = 3 gives 100.75.
    const int quarters = (i % 4) * 25;
    std::string amount = std::to_string(100 + i / 4) + "." + std::to_string(quarters);
    if (quarters == 0) amount += "0";
    if (quarters == 50) amount.pop_back();  // the general form drops the trailing zero
    expected += "03/15/2005," + std::to_string(10000 + i) + ",\"PAYEE " + std::to_string(i) +
                "\"," + (voided ? "-" : "") + amount + "\r\n";
    issued += voided ? 0 : 1;
    total += voided ? -(100 + i * 0.25) : 100 + i * 0.25;
  }
  char trailer[64];
  // The trailer writes the signed total with two decimals.
  std::snprintf(trailer, sizeof trailer, "%d,%.2f\r\n", issued, total);
  expected += trailer;
  EXPECT_EQ(ReadBytes(Export()), expected);
}

// Check numbers and amounts as another program may have stored them, beside the usual ones;
// deleted checks between them.
fixtures::DataFolderRows StoredTextsRegister() {
  struct Stored {
    const char* number;
    const char* amount;
    const char* status;
  } stored[] = {
      {"1001", "1250.50", "00"},
      {"0000000012", "   12.50", "00"},
      {"000", "0.00", "02"},
      {"-5", "-0.00", "00"},
      {"12.5", "0.075", "03"},
      {"12.4", "+4.5", "00"},
      {"", "", "00"},
      {"+7", "1,250.00", "00"},
      {"12a", "12.5   ", "00"},
      {"9999999999", "999999999.99", "00"},
      {" 1 2", "-.5", "02"},
      {"42", "  -3.10", "00"},
  };
  fixtures::DataFolderRows rows;
  // Each stored check is followed by a deleted check, so 24 rows are written and the reader must
  // give back only the 12 undeleted ones.
  for (const Stored& s : stored) {
    // Number and amount are given as zero here and then replaced by the raw stored texts.
    fixtures::CheckRecordRow row = WorkedExampleCheck(0, 0, s.status, "PAYEE");
    row.checkNoText = s.number;
    row.amountText = s.amount;
    rows.checkRegister.push_back(row);
    fixtures::CheckRecordRow gone = WorkedExampleCheck(666, 6.66, "00", "DELETED");
    gone.deleted = true;
    rows.checkRegister.push_back(gone);
  }
  return rows;
}

class StoredTextsExport : public ExportTest {
 protected:
  StoredTextsExport() : ExportTest(StoredTextsRegister()) {}
};

// Each line as the register's reader reads the check, written from the record's fields or, for
// a caller told of each check, from the check; the checks told are those the reader gives.
TEST_F(StoredTextsExport, EachLineAsTheReaderReadsTheCheck) {
  OpenRegister();
  const std::vector<PositivePayCheck> read = ReadRegisterChecks(*w.checkRegister);
  ASSERT_EQ(read.size(), 12u);
  // The text builder fed with the reader's checks must give the same bytes as the export.
  // Examples: "0000000012" reads as 12, "12.5" as 13, "12a" as 12, " 1 2" as 1, an empty number as
  // 0, and "1,250.00" as 1.00. The trailer counts the nine status-00 checks.
  PositivePayText text("03/15/2005");
  for (const PositivePayCheck& check : read) text.Add(check);
  const std::string fromReader = text.TakeLines() + text.Trailer();
  const std::string expected =
      "03/15/2005,1001,\"PAYEE\",1250.5\r\n"
      "03/15/2005,12,\"PAYEE\",12.5\r\n"
      "03/15/2005,0,\"PAYEE\",-0.00\r\n"
      "03/15/2005,-5,\"PAYEE\",0.00\r\n"
      "03/15/2005,13,\"PAYEE\",-0.07\r\n"
      "03/15/2005,12,\"PAYEE\",4.5\r\n"
      "03/15/2005,0,\"PAYEE\",0.00\r\n"
      "03/15/2005,7,\"PAYEE\",1.00\r\n"
      "03/15/2005,12,\"PAYEE\",12.5\r\n"
      "03/15/2005,9999999999,\"PAYEE\",999999999.99\r\n"
      "03/15/2005,1,\"PAYEE\",--0.5\r\n"
      "03/15/2005,42,\"PAYEE\",-3.1\r\n"
      "9,1000001278.32\r\n";
  EXPECT_EQ(fromReader, expected);
  EXPECT_EQ(ReadBytes(Export()), expected);

  std::vector<PositivePayCheck> told;
  ExportRequest request{kMarch15, w.folder.Path(), pickup, {}};
  // The request's fourth member is left empty and onCheckWritten is set afterwards. It is called
  // once per written check, in the reader's order.
  request.onCheckWritten = [&](const PositivePayCheck& check) { told.push_back(check); };
  EXPECT_EQ(ReadBytes(CreatePositivePayFile(*w.checkRegister, request)), expected);
  ASSERT_EQ(told.size(), read.size());
  for (size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].checkNumber, read[i].checkNumber) << i;
    EXPECT_EQ(told[i].amount, read[i].amount) << i;
    EXPECT_EQ(told[i].statusCode, read[i].statusCode) << i;
    EXPECT_EQ(told[i].payee, read[i].payee) << i;
    EXPECT_EQ(told[i].bankAccount, read[i].bankAccount) << i;
  }
}

// A bank account with a layout of its bank gets its file in that layout, under that name.
TEST_F(ExportTest, ABankAccountsLayoutShapesTheFile) {
  LayoutSettings settings;
  // Built-in layout 1 is copied and renamed, so the saved layout is separate from the built-in
  // one.
  BankLayout csv = BuiltInLayouts()[1];
  csv.name = "Bank CSV";
  // The pattern gives PP20050315_BNK.csv: {date} as year, month and day, and {bankno} as the bank
  // code.
  csv.fileNamePattern = "PP{date}_{bankno}.csv";
  const auto field = [](FieldKind kind, const char* text = "") {
    LayoutField made;
    made.kind = kind;
    made.text = text;
    return made;
  };
  csv.trailer = {field(FieldKind::Constant, "T"), field(FieldKind::Count), field(FieldKind::Total)};
  csv.header = {field(FieldKind::Constant, "H"), field(FieldKind::Count)};
  settings.layouts.push_back(csv);
  // Layouts are chosen per bank account; the worked example's account 123456789 gets this one.
  settings.accountLayouts["123456789"] = csv.name;
  WriteLayoutSettings(w.folder.Path(), settings);
  // An earlier file of this layout's own pattern, with another date, must be removed like the .txt
  // files.
  w.folder.Write("home/VOLARINC/POSPAY/PP20050314_BNK.csv", "yesterday's");

  OpenRegister();
  const std::string path = Export();
  EXPECT_EQ(path, JoinPath(pickup, "PP20050315_BNK.csv"));
  // Header and trailer count the 2 issued checks. The total 1250.50 + 300.00 - 75.25 = 1475.25 is
  // a signed sum, while the V line shows 1003's amount unsigned.
  const std::string expected =
      "H,2\r\n"
      "I,123456789,1001,031505,1250.50,ACME SUPPLY CO\r\n"
      "I,123456789,1002,031505,300.00,NORTH GARAGE\r\n"
      "V,123456789,1003,031505,75.25,CITY WATER DEPT\r\n"
      "T,2,1475.25\r\n";
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(ReadBytes(Archive("PP20050315_BNK.csv")), expected);
  EXPECT_FALSE(fs::exists(JoinPath(pickup, "PP20050314_BNK.csv"))) << "the older file of its kind";
  EXPECT_FALSE(fs::exists(JoinPath(pickup, "old.txt")));

  // Another account of the same folder keeps the standard file.
  settings.accountLayouts.clear();
  // With only account 999 mapped, the worked example account falls back to the standard file.
  settings.accountLayouts["999"] = csv.name;
  WriteLayoutSettings(w.folder.Path(), settings);
  EXPECT_EQ(ReadBytes(Export()), kWorkedExampleBytes);
}

// A check that does not fit the layout, or a layout file that cannot be read, stops the export
// before anything reaches the pickup folder.
TEST_F(ExportTest, ALayoutThatCannotWriteTheFileStopsTheExport) {
  LayoutSettings settings;
  BankLayout narrow = BuiltInLayouts()[3];
  narrow.name = "Narrow";
  // Check numbers get 3 positions, and the next field is moved so the fields still fit together.
  narrow.detail[2].length = 3;  // check numbers of three digits
  narrow.detail[3].start = 17;
  narrow.detail[3].length = 8;
  narrow.detail[2].start = 14;
  settings.layouts.push_back(narrow);
  settings.accountLayouts["123456789"] = narrow.name;
  // LayoutProblem finds nothing wrong in the layout itself, so the refusal comes from the check
  // data: 1001 has four digits.
  ASSERT_EQ(LayoutProblem(narrow), "");
  WriteLayoutSettings(w.folder.Path(), settings);
  OpenRegister();
  try {
    Export();
    ADD_FAILURE() << "a check number too wide was cut";
  } catch (const LayoutRefusal& refusal) {
    EXPECT_STREQ(refusal.what(),
                 "Check 1001: the CheckNumber 1001 does not fit the 3 positions of its field");
  }
  // The refusal comes before the pickup folder is touched.
  EXPECT_TRUE(fs::exists(JoinPath(pickup, "old.txt")));

  // Overwrites the settings saved above with a layout file that cannot be read, which must also be
  // refused before the pickup folder changes.
  w.folder.Write(kLayoutFileName, "[Layout]\nName=A\nDetail=Amont\n");
  EXPECT_THROW(Export(), LayoutRefusal);
  EXPECT_TRUE(fs::exists(JoinPath(pickup, "old.txt")));
}

}  // namespace
}  // namespace volarin::testing

// A table and its index when a write fails at flush or close: nothing written is lost unseen, the
// failure is reported with its file and cause, and a later flush writes what was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "dbf/mdx/tableindex.h"
#include "support/fault_sweep.h"
#include "support/temp_folder.h"

namespace volarin::dbf {
namespace {

using testing::FailAt;
using testing::TempFolder;
namespace faults = platform::faults;

constexpr int kRecords = 400;  // enough keys for several index blocks

// Exclusive, as the program holds its register: appends and index blocks wait in memory for the
// flush.
std::unique_ptr<Table> TableWithRecords(Context& context, const std::string& path) {
  context.Configure().exclusive = true;
  auto table = Table::Create(context, path, {{"CHECKNO", 'N', 10, 0}, {"PAYEE", 'C', 30, 0}});
  CreateProductionIndex(*table, {{"CHECKNO", "CHECKNO", "", false, false},
                                 {"PAYEE", "UPPER(PAYEE)", "", false, false}});
  table->Flush();
  for (int i = 0; i < kRecords; ++i) {
    table->StartAppend();
    table->AssignNumber(0, (i * 7919) % 100000);
    table->AssignBytes(1, "PAYEE " + std::to_string(i));
    table->Append();
  }
  return table;
}

// Opens the table again and checks it holds every record and an index that agrees.
void ExpectComplete(const std::string& path, const std::string& when) {
  Context context;
  auto table = Table::Open(context, path);
  OpenIndex(*table, ProductionIndexPath(path));
  EXPECT_EQ(table->RecordCount(), static_cast<uint32_t>(kRecords)) << when;
  EXPECT_EQ(CheckIndex(*table), "") << when;
}

// Opens a table emptied by a zap and checks that its index opens, is sound and agrees.
void ExpectZappedIndexSound(const std::string& path, const std::string& when) {
  Context context;
  auto table = Table::Open(context, path);
  ASSERT_NO_THROW(OpenIndex(*table, ProductionIndexPath(path))) << when;
  EXPECT_EQ(table->RecordCount(), 0u) << when;
  EXPECT_EQ(CheckIndex(*table), "") << when;
  ASSERT_TRUE(SelectTag(*table, "PAYEE"));
  EXPECT_FALSE(table->Top()) << when;
}

TEST(TableFaults, AFailedFlushIsReportedAndWhatItLeftIsWrittenAtClose) {
  for (int n = 1;; ++n) {
    TempFolder dir;
    const std::string path = dir / "checks.dbf";
    Context context;
    auto table = TableWithRecords(context, path);
    const auto message = FailAt(n, faults::Fault::kDiskFull, [&] { table->Flush(); });
    if (!message) break;  // n is past the flush's last write point
    const std::string when = "write point " + std::to_string(n);
    EXPECT_NE(message->find("No space left on device"), std::string::npos) << when;
    EXPECT_NE(message->find(dir.Path()), std::string::npos) << *message;
    context.ClearError();
    ASSERT_NO_THROW(table->Close()) << when;
    ExpectComplete(path, when);
    ASSERT_LT(n, 200) << "the flush never stopped failing";
  }
}

TEST(TableFaults, AFailedWriteAtCloseIsReportedNotSwallowed) {
  for (int n = 1;; ++n) {
    TempFolder dir;
    Context context;
    auto table = TableWithRecords(context, dir / "checks.dbf");
    const auto message = FailAt(n, faults::Fault::kIoError, [&] { table->Close(); });
    if (!message) break;
    EXPECT_NE(message->find("Input/output error"), std::string::npos) << *message;
    EXPECT_FALSE(table->IsOpen());
    ASSERT_LT(n, 200);
  }
}

// Whatever change of the file fails (a record written, the file cut by a zap, the sync), the
// caller gets the table's write error, and the context keeps its code.
TEST(TableFaults, EveryFailedFileChangeIsTheTablesWriteErrorAndStaysInTheContext) {
  struct Case {
    const char* name;
    faults::Operation operation;
    std::function<void(Table&)> work;
  };
  const std::vector<Case> cases = {
      {"write", faults::Operation::kWrite,
       [](Table& t) {
         t.Go(2);
         t.AssignNumber(0, 77);
         t.Write();
       }},
      {"zap", faults::Operation::kTruncate, [](Table& t) { t.Zap(1, 1); }},
      {"sync", faults::Operation::kSync, [](Table& t) { t.Sync(); }},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const std::string path = dir / "checks.dbf";
    Context context;
    context.Configure().exclusive = true;
    auto table = Table::Create(context, path, {{"CHECKNO", 'N', 10, 0}});
    for (int i = 0; i < 3; ++i) table->AppendBlank();
    table->Flush();
    // The first point of the wanted kind, found on a copy of the table.
    const std::string copy = dir / "copy.dbf";
    table->Close();
    testing::WriteBytes(copy, testing::ReadBytes(path));
    int point = 0;
    {
      Context counting;
      counting.Configure().exclusive = true;
      auto other = Table::Open(counting, copy);
      const auto seen = testing::WritePoints([&] { c.work(*other); });
      for (size_t i = 0; i < seen.size() && point == 0; ++i) {
        if (seen[i].operation == c.operation) point = static_cast<int>(i) + 1;
      }
    }
    ASSERT_NE(point, 0) << c.name;
    table = Table::Open(context, path);
    faults::ArmedScope armed;
    faults::InjectAt(point, faults::Fault::kIoError);
    try {
      c.work(*table);
      ADD_FAILURE() << c.name << ": the failure was not reported";
    } catch (const Error& e) {
      EXPECT_EQ(e.Code(), kErrorWrite) << c.name;
      EXPECT_EQ(context.ErrorCode(), kErrorWrite) << c.name;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.name << ": reported as another error: " << e.what();
    }
  }
}

// The files a piece of work synced, in order.
std::vector<std::string> SyncedFiles(const std::function<void()>& work) {
  std::vector<std::string> synced;
  for (const faults::Seen& point : testing::WritePoints(work)) {
    if (point.operation == faults::Operation::kSync) synced.push_back(point.path);
  }
  return synced;
}

// A sync makes durable whatever this open changed since its last sync, index first, and skips a
// file it has not changed since; a first sync after opening always syncs.
TEST(TableSync, EveryFileChangedSinceTheLastSyncIsSyncedAndOnlyThose) {
  TempFolder dir;
  const std::string path = dir / "checks.dbf";
  const std::string index = ProductionIndexPath(path);
  {
    Context context;
    auto table = TableWithRecords(context, path);
    EXPECT_EQ(SyncedFiles([&] { table->Sync(); }), (std::vector<std::string>{index, path}));
    EXPECT_EQ(SyncedFiles([&] { table->Sync(); }), std::vector<std::string>{});
    // A record whose key changes: both files.
    table->Go(3);
    table->AssignNumber(0, 99999);
    EXPECT_EQ(SyncedFiles([&] {
                ASSERT_EQ(table->Write(), WriteResult::kOk);
                table->Sync();
              }),
              (std::vector<std::string>{index, path}));
    // A change that leaves every key as it was: the table only.
    table->Go(4);
    table->AssignBytes(1, "PAYEE 3");  // the same key as before
    EXPECT_EQ(SyncedFiles([&] {
                table->Write();
                table->Sync();
              }),
              std::vector<std::string>{path});
    // The unfinished mark alone: the table's own file, nothing flushed before it.
    EXPECT_EQ(SyncedFiles([&] {
                table->SetIncompleteTransaction(true);
                table->SyncOwnFile();
                table->SyncOwnFile();
              }),
              std::vector<std::string>{path});
  }
  Context context;
  auto reopened = Table::Open(context, path);
  OpenIndex(*reopened, index);
  EXPECT_EQ(SyncedFiles([&] { reopened->Sync(); }), (std::vector<std::string>{index, path}));
}

constexpr uint64_t kEmptyIndexBytes = 2048 + 2 * 2 * 1024;  // the header, each tag's two blocks

// A table of kRecords with its index on the disk, emptied by a zap as the extraction empties
// the register: the index is written afresh in one write, then cut to its new size.
struct ZappedTable {
  TempFolder dir;
  std::string path = dir / "checks.dbf";
  Context context;
  std::unique_ptr<Table> table;
  ZappedTable() {
    table = TableWithRecords(context, path);
    table->Flush();
  }
  void Zap() { table->Zap(1, table->RecordCount()); }
};

// The index a zap of every record leaves is, byte for byte, the one a table created empty with
// the same tags gets, so a zap cuts off all that the old file held past its new blocks.
TEST(TableZap, EveryRecordZappedLeavesTheIndexAnEmptyTableWouldGet) {
  ZappedTable zapped;
  ASSERT_GT(std::filesystem::file_size(ProductionIndexPath(zapped.path)), 4 * kEmptyIndexBytes);
  zapped.Zap();
  EXPECT_EQ(zapped.table->RecordCount(), 0u);
  EXPECT_EQ(CheckIndex(*zapped.table), "");
  zapped.table->Close();

  TempFolder other;
  {
    Context context;
    context.Configure().exclusive = true;
    auto empty = Table::Create(context, other / "checks.dbf",
                               {{"CHECKNO", 'N', 10, 0}, {"PAYEE", 'C', 30, 0}});
    CreateProductionIndex(*empty, {{"CHECKNO", "CHECKNO", "", false, false},
                                   {"PAYEE", "UPPER(PAYEE)", "", false, false}});
  }
  const std::string fresh = testing::ReadBytes(ProductionIndexPath(other / "checks.dbf"));
  EXPECT_EQ(fresh.size(), kEmptyIndexBytes);
  EXPECT_TRUE(testing::ReadBytes(ProductionIndexPath(zapped.path)) == fresh);
  ExpectZappedIndexSound(zapped.path, "after the zap");
}

// A zap stopped right after the index's new blocks were written leaves the old tail past what
// the header counts, and one whose cut failed leaves it until the index is closed: either way
// the next open reads the new, empty index and finds it agrees with the emptied table.
TEST(TableZap, AZapStoppedBeforeTheOldTailIsCutLeavesASoundIndex) {
  int written = 0;
  int cut = 0;
  {
    ZappedTable counting;
    const std::string index = ProductionIndexPath(counting.path);
    const std::vector<faults::Seen> points = testing::WritePoints([&] { counting.Zap(); });
    for (size_t i = 0; i < points.size(); ++i) {
      // The engine names the index as it finds it on the disk: on Windows a name may differ
      // from ours in case only.
      if (!std::filesystem::equivalent(points[i].path, index)) continue;
      if (written == 0 && points[i].operation == faults::Operation::kWrite) {
        written = static_cast<int>(i) + 1;
      }
      if (points[i].operation == faults::Operation::kTruncate) cut = static_cast<int>(i) + 1;
    }
  }
  ASSERT_NE(written, 0);
  ASSERT_GT(cut, written) << "the old tail is cut after the new blocks are written";
  EXPECT_EQ(cut, written + 1) << "one write makes the new index";

  {
    ZappedTable failing;
    const auto message = FailAt(cut, faults::Fault::kIoError, [&] { failing.Zap(); });
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("Input/output error"), std::string::npos) << *message;
    failing.context.ClearError();
    try {
      failing.table->Close();
    } catch (const Error&) {
      // The close may report the failure again; what is on the disk is checked below.
    }
    ExpectZappedIndexSound(failing.path, "the cut failed");
  }
  if (testing::kCutOffInChild) {
    ZappedTable stopped;
    EXPECT_TRUE(testing::StoppedInChildAfter(written, [&] { stopped.Zap(); }));
    // This process still holds the table as it was before the zap, with nothing left to write.
    stopped.table->Close();
    EXPECT_GT(std::filesystem::file_size(ProductionIndexPath(stopped.path)), kEmptyIndexBytes);
    ExpectZappedIndexSound(stopped.path, "stopped before the cut");
  }
}

}  // namespace
}  // namespace volarin::dbf

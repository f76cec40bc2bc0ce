// Finding a table's file whatever the case of its name: the exact name, the usual spellings of
// the suite's names, and any other spelling through the folder's listing.
#include "storage/filecase.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/platform.h"
#include "common/text.h"
#include "support/temp_folder.h"

namespace volarin {
namespace {

TEST(FileCase, FindsTheFileWhateverTheCaseOfItsName) {
  testing::TempFolder folder;
  for (const char* name : {"zordis.dbf", "ZORACC.DBF", "Mixed.Mdx", "readme"}) {
    folder.Write(name, "x");
  }
  std::filesystem::create_directory(folder / "sub.dbf");
  // A file system that does not tell case apart finds every spelling as it is asked.
  const bool caseBlind = platform::FileExists(folder / "ZORDIS.DBF");
  const struct {
    const char* asked;
    const char* found;  // empty: none
  } cases[] = {
      {"zordis.dbf", "zordis.dbf"},  // the exact name wins
      {"zordis.DBF", "zordis.dbf"},  // the extension's case
      {"ZORDIS.DBF", "zordis.dbf"},  // the whole name's case
      {"zoracc.dbf", "ZORACC.DBF"}, {"Zoracc.Dbf", "ZORACC.DBF"},
      {"MIXED.MDX", "Mixed.Mdx"},                     // no usual spelling: the listing finds it
      {"README", "readme"},         {"SUB.DBF", ""},  // a folder is no file
      {"missing.dbf", ""},
  };
  for (const auto& c : cases) {
    const std::string found = FindFileIgnoringCase(folder / c.asked);
    if (*c.found == '\0') {
      EXPECT_EQ(found, "") << c.asked;
    } else if (caseBlind) {
      EXPECT_EQ(UpperAscii(found), UpperAscii(folder / c.found)) << c.asked;
    } else {
      EXPECT_EQ(found, folder / c.found) << c.asked;
    }
  }
  EXPECT_EQ(FindFileIgnoringCase(""), "");
}

}  // namespace
}  // namespace volarin

// The keys the program builds to seek in the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/text.h"
#include "dbf/codepage.h"
#include "storage/errors.h"
#include "storage/keys.h"

namespace volarin {
namespace {

TEST(Keys, RegisterEscrowAndAccountKeys) {
  const struct {
    const char* account;
    int64_t check;
    const char* registerKey;
    const char* escrowKey;
  } cases[] = {
      {"acc1", 1234, "ACC1                 1234", "ACC1           0000001234"},
      // Only the first 15 characters of a longer account take part.
      {"1234567890abcdefXYZ", 7, "1234567890ABCDE         7", "1234567890ABCDE0000000007"},
      {"", 9999999999, "               9999999999", "               9999999999"},
      {"Mixed Case 12", 2147483648, "MIXED CASE 12  2147483648", "MIXED CASE 12  2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegisterKey(c.account, c.check), c.registerKey) << c.account;
    EXPECT_EQ(EscrowCheckKey(c.account, c.check), c.escrowKey) << c.account;
    EXPECT_EQ(RegisterKey(c.account, c.check).size(), 25u);
    EXPECT_EQ(AccountKey(c.account), std::string(c.registerKey).substr(0, 15));
  }
}

// The in-place comparison must agree with the key builder on every kind of account text.
TEST(Keys, HasAccountKeyAgreesWithTheBuiltKey) {
  const std::string nonAscii = "caf\xe9 \x8e\xff";
  const std::string accounts[] = {"acc1",
                                  "ACC1",
                                  "Acc1   ",
                                  "",
                                  " acc1",
                                  "123456789012345",
                                  "123456789012345X",
                                  "abcdefghijklmnopqrstuvwxyz",
                                  nonAscii,
                                  "CAF\xc9 \x8e\xff",
                                  std::string("nul\0in", 6),
                                  "acc2",
                                  "ac"};
  for (const std::string& account : accounts) {
    for (const std::string& other : accounts) {
      const std::string key = AccountKey(other);
      EXPECT_EQ(HasAccountKey(account, key), AccountKey(account) == key)
          << "account '" << account << "' key '" << key << "'";
    }
  }
  // A key of another width is never an account key.
  EXPECT_FALSE(HasAccountKey("ACC1", "ACC1"));
  EXPECT_FALSE(HasAccountKey("ACC1", AccountKey("ACC1") + " "));
  // Non-ASCII bytes are compared as they are, never upper-cased.
  EXPECT_FALSE(HasAccountKey(nonAscii, AccountKey("CAF\xc9 \x8e\xff")));
  EXPECT_TRUE(HasAccountKey(nonAscii, AccountKey("CAF\xe9 \x8e\xff")));
}

// The full account test of a stored text: trimmed, read from the OEM code page or not.
bool StoredTextHasKey(const std::string& stored, const std::string& key, bool fromOem) {
  const std::string text = fromOem ? dbf::OemToWindows(stored) : stored;
  const std::string_view trimmed = TrimView(text);
  return !trimmed.empty() && HasAccountKey(trimmed, key);
}

// The quick test on stored bytes may only ever say "another account" where the full test says
// so, and must say it for the plain texts of other accounts that it exists for.
TEST(Keys, StoredAccountDiffersOnlyWhereTheFullTestRefuses) {
  const std::string key = AccountKey("ESC100");
  const struct {
    std::string stored;
    bool differs;  // what the quick test must answer
  } cases[] = {
      {"ESC200         ", true},
      {"ESC101", true},
      {"esc100         ", false},  // the same account in lower case
      {"ESC100", false},
      {" ESC200        ", false},  // a leading blank moves the text: not told from the bytes
      {"\tESC200", false},
      {"ESC1000        ", true},  // the seventh place holds '0' where the key has a blank
      {"ESC100\t", false},        // a trailing tab is trimmed: the same account
      {"ESC 100", true},          // the inner blank is passed over, the '1' after it decides
      {"ESC10 ", false},
      {"ESC\x99"
       "09",
       true},  // the byte from 0x80 up is passed over, the '9' decides
      {"\x99SC100", false},
      {"", false},
      {"               ", false},
      {"ESC100         XYZ", false},  // only the first 15 places count
      {"ESC100        XYZ", true},
      {std::string("ESC100\0", 7), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoredAccountDiffers(c.stored, key), c.differs) << "'" << c.stored << "'";
    if (c.differs) {
      EXPECT_FALSE(StoredTextHasKey(c.stored, key, true)) << c.stored;
      EXPECT_FALSE(StoredTextHasKey(c.stored, key, false)) << c.stored;
    }
  }
  // Random texts over the letters of the key and the bytes that make the test hard.
  const std::string alphabet = std::string("ESCesc1020 \t\x99\xe9\x8e") + '\0';
  std::mt19937_64 random(20261211);
  int differing = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string stored(random() % 19, ' ');
    for (char& c : stored) c = alphabet[random() % alphabet.size()];
    if (random() % 4 == 0) stored.replace(0, std::min<size_t>(6, stored.size()), "ESC100");
    if (!StoredAccountDiffers(stored, key)) continue;
    ++differing;
    ASSERT_FALSE(StoredTextHasKey(stored, key, true)) << "'" << stored << "'";
    ASSERT_FALSE(StoredTextHasKey(stored, key, false)) << "'" << stored << "'";
  }
  EXPECT_GT(differing, 50000);
}

TEST(Keys, CheckNumbersWithoutAKeyAreRefused) {
  EXPECT_THROW(RegisterKey("A", 10000000000), EStorageError);
  EXPECT_THROW(EscrowCheckKey("A", -5), EStorageError);
  EXPECT_THROW(RegisterKey("A", -1), EStorageError);
}

}  // namespace
}  // namespace volarin

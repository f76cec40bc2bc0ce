/*
 * Builds the fixed-width seek keys for the account map, the check register and the escrow checks,
 * and compares raw account text with a built key without building a second key. Every key starts
 * with AccountKey's upper-cased, padded account; the two check keys then append the check number
 * in tables::kCheckNumberWidth places, blank-filled for the register and zero-filled for escrow,
 * after CheckNumberText has refused a negative or too-long number.
 */
#include "storage/keys.h"

#include <algorithm>

#include "common/text.h"
#include "storage/errors.h"
#include "storage/tablefiles.h"

namespace volarin {

namespace {
std::string CheckNumberText(int64_t checkNumber) {
  const std::string text = Int64ToText(checkNumber);
  // A negative number, or one whose text is wider than the key's check-number place, throws
  // instead of yielding a key that would seek the wrong check.
  if (checkNumber < 0 || static_cast<int>(text.size()) > tables::kCheckNumberWidth) {
    throw EStorageError("Check number " + text + " cannot be part of a key: it must be a whole " +
                        "number of at most 10 digits.");
  }
  return text;
}
}  // namespace

std::string AccountKey(const std::string& account) {
  return PadRight(' ', UpperAscii(account), tables::kAccountKeyWidth);
}

bool HasAccountKey(std::string_view account, std::string_view key) {
  if (key.size() != static_cast<size_t>(tables::kAccountKeyWidth)) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    // Places past the account's end compare as blanks, and places past the key's width are never
    // looked at, as AccountKey pads or cuts; only ASCII a to z are folded.
    char c = i < account.size() ? account[i] : ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != key[i]) return false;
  }
  return true;
}

bool StoredAccountDiffers(std::string_view stored, std::string_view key) {
  // A text that is empty or starts with a blank would shift once trimmed, so its places cannot be
  // compared and it is not reported as different.
  if (stored.empty() || IsBlank(stored[0])) return false;
  const size_t n = std::min(stored.size(), key.size());
  // Bytes equal to the key's tell nothing (a key holds no lower-case letter); accounts of one
  // suite mostly share a prefix, so those are passed over before the byte rules apply.
  size_t i = 0;
  while (i < n && stored[i] == key[i]) ++i;
  for (; i < n; ++i) {
    char c = stored[i];
    // A high byte may read differently after OEM conversion and a blank may be trimmed away, so
    // neither can decide.
    if (static_cast<unsigned char>(c) >= 0x80 || IsBlank(c)) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != key[i]) return true;
  }
  return false;
}

std::string RegisterKey(const std::string& bankAccount, int64_t checkNumber) {
  return AccountKey(bankAccount) +
         PadLeft(' ', CheckNumberText(checkNumber), tables::kCheckNumberWidth);
}

std::string EscrowCheckKey(const std::string& suiteAccount, int64_t checkNumber) {
  return AccountKey(suiteAccount) +
         PadLeft('0', CheckNumberText(checkNumber), tables::kCheckNumberWidth);
}

}  // namespace volarin

#pragma once
// The Positive Pay file's text: one comma-separated line per check and a trailer with the count
// of issued checks and their net total. Every line ends with CR LF.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/date.h"
#include "common/money.h"
#include "storage/tablefiles.h"

namespace volarin {

// A check as the register holds it and as the file, the bank layouts, the report and the
// history take it.
struct PositivePayCheck {
  std::string bankAccount{};  // trimmed
  std::string bankNumber{};   // trimmed
  int64_t checkNumber = 0;
  Date issueDate{};  // the check's own date
  Money amount{};
  std::string statusCode{};  // trimmed; issued is written positive, every other code negative
  std::string payee{};       // trimmed; its control characters are written as blanks
  // The payee as the register shows it, when that differs from the trimmed name (blanks or
  // control characters at its ends); the report prints it as it stands.
  std::string shownPayee{};

  const std::string& PayeeAsShown() const { return shownPayee.empty() ? payee : shownPayee; }
  bool IsIssued() const { return statusCode == tables::kStatusIssued; }
};

// The amount as the bank file writes it: the general form, ".00" added to a whole number, and
// the fraction cut (not rounded) to two places: 1250.5 -> "1250.5", 300 -> "300.00",
// 12.345 -> "12.34".
inline std::string AmountText(Money amount) {
  return amount.FileText();
}
// The same of an amount held as a floating-point number, by its 15-digit decimal form.
inline std::string AmountText(double amount) {
  return Money::FromDouble(amount).FileText();
}

// A check's line as it is read from the register's current record: views into the record (or
// the reader's own text), valid until the register moves.
struct CheckLine {
  // The stored check number's digits without leading zeros when the field holds blanks and plain
  // digits, written as they stand; empty otherwise, and `checkNumber` is written.
  std::string_view checkNumberDigits{};
  int64_t checkNumber = 0;
  std::string_view storedAmount{};  // the amount field's stored text
  std::string_view statusCode{};    // trimmed
  std::string_view payee{};         // trimmed
};

// Builds the file's lines for one Positive Pay date.
class PositivePayText {
 public:
  explicit PositivePayText(std::string dateText) : dateText_(std::move(dateText)) {}

  // Appends the detail line of one check and counts it.
  void Add(const PositivePayCheck& check);
  // The same from views of the trimmed texts, so a long file builds no string per check.
  void Add(int64_t checkNumber, Money amount, std::string_view statusCode, std::string_view payee);
  // The same straight from the record's fields: the amount is read and written in one pass.
  void Add(const CheckLine& line);
  // The trailer line: issued count, ",", net total as "0.00", CR LF.
  std::string Trailer() const;
  // Detail lines so far, taken out (so a long file is written in pieces).
  std::string TakeLines();
  size_t PendingSize() const { return used_; }
  // The detail lines so far, to be written before ClearLines, which keeps their room for the
  // next ones.
  std::string_view Lines() const { return std::string_view(lines_.data(), used_); }
  void ClearLines() { used_ = 0; }
  // Room for the lines of about `checks` checks, so a long file is not moved as it grows.
  void ReserveFor(size_t checks);

  int64_t IssuedCount() const { return issuedCount_; }
  Money NetTotal() const { return total_; }

 private:
  // A date, a ten-digit check number, a payee of some 30 letters, an amount and the separators.
  static constexpr size_t kTypicalLineSize = 64;
  // Room for the longest line with this payee, at the end of the lines; returns where the check
  // number goes, after the date and its comma.
  char* StartLine(size_t payeeSize);
  // The payee between quotes, its comma and the amount's sign.
  static char* WritePayee(char* out, std::string_view payee, bool issued);
  // CR LF at `out`, and the lines cut to what was written.
  void EndLine(char* out);
  std::string dateText_;
  // The lines are the first used_ bytes; the room after them is made once and written over, so
  // a line costs no clearing of its room.
  std::string lines_;
  size_t used_ = 0;
  int64_t issuedCount_ = 0;
  Money total_;
};

// "<yyyymmdd>_<account>.txt"
std::string PositivePayFileName(const std::string& dateDigits, const std::string& account);

}  // namespace volarin

/*
 * Turns history records into stored table rows and reads them back from a table's current record.
 * RowBuilder writes each value straight into a row buffer at its field's offset, finding the field
 * either by name or by a position looked up earlier. StoredSubmission fills one blank record.
 * SentCheckRows keeps one table's blank record and field positions, so Append can lay many check
 * rows end to end in one string. AssignRow then copies a finished row onto the record being
 * appended, and the Read functions turn the current record's fields back into the structures.
 */
#include "history/historyrows.h"

#include <optional>

#include "common/text.h"
#include "history/historytables.h"
#include "storage/errors.h"
#include "storage/storedform.h"

namespace volarin::history {
namespace {

// Fields are named, or given by the position a caller looked up once for many rows. Each value
// is written into the row in its stored form, in place.
class RowBuilder {
 public:
  // Fills the blank row at `row`, a whole record's length.
  RowBuilder(const dbf::Table& table, char* row) : table_(table), row_(row) {}
  template <typename Field>
  RowBuilder& Text(Field field, const std::string& text) {
    const dbf::FieldInfo& f = Info(field);
    PlaceStoredText(At(f), f, text, true);
    return *this;
  }
  // Money writes its own fixed text into the field's width and decimals. When it does not fit, the
  // builder throws an error naming the value and the field. Only the row buffer has been touched
  // by then, so a row that fails is never half placed in the table by this builder.
  template <typename Field>
  RowBuilder& Amount(Field field, Money amount) {
    const dbf::FieldInfo& f = Info(field);
    if (!amount.WriteFieldText(At(f), f.width, f.decimals)) {
      throw EFieldError("Value " + amount.FixedText() + " does not fit field '" + f.name + "'");
    }
    return *this;
  }
  template <typename Field>
  RowBuilder& Integer(Field field, int64_t value) {
    const dbf::FieldInfo& f = Info(field);
    PlaceStoredInteger(At(f), f, value);
    return *this;
  }
  template <typename Field>
  RowBuilder& Day(Field field, Date date) {
    const dbf::FieldInfo& f = Info(field);
    PlaceStoredDate(At(f), f, date);
    return *this;
  }

 private:
  // A name costs a lookup on every call. The int overload below takes a position the caller
  // already found, as SentCheckRows does.
  const dbf::FieldInfo& Info(const char* name) const {
    return table_.Field(table_.FieldIndex(name));
  }
  const dbf::FieldInfo& Info(int field) const { return table_.Field(field); }
  // The buffer holds a whole record, so a field's offset within the record is also its offset
  // here.
  char* At(const dbf::FieldInfo& field) { return row_ + field.offset; }
  const dbf::Table& table_;
  char* row_;
};

std::string TextOf(const dbf::Table& table, const char* name) {
  const int field = table.FieldIndex(name);
  return ReadAsString(table.Field(field), table.StoredText(field), true);
}

Money AmountOf(const dbf::Table& table, const char* name) {
  return Money::FromStoredText(table.StoredText(table.FieldIndex(name)));
}

Date DateOf(const dbf::Table& table, const char* name) {
  const int field = table.FieldIndex(name);
  return ReadAsDate(table.Field(field), table.StoredText(field));
}

}  // namespace

// Every field is placed into a fresh blank record. The mode is stored as O for outstanding and as
// D for any other mode.
StoredRow StoredSubmission(const dbf::Table& table, const Submission& s) {
  using namespace submission;
  StoredRow row = table.Layout().BlankRecord();
  RowBuilder(table, row.data())
      .Integer(kId, s.id)
      .Day(kCreatedDate, s.createdDate)
      .Text(kCreatedTime, s.createdTime)
      .Text(kOsUser, s.osUser)
      .Text(kSuiteAccount, s.suiteAccount)
      .Text(kBankAccount, s.bankAccount)
      .Day(kPositivePayDate, s.positivePayDate)
      .Text(kMode, s.mode == SubmissionMode::kOutstanding ? "O" : "D")
      .Integer(kStartingCheck, s.startingCheckNumber)
      .Integer(kCheckCount, s.checkCount)
      .Amount(kNetTotal, s.netTotal)
      .Text(kArchiveFile, s.archiveFileName)
      .Text(kSha256, s.sha256);
  return row;
}

// Each field position is looked up once here, so every Append writes by position instead of by
// name.
SentCheckRows::SentCheckRows(const dbf::Table& table)
    : table_(table),
      blank_(table.Layout().BlankRecord()),
      submissionId_(table.FieldIndex(sent::kSubmissionId)),
      bankAccount_(table.FieldIndex(sent::kBankAccount)),
      checkNo_(table.FieldIndex(sent::kCheckNo)),
      checkDate_(table.FieldIndex(sent::kCheckDate)),
      amount_(table.FieldIndex(sent::kAmount)),
      status_(table.FieldIndex(sent::kStatus)),
      payee_(table.FieldIndex(sent::kPayee)) {}

void SentCheckRows::Append(std::string& rows, const SentCheck& c, int64_t submissionId) const {
  rows += blank_;
  // The blank is appended first, which grows rows by exactly one row length. The builder's pointer
  // is taken afterwards, so a reallocation of the string cannot leave it behind. With two 120-byte
  // rows already present, the size becomes 360 and the new row starts at 240.
  RowBuilder(table_, rows.data() + rows.size() - blank_.size())
      .Integer(submissionId_, submissionId)
      .Text(bankAccount_, c.bankAccount)
      .Integer(checkNo_, c.checkNumber)
      .Day(checkDate_, c.checkDate)
      .Amount(amount_, c.amount)
      .Text(status_, c.statusCode)
      .Text(payee_, c.payee);
}

void AssignRow(dbf::Table& table, std::string_view row) {
  table.AssignAllFieldsFrom(row);
}

int64_t ReadId(const dbf::Table& table, const char* name) {
  const int field = table.FieldIndex(name);
  return ReadAsInt64(table.Field(field), table.StoredText(field));
}

Submission ReadSubmission(const dbf::Table& table) {
  using namespace submission;
  Submission s;
  s.id = ReadId(table, kId);
  s.createdDate = DateOf(table, kCreatedDate);
  s.createdTime = TextOf(table, kCreatedTime);
  s.osUser = TextOf(table, kOsUser);
  s.suiteAccount = TextOf(table, kSuiteAccount);
  s.bankAccount = TextOf(table, kBankAccount);
  s.positivePayDate = DateOf(table, kPositivePayDate);
  // Only O reads back as outstanding. Any other stored text, including blank, reads as the date
  // mode.
  s.mode = TextOf(table, kMode) == "O" ? SubmissionMode::kOutstanding : SubmissionMode::kDate;
  s.startingCheckNumber = ReadId(table, kStartingCheck);
  s.checkCount = ReadId(table, kCheckCount);
  s.netTotal = AmountOf(table, kNetTotal);
  s.archiveFileName = TextOf(table, kArchiveFile);
  s.sha256 = TextOf(table, kSha256);
  return s;
}

SentCheck ReadSentCheck(const dbf::Table& table) {
  using namespace sent;
  SentCheck c;
  c.submissionId = ReadId(table, kSubmissionId);
  c.bankAccount = TextOf(table, kBankAccount);
  c.checkNumber = ReadId(table, kCheckNo);
  c.checkDate = DateOf(table, kCheckDate);
  c.amount = AmountOf(table, kAmount);
  c.statusCode = TextOf(table, kStatus);
  c.payee = TextOf(table, kPayee);
  return c;
}

}  // namespace volarin::history

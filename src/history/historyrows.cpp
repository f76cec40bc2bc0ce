#include "history/historyrows.h"

#include <optional>

#include "common/text.h"
#include "history/historytables.h"
#include "storage/errors.h"
#include "storage/storedform.h"

namespace volarin::history {
namespace {

// Fields are named, or given by the position a caller looked up once for many rows.
class RowBuilder {
 public:
  explicit RowBuilder(const dbf::Table& table)
      : table_(table), row_(table.Layout().BlankRecord()) {}
  template <typename Field>
  RowBuilder& Text(Field field, const std::string& text) {
    return Put(field, [&](const dbf::FieldInfo& f) { return StoredText(f, text, true); });
  }
  template <typename Field>
  RowBuilder& Amount(Field field, Money amount) {
    return Put(field, [&](const dbf::FieldInfo& f) {
      std::optional<std::string> stored = amount.FieldText(f.width, f.decimals);
      if (!stored) {
        throw EFieldError("Value " + amount.FixedText() + " does not fit field '" + f.name + "'");
      }
      return *stored;
    });
  }
  template <typename Field>
  RowBuilder& Integer(Field field, int64_t value) {
    return Put(field, [&](const dbf::FieldInfo& f) { return StoredInteger(f, value); });
  }
  template <typename Field>
  RowBuilder& Day(Field field, Date date) {
    return Put(field, [&](const dbf::FieldInfo& f) { return StoredDate(f, date); });
  }
  StoredRow Take() { return std::move(row_); }

 private:
  int Position(const char* name) const { return table_.FieldIndex(name); }
  int Position(int field) const { return field; }
  template <typename Field, typename Store>
  RowBuilder& Put(Field field, Store store) {
    const dbf::FieldInfo& info = table_.Field(Position(field));
    dbf::PlaceFieldBytes(row_.data() + info.offset, info, store(info));
    return *this;
  }
  const dbf::Table& table_;
  StoredRow row_;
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

StoredRow StoredSubmission(const dbf::Table& table, const Submission& s) {
  using namespace submission;
  return RowBuilder(table)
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
      .Text(kSha256, s.sha256)
      .Take();
}

SentCheckRows::SentCheckRows(const dbf::Table& table)
    : table_(table),
      submissionId_(table.FieldIndex(sent::kSubmissionId)),
      bankAccount_(table.FieldIndex(sent::kBankAccount)),
      checkNo_(table.FieldIndex(sent::kCheckNo)),
      checkDate_(table.FieldIndex(sent::kCheckDate)),
      amount_(table.FieldIndex(sent::kAmount)),
      status_(table.FieldIndex(sent::kStatus)),
      payee_(table.FieldIndex(sent::kPayee)) {}

StoredRow SentCheckRows::Of(const SentCheck& c, int64_t submissionId) const {
  return RowBuilder(table_)
      .Integer(submissionId_, submissionId)
      .Text(bankAccount_, c.bankAccount)
      .Integer(checkNo_, c.checkNumber)
      .Day(checkDate_, c.checkDate)
      .Amount(amount_, c.amount)
      .Text(status_, c.statusCode)
      .Text(payee_, c.payee)
      .Take();
}

void AssignRow(dbf::Table& table, const StoredRow& row) {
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

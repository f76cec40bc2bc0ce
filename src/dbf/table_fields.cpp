// The fields of the current record: read from their stored text, changed by encoding a value
// into it.
#include "dbf/table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "dbf/memofile.h"
#include "dbf/numbertext.h"
#include "dbf/tableheader.h"

namespace volarin::dbf {

namespace {

// Builds the field's description for error messages: a numeric field AMOUNT of width 10 with 2
// decimals gives "AMOUNT (N 10,2)", and a field with no decimals gives "AMOUNT (N 10)".
std::string FieldDescription(const FieldInfo& f) {
  std::string d = f.name + " (" + std::string(1, f.type) + " " + std::to_string(f.width);
  if (f.decimals > 0) d += "," + std::to_string(f.decimals);
  return d + ")";
}

}  // namespace

// The message counts fields from one, so index 0 is reported as "field number 1".
void Table::NoSuchField(int field) const {
  context_.Throw(FieldError(
      kErrorField, "Table " + path_ + " has no field number " + std::to_string(field + 1) + "."));
}

int Table::FieldIndex(std::string_view name) const {
  const int index = layout_.FindField(name);
  if (index < 0) {
    context_.Throw(FieldError(
        kErrorField, "Field '" + std::string(name) + "' not found in table " + path_ + "."));
  }
  return index;
}

// --- reading fields

double Table::AsDouble(int field) const {
  const FieldInfo& f = CheckedField(field);
  const std::string_view text = StoredText(field);
  // D gives its date's serial and L gives 1.0 or 0.0; every other type, C and M included, goes
  // through the number parser.
  switch (f.type) {
    case 'D':
      return ParseStoredDate(text).Serial();
    case 'L':
      return ParseStoredLogical(text) ? 1.0 : 0.0;
    default:
      return ParseStoredNumber(text);
  }
}

int64_t Table::AsInteger(int field) const {
  // std::round rounds halves away from zero (2.5 gives 3, -2.5 gives -3). The bounds of ±9.2e18
  // lie just inside the int64 range of about ±9.22e18, so the cast cannot overflow. A NaN fails
  // the first test and yields the minimum.
  const double value = std::round(AsDouble(field));
  if (!(value > -9.2e18)) return std::numeric_limits<int64_t>::min();
  if (!(value < 9.2e18)) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(value);
}

bool Table::AsLogical(int field) const {
  return ParseStoredLogical(StoredText(field));
}

Date Table::AsDate(int field) const {
  return ParseStoredDate(StoredText(field));
}

std::string Table::MemoText(int field) {
  RequireOpen("read a memo");
  const FieldInfo& f = CheckedField(field);
  if (f.type != 'M') {
    context_.Throw(
        FieldError(kErrorField, "Field " + f.name + " of " + path_ + " is not a memo field."));
  }
  // Block 0 means the field holds no memo, so an absent .DBT is only an error once a block is
  // actually referenced.
  const uint32_t block = MemoBlockOf(std::string(StoredText(field)), path_);
  if (block == 0) return {};
  if (!memo_)
    context_.Throw(Error(kErrorOpen, "Memo file " + MemoFile::PathFor(path_) + " of table " +
                                         path_ + " is missing."));
  return context_.Recording([&] { return memo_->Read(block); });
}

// --- changing fields

void Table::Delete() {
  // The deletion mark is byte 0 of the record. BeginChange first moves the record into record_ and
  // keeps its before image.
  BeginChange();
  record_[0] = '*';
}

void Table::Recall() {
  BeginChange();
  record_[0] = ' ';
}

void Table::AssignBytes(int field, std::string_view bytes) {
  const FieldInfo& f = CheckedField(field);
  BeginChange();
  PlaceFieldBytes(record_.data() + f.offset, f, bytes);
}

void Table::RequireOwnLayout(std::string_view record, size_t fieldMarks) {
  // The record must be exactly this table's record length. A marks vector shorter than the field
  // list is allowed.
  if (record.size() != record_.size() || fieldMarks > layout_.Fields().size()) {
    context_.Throw(
        FieldError(kErrorField, "A record of another layout cannot be copied into " + path_ + "."));
  }
}

void Table::AssignFieldsFrom(std::string_view record, const std::vector<bool>& fields) {
  RequireOwnLayout(record, fields.size());
  BeginChange();
  // Only marked positions are copied; fields past the end of the vector keep their bytes.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i]) continue;
    const FieldInfo& f = layout_.Fields()[i];
    std::memcpy(record_.data() + f.offset, record.data() + f.offset, static_cast<size_t>(f.width));
  }
}

void Table::AssignAllFieldsFrom(std::string_view record) {
  RequireOwnLayout(record, 0);
  BeginChange();
  // The copy starts at byte 1 so that this record's deletion mark in byte 0 is kept.
  std::memcpy(record_.data() + 1, record.data() + 1, record.size() - 1);
}

void Table::AssignNumber(int field, double value) {
  const FieldInfo& f = CheckedField(field);
  if (f.type != 'N' && f.type != 'F') {
    context_.Throw(
        FieldError(kErrorField, "Field " + f.name + " of " + path_ + " is not numeric."));
  }
  if (!std::isfinite(value)) {
    context_.Throw(
        FieldError(kErrorField, "Field " + FieldDescription(f) + " of " + path_ +
                                    " cannot hold a value that is not a finite number."));
  }
  // The width check comes before BeginChange, so a refused value leaves the record unchanged and
  // not marked as changed.
  const std::optional<std::string> text = FormatNumber(value, f.width, f.decimals);
  if (!text) {
    context_.Throw(FieldError(kErrorField, "Value " + RoundedDecimal(value, f.decimals) +
                                               " does not fit field " + FieldDescription(f) +
                                               " of " + path_ + "."));
  }
  BeginChange();
  std::memcpy(record_.data() + f.offset, text->data(), text->size());
}

void Table::AssignDate(int field, Date date) {
  const FieldInfo& f = CheckedField(field);
  if (f.type != 'D') {
    context_.Throw(
        FieldError(kErrorField, "Field " + f.name + " of " + path_ + " is not a date field."));
  }
  BeginChange();
  char* out = record_.data() + f.offset;
  if (date.IsNull()) {
    std::memset(out, ' ', 8);
    return;
  }
  int y, m, d;
  date.ToYmd(y, m, d);
  // The digits are written as CCYYMMDD, four for the year and two each for month and day, so year
  // 987 is stored as 0987.
  const int digits[8] = {y / 1000 % 10, y / 100 % 10, y / 10 % 10, y % 10,
                         m / 10,        m % 10,       d / 10,      d % 10};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>('0' + digits[i]);
}

void Table::AssignLogical(int field, bool value) {
  const FieldInfo& f = CheckedField(field);
  if (f.type != 'L') {
    context_.Throw(
        FieldError(kErrorField, "Field " + f.name + " of " + path_ + " is not a logical field."));
  }
  BeginChange();
  // A logical field takes its one byte at the field's offset.
  record_[static_cast<size_t>(f.offset)] = value ? 'T' : 'F';
}

void Table::AssignBlank(int field) {
  const FieldInfo& f = CheckedField(field);
  BeginChange();
  std::memset(record_.data() + f.offset, ' ', static_cast<size_t>(f.width));
}

void Table::DiscardChanges() {
  RequireOpen("discard changes");
  // While appending there is no stored record to return to, so discarding leaves a blank new
  // record and appending_ stays set.
  if (appending_) {
    Blank();
    return;
  }
  if (changed_) {
    // Assigning to record_ can move its buffer, so current_ is pointed at it again.
    record_ = original_;
    current_ = record_.data();
    changed_ = false;
  }
}

// A record that is only being read lives in the read-ahead block or a chunk. Changes go to a
// private copy so the cached bytes keep matching the file until Write stores them.
void Table::UseOwnBuffer() {
  if (current_ != record_.data()) {
    std::memcpy(record_.data(), current_, record_.size());
    current_ = record_.data();
  }
}

void Table::BeginChange() {
  RequireWritable("change a record");
  RequireRecord("change");
  // The before image is taken only at the first change of a loaded record. Later assigns keep it,
  // and Write passes it to the index maintainer; a new record has none.
  if (!changed_ && !appending_) original_.assign(current_, record_.size());
  UseOwnBuffer();
  changed_ = true;
}

void Table::Blank() {
  RequireWritable("blank a record");
  RequireRecord("blank");
  if (!changed_ && !appending_) original_.assign(current_, record_.size());
  // Every byte becomes a space, the deletion mark included, and this counts as a change even on an
  // existing record.
  record_.assign(static_cast<size_t>(RecordLength()), ' ');
  current_ = record_.data();
  changed_ = true;
}

}  // namespace volarin::dbf

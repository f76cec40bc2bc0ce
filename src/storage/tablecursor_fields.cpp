// TableCursor: field reads and assignments, calculated fields, the filter, views.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/bytewords.h"
#include "common/errors.h"
#include "common/text.h"
#include "dbf/codepage.h"
#include "storage/errors.h"
#include "storage/storedform.h"
#include "storage/tablecursor.h"

namespace volarin {

namespace {

// No byte from 0x80 up among the first `length` bytes of a stored field whose bytes after them
// are blanks (a text trimmed of its padding): eight bytes at a time, the last word taken from
// the field's end where the text's end leaves less than a word.
bool IsPlainAscii(std::string_view stored, size_t length) {
  // Every caller passes a `length` no larger than `stored.size()`, and the bytes past it are
  // blanks, which are below 0x80.
  constexpr uint64_t kHighBits = ByteWord(0x80);
  // A field shorter than eight bytes cannot supply a whole word, so it is checked byte by byte
  // over the text's length only.
  if (stored.size() < 8) {
    for (size_t i = 0; i < length; ++i) {
      if (static_cast<unsigned char>(stored[i]) >= 0x80) return false;
    }
    return true;
  }
  // ORing the words gathers every set bit, so a single test of the high bits at the end answers
  // for all the words read.
  uint64_t any = 0;
  size_t i = 0;
  // Only whole words that lie within the text are read here. For example, with length 13 one word
  // covers bytes 0 to 7 and `i` stops at 8.
  for (; i + 8 <= length; i += 8) any |= LoadWord(stored.data() + i);
  // The tail word is taken at min(i, size - 8). For a 16-byte field with length 13, this reads
  // bytes 8 to 15, and bytes 13 to 15 are blanks. For a 10-byte field with length 9, it reads
  // bytes 2 to 9, which overlaps bytes already checked. Neither case goes outside the field or
  // adds a high bit.
  if (i < length) any |= LoadWord(stored.data() + std::min(i, stored.size() - 8));
  return (any & kHighBits) == 0;
}

}  // namespace

// --- fields

int TableCursor::FieldPosition(std::string_view name) const {
  const int i = fieldNames_.Find(name);
  // FieldNotFound always throws, so the return below only ever sees a found index.
  if (i < 0) FieldNotFound(name);
  return i;
}

int TableCursor::CalculatedPosition(std::string_view name) const {
  // With no calculated values the name is not searched, and the result is -1 as for an unknown
  // name.
  return calculatedValues_.empty() ? -1 : calculatedNames_.Find(name);
}

void TableCursor::FieldNotFound(std::string_view name) const {
  throw EFieldError(FillIn("Field '%s' not found", {std::string(name)}));
}

void TableCursor::FieldNumberNotFound(int field) {
  throw EFieldError("Field number " + std::to_string(field) + " not found");
}

int TableCursor::FieldIndex(std::string_view name) const {
  // The table is fetched first with the operation's name and its result is dropped, so whatever
  // Table does with that name happens before the lookup.
  Table("FieldByName");
  return FieldPosition(name);
}

std::string TableCursor::FieldAsString(std::string_view name) {
  Table("FieldAsString");
  // A stored field wins over a calculated field of the same name; calculated names are tried only
  // when no stored field matches.
  const int i = fieldNames_.Find(name);
  if (i < 0) {
    const int c = CalculatedPosition(name);
    if (c < 0) FieldNotFound(name);
    return CalculatedValue(static_cast<size_t>(c));
  }
  return TextAt(i);
}

std::string TableCursor::TextAt(int i) {
  const dbf::FieldInfo& field = CheckedField(Table("FieldAsString"), i);
  // Only character fields take the shortcut; every other type, and non-ASCII text when
  // transliterating, goes through ConvertedTextAt.
  if (field.type == 'C') {
    // Plain ASCII text reads as stored, but for its trailing blanks.
    const std::string_view stored = StoredOf(field);
    const std::string_view text = WithoutTrailingSpaces(stored);
    if (!transliterate_ || IsPlainAscii(stored, text.size())) return std::string(text);
  }
  return ConvertedTextAt(i);
}

std::string TableCursor::ConvertedTextAt(int i) {
  dbf::Table& t = Table("FieldAsString");
  const dbf::FieldInfo& field = CheckedField(t, i);
  const std::string_view stored = StoredOf(field);
  // An empty stored form reads as an empty string for every field type.
  if (stored.empty()) return {};
  if (field.type == 'M') {
    // The record holds the memo's block number; the text is in the memo file.
    if (state_ != EditState::kBrowse) return {};
    std::string text = t.MemoText(i);
    if (transliterate_) {
      // Each byte of the memo text is mapped on its own, in place.
      for (char& c : text) c = dbf::OemToWindows(c);
    }
    return text;
  }
  // Every type other than memo is decoded from the record bytes, with the same transliteration
  // flag.
  return ReadAsString(field, stored, transliterate_);
}

// The result views either the stored bytes or `scratch`, so the caller must keep `scratch` alive
// as long as it uses the view.
std::string_view TableCursor::TextViewAt(int i, std::string& scratch) {
  const dbf::FieldInfo& field = CheckedField(Table("FieldAsString"), i);
  if (field.type == 'C') {
    // Plain ASCII text reads as stored: only bytes from 0x80 up change with the code page.
    const std::string_view stored = StoredOf(field);
    const std::string_view text = WithoutTrailingSpaces(stored);
    if (!transliterate_ || IsPlainAscii(stored, text.size())) return text;
  }
  scratch = ConvertedTextAt(i);
  return scratch;
}

std::string_view TableCursor::TrimmedTextAt(int i, std::string& scratch) {
  const dbf::FieldInfo& field = CheckedField(Table("FieldAsString"), i);
  if (field.type == 'C') {
    // Trimmed before any conversion, in one pass: the code page turns no byte into a blank or out
    // of one, and plain ASCII text needs no conversion.
    const std::string_view stored = StoredOf(field);
    const std::string_view text = TrimView(stored);
    // The length checked runs from the field's start to the end of the trimmed text, so leading
    // blanks are included. For example, in "  AB  " the text starts at 2 with size 2, so bytes 0
    // to 3 are checked and the rest are blanks.
    if (!transliterate_ ||
        IsPlainAscii(stored, static_cast<size_t>(text.data() - stored.data()) + text.size())) {
      return text;
    }
  }
  // Converted text is trimmed after conversion.
  return TrimView(TextViewAt(i, scratch));
}

double TableCursor::FieldAsFloat(std::string_view name) {
  Table("FieldAsFloat");
  return FloatAt(FieldPosition(name));
}

double TableCursor::FloatAt(int i) {
  dbf::Table& t = Table("FieldAsFloat");
  const dbf::FieldInfo& field = CheckedField(t, i);
  const std::string_view stored = StoredOf(field);
  // An empty stored form reads as 0 instead of being parsed.
  return stored.empty() ? 0 : ReadAsFloat(field, stored);
}

int64_t TableCursor::FieldAsInt64(std::string_view name) {
  Table("FieldAsInteger");
  return Int64At(FieldPosition(name));
}

int64_t TableCursor::Int64At(int i) {
  dbf::Table& t = Table("FieldAsInteger");
  const dbf::FieldInfo& field = CheckedField(t, i);
  const std::string_view stored = StoredOf(field);
  return stored.empty() ? 0 : ReadAsInt64(field, stored);
}

int32_t TableCursor::FieldAsInteger(std::string_view name) {
  const int64_t value = FieldAsInt64(name);
  // The value is read as 64 bits and then range-checked. For example, check number 2200000000
  // exceeds 2147483647 and throws here, while FieldAsInt64 returns it whole.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw EFieldError("Value " + std::to_string(value) + " of field '" + std::string(name) +
                      "' is outside the 32-bit range; read it as a 64-bit number");
  }
  return static_cast<int32_t>(value);
}

Date TableCursor::FieldAsDate(std::string_view name) {
  Table("FieldAsDate");
  return DateAt(FieldPosition(name));
}

Date TableCursor::DateAt(int i) {
  dbf::Table& t = Table("FieldAsDate");
  const dbf::FieldInfo& field = CheckedField(t, i);
  const std::string_view stored = StoredOf(field);
  // An empty stored form reads as a default Date.
  return stored.empty() ? Date() : ReadAsDate(field, stored);
}

int TableCursor::FieldCount() const {
  // Only the table's own fields are counted, while FieldNames also lists calculated fields, so
  // FieldNames().size() can exceed this.
  return Table("FieldCount").FieldCount();
}

std::vector<std::string> TableCursor::FieldNames() const {
  const dbf::Table& t = Table("FieldCount");
  std::vector<std::string> names;
  // Table fields come first in layout order, followed by calculated fields in declaration order.
  for (const dbf::FieldInfo& f : t.Layout().Fields()) names.push_back(f.name);
  for (const CalculatedField& f : calculatedFields) names.push_back(f.name);
  return names;
}

void TableCursor::AssignStored(
    std::string_view name, const std::function<std::string(const dbf::FieldInfo&)>& storedForm) {
  dbf::Table& t = Table("FieldAsVariant");
  RequireEditing();
  // Only stored fields can be assigned here; a calculated name throws, and SetCalculated handles
  // those.
  const int i = FieldPosition(name);
  const dbf::FieldInfo& field = t.Field(i);
  // The stored form is built before anything changes, so a conversion that throws leaves the edit
  // record and the modified flags as they were.
  const std::string stored = storedForm(field);
  // While editing, calculated fields keep the values of the record as the edit started.
  SettleCalculated();
  // The bytes are written at the field's offset in the edit buffer, and the field's modified flag
  // is set by its position.
  editRecord_.replace(static_cast<size_t>(field.offset), static_cast<size_t>(field.width), stored);
  modified_[static_cast<size_t>(i)] = true;
}

void TableCursor::AssignString(std::string_view name, std::string_view value) {
  AssignStored(name, [&](const dbf::FieldInfo& f) { return StoredText(f, value, transliterate_); });
}

void TableCursor::AssignFloat(std::string_view name, double value) {
  AssignStored(name, [&](const dbf::FieldInfo& f) { return StoredNumber(f, value); });
}

void TableCursor::AssignInteger(std::string_view name, int32_t value) {
  // The value is widened to 64 bits, so both integer assignments share StoredInteger.
  AssignInt64(name, value);
}

void TableCursor::AssignInt64(std::string_view name, int64_t value) {
  AssignStored(name, [&](const dbf::FieldInfo& f) { return StoredInteger(f, value); });
}

void TableCursor::AssignDate(std::string_view name, Date value) {
  AssignStored(name, [&](const dbf::FieldInfo& f) { return StoredDate(f, value); });
}

// --- calculated fields

namespace {

// A calculated field's value as kept: cut to the field's size when it has one.
void KeepCalculated(const CalculatedField& field, const std::string& value, std::string& kept) {
  // A size of zero or less means no limit. For example, a size of 5 keeps "ABCDE" of "ABCDEFG".
  if (field.size > 0 && value.size() > static_cast<size_t>(field.size)) {
    kept.assign(value, 0, static_cast<size_t>(field.size));
  } else {
    kept = value;
  }
}

}  // namespace

void TableCursor::SetCalculated(std::string_view name, const std::string& value) {
  const int c = CalculatedPosition(name);
  // An unknown name throws, and so does every name when the cursor holds no calculated values.
  if (c < 0) FieldNotFound(name);
  const auto i = static_cast<size_t>(c);
  KeepCalculated(calculatedFields[i], value, calculatedValues_[i]);
  // Marking the value known keeps CalculatedValue from calling the declared value function over
  // it.
  calculatedKnown_[i] = 1;
}

void TableCursor::ClearCalculated() {
  for (size_t i = 0; i < calculatedValues_.size(); ++i) {
    calculatedValues_[i].clear();
    // Every value becomes unknown, so the next read of each one recomputes it.
    calculatedKnown_[i] = 0;
  }
}

// `field` is not bounds-checked and must be below the number of calculated values.
const std::string& TableCursor::CalculatedValue(size_t field) {
  if (!calculatedKnown_[field]) {
    const CalculatedField& declared = calculatedFields[field];
    // Without a value function, or with no record while browsing, the value stays empty but is
    // still marked known, so it is not retried until ClearCalculated.
    if (declared.value && (position_.hasRecord || state_ != EditState::kBrowse)) {
      KeepCalculated(declared, declared.value(*this), calculatedValues_[field]);
    }
    calculatedKnown_[field] = 1;
  }
  return calculatedValues_[field];
}

void TableCursor::CalcFields() {
  // Values are cleared first, so onCalcFields sets fresh ones, and any field it leaves unset is
  // computed lazily on its first read.
  ClearCalculated();
  if (onCalcFields && (position_.hasRecord || state_ != EditState::kBrowse)) onCalcFields(*this);
}

void TableCursor::SettleCalculated() {
  for (size_t i = 0; i < calculatedKnown_.size(); ++i) {
    // Every value still unknown is computed now, from the record as it stands.
    if (!calculatedKnown_[i]) CalculatedValue(i);
  }
}

// --- filter

void TableCursor::SetFilter(const std::string& expression) {
  Table("SetFilter");
  filterText_ = expression;
  // With a filter active, the new text replaces it at once; otherwise the text is only stored
  // until FilterOn(true). An empty new text leaves no filter.
  if (filter_) {
    filter_.reset();
    FilterOn(true);
  }
}

void TableCursor::FilterOn(bool on) {
  dbf::Table& t = Table("SetFilter");
  // Any pending edit is finished before the set of visible records changes.
  FinishPendingEdit();
  if (on) {
    if (filterText_.empty()) return;
    dbf::ParseResult parsed = dbf::Expression::Parse(filterText_, t);
    // The context's error is cleared after every parse, whether or not it succeeded.
    t.GetContext().ClearError();
    if (!parsed) {
      // On failure the filter is dropped rather than kept, so the cursor is left unfiltered.
      filter_.reset();
      throw EFilterError("Could not parse filter expression: " + filterText_);
    }
    if (!parsed.expression->IsLogical()) {
      filter_.reset();
      throw EFilterError("Expression: " + filterText_ + " does not evaluate to a Boolean type.");
    }
    filter_ = std::move(parsed.expression);
  } else {
    filter_.reset();
  }
  // The position is resettled for the new filter before observers hear of the change.
  Resettle(t);
  NotifyChanged();
}

// --- views

void TableCursor::AddObserver(CursorObserver& observer) {
  // A duplicate is ignored, so each observer is notified once per event. Observers are held as raw
  // pointers and must be removed before they are destroyed.
  if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end()) {
    observers_.push_back(&observer);
  }
}

void TableCursor::RemoveObserver(CursorObserver& observer) {
  std::erase(observers_, &observer);
}

void TableCursor::TellMoved() {
  // The copy guards against observers leaving during the call.
  for (CursorObserver* observer : std::vector<CursorObserver*>(observers_)) {
    observer->CurrentMoved(*this);
  }
}

void TableCursor::NotifyChanged() {
  // Change notices are dropped while the display is suspended; ResumeDisplay sends one when the
  // count returns to zero.
  if (suspendCount_ > 0 || observers_.empty()) return;
  for (CursorObserver* observer : std::vector<CursorObserver*>(observers_)) {
    observer->RecordsChanged(*this);
  }
}

void TableCursor::SuspendDisplay() {
  // Suspends nest. For example, two Suspends followed by two Resumes give one DisplaySuspended,
  // then one DisplayResumed and RecordsChanged at the second Resume.
  if (suspendCount_++ > 0) return;
  for (CursorObserver* observer : std::vector<CursorObserver*>(observers_)) {
    observer->DisplaySuspended(*this);
  }
}

void TableCursor::ResumeDisplay() {
  // An unmatched Resume is ignored, so the count never drops below zero.
  if (suspendCount_ == 0) return;
  if (--suspendCount_ > 0) return;
  for (CursorObserver* observer : std::vector<CursorObserver*>(observers_)) {
    observer->DisplayResumed(*this);
  }
  NotifyChanged();
}

std::vector<uint32_t> TableCursor::VisibleRecordNumbers() {
  dbf::Table& t = Table("GoTop");
  CheckFlushed(t, "CheckFlushed");
  // The walk moves the table, so the position is saved here and restored afterwards, leaving the
  // caller's current record unchanged.
  const Position saved = position_;
  std::vector<uint32_t> records;
  if (FindFirstVisible(t)) {
    do {
      records.push_back(t.RecNo());
      t.Skip(1);
    } while (SettleForward(t));
  }
  RestorePosition(t, saved);
  return records;
}

CursorRow TableCursor::ReadRow(uint32_t recno) {
  dbf::Table& t = Table("Go");
  CheckFlushed(t, "CheckFlushed");
  const Position saved = position_;
  // The position is restored before throwing, just as it is on the success path.
  if (!t.Go(recno)) {
    RestorePosition(t, saved);
    throw EStorageError("Record " + std::to_string(recno) + " of " + fileAlias +
                        " does not exist.");
  }
  // The record bytes are copied into the row, so the row does not depend on where the table moves
  // next.
  CursorRow row(*this, t.Layout(), std::string(t.Current().bytes), recno);
  RestorePosition(t, saved);
  // onCalcFields runs on the row after the position is restored, so the calculated values it sets
  // land in the row and not in the cursor.
  if (onCalcFields) onCalcFields(row);
  return row;
}

// --- CursorRow

CursorRow::CursorRow(const TableCursor& cursor, const dbf::RecordLayout& layout, std::string bytes,
                     uint32_t recno)
    : cursor_(&cursor),
      layout_(&layout),
      bytes_(std::move(bytes)),
      recno_(recno),
      calculatedValues_(cursor.calculatedFields.size()),
      calculatedKnown_(cursor.calculatedFields.size(), 0) {}

const dbf::FieldInfo& CursorRow::Field(std::string_view name, int* calculated) const {
  *calculated = -1;
  const int i = cursor_->fieldNames_.Find(name);
  // Stored fields are found first. For a calculated field, `*calculated` gets its index and the
  // shared empty FieldInfo is returned, which callers must not decode.
  if (i >= 0) return layout_->Field(i);
  *calculated = cursor_->CalculatedPosition(name);
  if (*calculated < 0) cursor_->FieldNotFound(name);
  static const dbf::FieldInfo kNone;
  return kNone;
}

std::string CursorRow::FieldAsString(std::string_view name) {
  int c = -1;
  const dbf::FieldInfo& f = Field(name, &c);
  if (c >= 0) {
    const auto i = static_cast<size_t>(c);
    const CalculatedField& declared = cursor_->calculatedFields[i];
    if (!calculatedKnown_[i]) {
      // Each row caches its own calculated values, computed from the row's bytes and not from the
      // cursor's current record.
      if (declared.value) KeepCalculated(declared, declared.value(*this), calculatedValues_[i]);
      calculatedKnown_[i] = 1;
    }
    return calculatedValues_[i];
  }
  return ReadAsString(
      f,
      std::string_view(bytes_).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width)),
      cursor_->transliterate_);
}

double CursorRow::FieldAsFloat(std::string_view name) {
  int c = -1;
  const dbf::FieldInfo& f = Field(name, &c);
  // A calculated field reads as 0 here; only FieldAsString yields its text.
  if (c >= 0) return 0;
  return ReadAsFloat(f, std::string_view(bytes_).substr(static_cast<size_t>(f.offset),
                                                        static_cast<size_t>(f.width)));
}

int64_t CursorRow::FieldAsInt64(std::string_view name) {
  int c = -1;
  const dbf::FieldInfo& f = Field(name, &c);
  if (c >= 0) return 0;
  return ReadAsInt64(f, std::string_view(bytes_).substr(static_cast<size_t>(f.offset),
                                                        static_cast<size_t>(f.width)));
}

int32_t CursorRow::FieldAsInteger(std::string_view name) {
  const int64_t value = FieldAsInt64(name);
  // This applies the same 32-bit range check as TableCursor::FieldAsInteger.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw EFieldError("Value " + std::to_string(value) + " of field '" + std::string(name) +
                      "' is outside the 32-bit range; read it as a 64-bit number");
  }
  return static_cast<int32_t>(value);
}

Date CursorRow::FieldAsDate(std::string_view name) {
  int c = -1;
  const dbf::FieldInfo& f = Field(name, &c);
  // A calculated field reads as a default Date.
  if (c >= 0) return Date();
  return ReadAsDate(f, std::string_view(bytes_).substr(static_cast<size_t>(f.offset),
                                                       static_cast<size_t>(f.width)));
}

void CursorRow::SetCalculated(std::string_view name, const std::string& value) {
  const int c = cursor_->CalculatedPosition(name);
  if (c < 0) cursor_->FieldNotFound(name);
  const auto i = static_cast<size_t>(c);
  // Only this row's copy is set; the cursor's calculated values are untouched.
  KeepCalculated(cursor_->calculatedFields[i], value, calculatedValues_[i]);
  calculatedKnown_[i] = 1;
}

}  // namespace volarin

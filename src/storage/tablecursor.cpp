// TableCursor: opening, closing, moving, tags, scopes and seeks.
#include "storage/tablecursor.h"

#include <cstring>

#include "common/confirmbox.h"
#include "common/errors.h"
#include "common/text.h"
#include "dbf/mdx/tableindex.h"
#include "storage/environment.h"
#include "storage/errors.h"
#include "storage/filecase.h"
#include "storage/indexrepair.h"
#include "storage/storagedatabase.h"
#include "storage/storageengine.h"
#include "storage/storedform.h"

namespace volarin {

TableCursor::TableCursor(Environment& environment, std::string componentName)
    : environment_(environment), componentName_(std::move(componentName)) {}

TableCursor::~TableCursor() {
  // Views may be gone already; a cursor being destroyed tells no one.
  observers_.clear();
  // Close may throw from CheckFlushed; the table is closed before that error goes on, and here it
  // is swallowed.
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; an unsaved edit is dropped as Close() drops it.
  }
}

void TableCursor::RequireOpen() const {
  if (!open_) throw EDatabaseError(kClosedDatasetMessage);
}

dbf::Table& TableCursor::ClosedTable(const char* request) const {
  RequireOpen();
  return table_.Require(request);
}

// --- opening and closing

void TableCursor::Open() {
  // Opening an open cursor does nothing; settings changed since then take effect only after Close
  // and Open.
  if (open_) return;
  const ResolvedTable resolved = ResolveTable(environment_, database, dataBaseName, fileAlias);
  StorageEngine& engine = *resolved.engine;
  EngineContext& context = *engine.Context();
  const GlobalSettings& globals = environment_.Globals();
  // Each of the three modes falls back to the environment's globals only when left at kDefault.
  const bool exclusiveOpen = exclusive == ExclusiveMode::kTrue ||
                             (exclusive == ExclusiveMode::kDefault && globals.defaultExclusive);
  const bool readOnlyOpen =
      openMode == OpenMode::kReadOnly ||
      (openMode == OpenMode::kDefault && globals.defaultOpenMode == DefaultOpenMode::kReadOnly);
  const bool refuseDuplicates =
      uniqueTagHandling == UniqueTagHandling::kException ||
      (uniqueTagHandling == UniqueTagHandling::kDefault &&
       globals.defaultUniqueTagHandling == DefaultUniqueTagHandling::kException);
  // An open starts afresh: an earlier failure was thrown, and so reported, when it happened.
  context.Engine().ClearError();
  // These context settings govern the table opened below; PassContextDefaults is called afterwards
  // on the success path and on the failure path alike.
  context.Set(ContextSetting::kAccessMode, exclusiveOpen ? 1 : 0);
  context.Set(ContextSetting::kReadOnly, readOnlyOpen ? 1 : 0);
  // The refuse-duplicates choice reaches the engine as one of two setting values; uniqueMode_
  // below keeps the same choice for the cursor.
  context.Set(ContextSetting::kUniqueDefault, refuseDuplicates ? 20 : 25);

  std::unique_ptr<dbf::Table> table;
  try {
    // The name on disk may differ in case; when no match is found, the resolved name is tried as
    // it stands and the open reports its own failure.
    std::string path = FindFileIgnoringCase(resolved.dataFile);
    if (path.empty()) path = resolved.dataFile;
    try {
      // Engine errors become the cursor's own: an unknown field type becomes EDataSetError, a
      // format error carries its code and message, and any other engine error carries its code
      // alone.
      table = dbf::Table::Open(context.Engine(), path, {exclusiveOpen, readOnlyOpen});
    } catch (const dbf::InvalidFieldType&) {
      throw EDataSetError("Invalid field type.");
    } catch (const dbf::FormatError& e) {
      throw EOpenError("Error opening: " + resolved.dataFile + ". (" + std::to_string(e.Code()) +
                       ")\n" + e.what());
    } catch (const dbf::Error& e) {
      throw EOpenError("Error opening: " + resolved.dataFile + ". (" + std::to_string(e.Code()) +
                       ")");
    }
    // With autoOpenIndex off, or no index file found, the table opens without tags.
    const std::string indexPath = autoOpenIndex ? FindFileIgnoringCase(resolved.indexFile) : "";
    if (!indexPath.empty()) {
      // An index another user is changing all the time we wait for it is busy, not damaged:
      // the open fails with that, and nothing is rebuilt.
      const auto busy = [&](const volarin::Error& e) {
        // Only an engine lock error counts as busy; any other error returns here and the repair
        // below is tried.
        const auto* engineError = dynamic_cast<const dbf::Error*>(&e);
        if (engineError == nullptr || engineError->Code() != dbf::kErrorLock) return;
        // The table is dropped before throwing, so no half-opened table stays with the cursor.
        table.reset();
        throw EOpenError("Error opening index (" + std::to_string(dbf::kErrorLock) +
                         "): " + resolved.indexFile + "\n" + e.what());
      };
      try {
        dbf::OpenIndex(*table, indexPath);
      } catch (const volarin::Error& e) {
        busy(e);
        // The engine's code is taken before RepairIndex runs, falling back to the format error
        // code, so the message names the first failure.
        const int code =
            context.Engine().ErrorCode() != 0 ? context.Engine().ErrorCode() : dbf::kErrorFormat;
        // RepairIndex returns false when repair is off, the table is read-only or no tags can be
        // rebuilt, and the open then fails.
        if (!RepairIndex(*table, indexPath)) {
          table.reset();
          throw EOpenError("Error opening index (" + std::to_string(code) +
                           "): " + resolved.indexFile + "\n" + e.what());
        }
        // Once the rebuild succeeds, the error left by the failed index open is cleared.
        context.Engine().ClearError();
      }
      try {
        // A check that finds problems triggers a rebuild, and the open goes on whatever
        // RepairIndex returns.
        if (NeedsIndexCheck(*table) && !dbf::CheckIndex(*table).empty()) {
          RepairIndex(*table, indexPath);
        }
      } catch (const dbf::Error& e) {
        busy(e);
        throw;
      }
    }
  } catch (...) {
    // Every failure clears the engine error and restores the context defaults before rethrowing,
    // so the next open on this engine starts from its own settings.
    context.Engine().ClearError();
    engine.PassContextDefaults();
    throw;
  }
  engine.PassContextDefaults();

  try {
    // Declared fields are checked against the opened layout before the cursor takes the table; a
    // mismatch closes it and leaves the cursor closed.
    BindDeclaredFields(*table);
  } catch (...) {
    table->Close();
    throw;
  }
  dataFile_ = resolved.dataFile;
  isExclusive_ = table->Exclusive();
  isReadOnly_ = table->ReadOnly();
  transliterate_ = engine.Transliterates();
  ignoreCase_ = engine.Collation() == CollationSequence::kGeneral;
  uniqueMode_ = refuseDuplicates ? dbf::UniqueMode::kRefuse : dbf::UniqueMode::kPassOver;
  table_.SetFileAlias(fileAlias);
  // From here table_ holds the table, and the local unique_ptr is empty after the move, so t is
  // taken from table_.
  table_.Attach(std::move(table), engine, *resolved.database);
  dbf::Table& t = *table_.Get();
  LoadTags(t);

  std::vector<std::string> names;
  for (const dbf::FieldInfo& f : t.Layout().Fields()) names.push_back(f.name);
  // Name lookups are built separately for the table's fields and for the calculated fields, whose
  // value and known slots are sized to match.
  fieldNames_ = FieldNameIndex(names);
  names.clear();
  for (const CalculatedField& f : calculatedFields) names.push_back(f.name);
  calculatedNames_ = FieldNameIndex(names);
  calculatedValues_.assign(calculatedFields.size(), std::string());
  calculatedKnown_.assign(calculatedFields.size(), 0);

  // A fresh open drops any filter and tag selection, so the first visible record is found in
  // natural order.
  filter_.reset();
  selectedTag_ = -1;
  state_ = EditState::kBrowse;
  held_ = false;
  lockedOnEdit_ = false;
  bof_ = false;
  position_ = Position{};
  open_ = true;
  // An empty or fully hidden table leaves the cursor at the end.
  if (FindFirstVisible(t)) {
    LandOn(t);
  } else {
    LandAtEnd(t);
  }
  NotifyChanged();
}

bool TableCursor::NeedsIndexCheck(const dbf::Table& table) const {
  // A register left marked unfinished was cut off mid-run; a small table costs little to check
  // on every open. A large finished one was synced before its mark was cleared.
  constexpr uint32_t kAlwaysChecked = 10000;
  // Only a writable table with an index is checked, and only when it is marked unfinished or holds
  // at most 10000 records.
  return repairIndexOnOpen && !table.ReadOnly() && dbf::IndexOf(table) != nullptr &&
         (table.IncompleteTransaction() || table.RecordCount() <= kAlwaysChecked);
}

bool TableCursor::RepairIndex(dbf::Table& table, const std::string& indexPath) {
  if (!repairIndexOnOpen || table.ReadOnly()) return false;
  const std::vector<dbf::TagSpec> tags = TagsToRebuild(table);
  if (tags.empty()) return false;
  RebuildIndex(table, tags);
  // The user is told through a confirmation box only after a rebuild has run.
  ConfirmBox(IndexRebuiltNotice(indexPath));
  return true;
}

void TableCursor::BindDeclaredFields(const dbf::Table& table) {
  for (const DeclaredField& declared : declaredFields) {
    const int i = table.FindField(declared.name);
    // Each declared field must exist, and FieldKindName of its type must equal the declared kind
    // exactly.
    if (i < 0) throw EFieldError(FillIn("Field '%s' not found", {declared.name}));
    const std::string actual = FieldKindName(table.Field(i).type);
    if (actual != declared.kind) {
      throw EFieldError(FillIn("Type mismatch for field '%s', expecting: %s actual: %s",
                               {declared.name, declared.kind, actual}));
    }
  }
}

void TableCursor::LoadTags(dbf::Table& table) {
  tags_.clear();
  if (!dbf::IndexOf(table)) return;
  for (const dbf::TagInfo& info : dbf::Tags(table)) {
    CursorTag tag;
    tag.name = info.name;
    tag.keyExpression = info.keyExpression;
    tag.keyType = info.keyType;
    tag.keyLength = info.keyLength;
    tag.descending = info.descending;
    // Each key expression is parsed once, against the table's layout, for the scope placement done
    // later.
    tag.key = dbf::Expression::Parse(info.keyExpression, table).expression;
    tags_.push_back(std::move(tag));
  }
}

void TableCursor::Close() {
  if (!open_) return;
  state_ = EditState::kBrowse;  // an unsaved edit is dropped
  editRecord_.clear();
  modified_.clear();
  filter_.reset();
  tags_.clear();
  selectedTag_ = -1;
  open_ = false;
  position_ = Position{};
  held_ = false;
  lockedOnEdit_ = false;
  if (table_.IsOpen()) {
    dbf::Table& t = *table_.Get();
    try {
      // If CheckFlushed throws, the table is still closed and views are told before the error goes
      // on.
      CheckFlushed(t, "CheckFlushed");
    } catch (...) {
      table_.Close();
      NotifyChanged();
      throw;
    }
    table_.Close();
  }
  NotifyChanged();
}

// --- visibility and positions

bool TableCursor::HideDeleted() const {
  return setDeleted == SetDeletedMode::kTrue ||
         (setDeleted == SetDeletedMode::kDefault && environment_.Globals().defaultDeleted);
}

ScopePosition TableCursor::PlaceInTagScope(const dbf::Table& table, CursorTag& tag) {
  // The tag's entry that led to the record often tells its place already; the key expression
  // is evaluated only where it does not.
  const std::string_view held = table.HeldKey();
  if (!held.empty()) {
    // A text key is placed from the held bytes only when HeldTextKeyPlaces says those bytes settle
    // the place against the scope.
    if (tag.keyType == 'C' && HeldTextKeyPlaces(held, tag.scope)) {
      return PlaceTextKey(held, tag.scope, tag.descending, ignoreCase_);
    }
    // A date key reuses the place stored for the last held key, but only when the bytes are the
    // same.
    if (tag.keyType == 'D' && held == tag.placedKey) return tag.placedAt;
    if (tag.keyType == 'N') {
      // numberBounds come from SetScope and are empty for tags that are not numeric.
      const std::optional<ScopePosition> place =
          PlaceHeldNumberKey(held, tag.numberBounds, tag.descending);
      if (place) return *place;
    }
  }
  if (tag.keyType == 'N') {
    // Numeric keys are evaluated as numbers; every other kind is rendered as text into keyBuffer_,
    // which is reused between calls.
    return PlaceNumberKey(tag.key->Number(table.Current()), tag.scope, tag.descending);
  }
  tag.key->TextInto(table.Current(), keyBuffer_);
  const ScopePosition place = PlaceTextKey(keyBuffer_, tag.scope, tag.descending, ignoreCase_);
  // Stores the date key's place by its held bytes; SetScope clears it when the bounds change.
  if (tag.keyType == 'D' && !held.empty()) {
    tag.placedKey.assign(held);
    tag.placedAt = place;
  }
  return place;
}

// A record is visible when the table is not at its end, the record is not hidden as deleted, it
// passes the filter and it lies inside the tag's scope.
bool TableCursor::Visible(dbf::Table& table) {
  if (table.Eof()) return false;
  if (HideDeleted() && table.Deleted()) return false;
  if (filter_ && !filter_->IsTrue(table.Current())) return false;
  return PlaceInScope(table) == ScopePosition::kInside;
}

bool TableCursor::SettleForward(dbf::Table& table) {
  const bool hideDeleted = HideDeleted();
  while (!table.Eof()) {
    const ScopePosition place = PlaceInScope(table);
    // The walk stops at the first record past the scope's upper end instead of reading on to the
    // end of the file.
    if (place == ScopePosition::kAbove) return false;
    if (place == ScopePosition::kInside && !(hideDeleted && table.Deleted()) &&
        (!filter_ || filter_->IsTrue(table.Current()))) {
      return true;
    }
    // Deleted, filtered and below-scope records are stepped over one at a time.
    table.Skip(1);
  }
  return false;
}

bool TableCursor::SettleBackward(dbf::Table& table) {
  const bool hideDeleted = HideDeleted();
  while (!table.Eof()) {
    const ScopePosition place = PlaceInScope(table);
    if (place == ScopePosition::kBelow) return false;
    if (place == ScopePosition::kInside && !(hideDeleted && table.Deleted()) &&
        (!filter_ || filter_->IsTrue(table.Current()))) {
      return true;
    }
    // A Skip(-1) that moves nowhere means the top was passed.
    if (table.Skip(-1) == 0) return false;
  }
  return false;
}

bool TableCursor::FindFirstVisible(dbf::Table& table) {
  if (!table.Top()) return false;
  const CursorTag* tag = CurrentTag();
  // When the first record lies below the scope's low bound, a seek can jump there instead of
  // walking.
  if (tag && tag->scope.on && PlaceInScope(table) == ScopePosition::kBelow) {
    SeekLowBound(table, *tag);
  }
  return SettleForward(table);
}

void TableCursor::SeekLowBound(dbf::Table& table, const CursorTag& tag) {
  // A seek skips the keys below the range; where the tag's order and the bound's comparison may
  // differ (descending tags, comparison without case, bounds that are no key) the walk from the
  // top does it instead.
  const std::string& low = tag.scope.low;
  if (tag.descending || ignoreCase_) return;
  std::string key;
  if (tag.keyType == 'C') {
    if (static_cast<int>(low.size()) > tag.keyLength) return;
    key = low;
  } else if (tag.keyType == 'D') {
    // A date bound must be eight digits to be sought as a stored date key.
    if (low.size() != 8 || low.find_first_not_of("0123456789") != std::string::npos) return;
    key = low;
  } else if (tag.keyType == 'N') {
    // A numeric bound is sought as the GeneralNumberText of its ScopeNumber value.
    key = GeneralNumberText(ScopeNumber(low));
  } else {
    return;
  }
  try {
    dbf::Seek(table, key);
  } catch (const dbf::Error&) {
    table.GetContext().ClearError();
    table.Top();
  }
}

void TableCursor::LandOn(dbf::Table& table) {
  // Calculated fields run on every landing, but views hear of a move only when the record number
  // changes.
  const uint32_t before = position_.hasRecord ? position_.recno : 0;
  position_ = Position{true, false, table.RecNo()};
  RunCalcFields();
  if (before != position_.recno) NotifyMoved();
}

void TableCursor::LandAtEnd(dbf::Table& table) {
  // Landing at the end counts as a move unless the cursor already stood at the end with no record.
  const bool moved = position_.hasRecord || !position_.eof;
  position_ = Position{false, true, 0};
  table.GoEof();
  ClearCalculated();
  if (moved) NotifyMoved();
}

// Restores the cursor's position and the table's together, so a failed Go or Seek leaves both
// where they were.
void TableCursor::RestorePosition(dbf::Table& table, const Position& position) {
  position_ = position;
  if (position.hasRecord) {
    table.Go(position.recno);
  } else {
    table.GoEof();
  }
}

// The cursor stays on its record if it is still visible; otherwise it takes the next visible
// record, then the previous one, then the end. Without a record there is nothing to resettle.
void TableCursor::Resettle(dbf::Table& table) {
  if (!position_.hasRecord) return;
  const uint32_t here = position_.recno;
  table.Go(here);
  if (SettleForward(table)) {
    LandOn(table);
    return;
  }
  table.Go(here);
  if (SettleBackward(table)) {
    LandOn(table);
  } else {
    LandAtEnd(table);
  }
}

// --- moving

void TableCursor::GoTop() {
  dbf::Table& t = Table("GoTop");
  // A pending edit is finished before any move.
  FinishPendingEdit();
  CheckFlushed(t, "CheckFlushed");
  bof_ = false;
  if (FindFirstVisible(t)) {
    LandOn(t);
  } else {
    LandAtEnd(t);
  }
}

void TableCursor::Skip(int64_t n) {
  dbf::Table& t = Table("Skip");
  FinishPendingEdit();
  CheckFlushed(t, "CheckFlushed");
  // At the end with no record, Skip does nothing in either direction.
  if (!position_.hasRecord) return;
  if (n == 0) {
    // Skip(0) rereads the current record and recomputes the calculated fields without moving.
    t.Refresh();
    RunCalcFields();
    return;
  }
  const uint32_t start = position_.recno;
  if (n > 0) {
    bof_ = false;
    for (int64_t i = 0; i < n && !position_.eof; ++i) {
      const uint32_t last = position_.recno;
      t.Skip(1);
      if (PlainlyVisible(t) || SettleForward(t)) {
        position_.recno = t.RecNo();
      } else {
        // When no visible record follows, the table goes back to the last one and eof is set,
        // keeping that record number.
        t.Go(last);
        position_.eof = true;
      }
    }
  } else {
    for (int64_t i = 0; i < -n; ++i) {
      // Moving backward always clears eof.
      position_.eof = false;
      // Running off the top sets bof_ and lands on the first visible record, or at the end if none
      // is left; the remaining steps are dropped.
      if (t.Skip(-1) == 0 || !SettleBackward(t)) {
        bof_ = true;
        if (!FindFirstVisible(t)) {
          LandAtEnd(t);
          return;
        }
        position_.recno = t.RecNo();
        break;
      }
      position_.recno = t.RecNo();
    }
  }
  // Views are told once per Skip, not once per step, and only when the record changed.
  if (position_.recno != start) {
    RunCalcFields();
    NotifyMoved();
  }
}

bool TableCursor::Bof() const {
  // Table() is called here only for its open check. bof_ is set only when a backward Skip runs off
  // the top, and cleared by a forward Skip, GoTop, a successful GoToRecord or a found Seek.
  Table("BOF");
  return bof_;
}

uint32_t TableCursor::RecNo() const {
  Table("RecNo");
  // After a forward Skip reaches eof the record is kept, so RecNo still reports the last visible
  // record.
  return position_.hasRecord ? position_.recno : 0;
}

uint32_t TableCursor::RecCount() {
  dbf::Table& t = Table("RecCount");
  // Another program may have appended to a shared table since we last looked.
  if (!t.Exclusive()) t.RefreshHeader();
  return t.RecordCount();
}

bool TableCursor::GoToRecord(uint32_t recno) {
  dbf::Table& t = Table("Go");
  FinishPendingEdit();
  CheckFlushed(t, "CheckFlushed");
  const Position saved = position_;
  // A record that exists but is hidden, filtered out or outside the scope counts as not found.
  if (t.Go(recno) && Visible(t)) {
    bof_ = false;
    LandOn(t);
    return true;
  }
  RestorePosition(t, saved);
  return false;
}

// --- tags, scopes, seeks

std::string TableCursor::SetTag(const std::string& name) {
  dbf::Table& t = Table("SetTag");
  FinishPendingEdit();
  const std::string previous = SelectedTag();
  int index = -1;
  // A blank name selects natural order. Otherwise names match ignoring ASCII case and surrounding
  // blanks, and the last matching tag wins.
  if (!TrimText(name).empty()) {
    const std::string wanted = UpperAscii(TrimText(name));
    for (size_t i = 0; i < tags_.size(); ++i) {
      if (UpperAscii(tags_[i].name) == wanted) index = static_cast<int>(i);
    }
    if (index < 0) throw ETagError("The Index Tag \"" + name + "\" was not found.");
  }
  bool selected = false;
  try {
    selected =
        dbf::SelectTag(t, index < 0 ? std::string() : tags_[static_cast<size_t>(index)].name);
  } catch (const dbf::Error&) {
    // An engine error from the selection is cleared and reported as the plain ETagError below.
    t.GetContext().ClearError();
  }
  if (!selected) throw ETagError("Could not set tag.");
  // selectedTag_ changes only after the engine has selected the tag, so a failure keeps the old
  // selection.
  selectedTag_ = index;
  Resettle(t);
  NotifyChanged();
  // Returns the old tag name, empty for natural order, so a caller can restore it.
  return previous;
}

std::string TableCursor::SelectedTag() const {
  const CursorTag* tag = CurrentTag();
  return tag ? tag->name : std::string();
}

std::string TableCursor::SelectedTagKeyExpression() const {
  const CursorTag* tag = CurrentTag();
  return tag ? tag->keyExpression : std::string();
}

int TableCursor::SelectedTagKeyLength() const {
  const CursorTag* tag = CurrentTag();
  return tag ? tag->keyLength : 0;
}

std::vector<std::string> TableCursor::TagNames() const {
  RequireOpen();
  std::vector<std::string> names;
  for (const CursorTag& tag : tags_) names.push_back(tag.name);
  return names;
}

void TableCursor::SetScope(const std::string& low, const std::string& high) {
  Table("SetScope");
  FinishPendingEdit();
  CursorTag* tag = CurrentTag();
  if (!tag) throw EScopeError("No tag set for scope.");
  // An empty bound switches the scope off instead of setting a half-open range.
  if (low.empty() || high.empty()) {
    tag->scope.on = false;
    NotifyChanged();
    return;
  }
  if (!std::strchr("CDLNdn", tag->keyType)) {
    throw EScopeError("The tag key value is not of a compatible type to set a scope.");
  }
  // Lower-case d is checked as numeric along with N, while lower-case n is accepted without that
  // check.
  if (tag->keyType == 'N' || tag->keyType == 'd') {
    for (const std::string& bound : {low, high}) {
      if (!IsNumericString(bound)) {
        throw EScopeError(bound + " is not a numeric string for the numeric tag key.");
      }
    }
  }
  tag->scope = TagScope{low, high, true};
  // Clearing the stored date place and recomputing the number bounds keeps PlaceInTagScope's
  // shortcuts in step with the new bounds.
  tag->placedKey.clear();
  tag->numberBounds = tag->keyType == 'N' ? HeldNumberBoundsOf(tag->scope) : HeldNumberBounds{};
  NotifyChanged();
}

void TableCursor::ClearScope() {
  Table("SetScope");
  FinishPendingEdit();
  CursorTag* tag = CurrentTag();
  // Without a tag there is no scope to clear, and nothing is thrown.
  if (!tag) return;
  tag->scope.on = false;
  NotifyChanged();
}

bool TableCursor::Seek(const std::string& key) {
  dbf::Table& t = Table("Seek");
  FinishPendingEdit();
  const Position saved = position_;
  CheckFlushed(t, "CheckFlushed");
  if (!CurrentTag()) throw ETagError("No tag set for seek.");
  bool found = false;
  // A key longer than 255 bytes is never sought and counts as not found.
  if (key.size() <= 255) {
    try {
      // A found key outside the scope counts as missing; inside it, SeekNext walks entries with
      // the same key until one is neither hidden as deleted nor filtered out.
      if (dbf::Seek(t, key) == dbf::SeekOutcome::kFound &&
          PlaceInScope(t) == ScopePosition::kInside) {
        const bool hideDeleted = HideDeleted();
        while (true) {
          if (!(hideDeleted && t.Deleted()) && (!filter_ || filter_->IsTrue(t.Current()))) {
            found = true;
            break;
          }
          if (!dbf::SeekNext(t, key)) break;
        }
      }
    } catch (const dbf::Error&) {
      // A key that cannot be a key of this tag (a text for a numeric tag) is not found.
      t.GetContext().ClearError();
      found = false;
    }
  }
  if (found) {
    bof_ = false;
    LandOn(t);
  } else {
    // A miss restores the earlier position, the table's included.
    RestorePosition(t, saved);
  }
  return found;
}

}  // namespace volarin

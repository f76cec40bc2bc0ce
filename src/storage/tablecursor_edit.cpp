// TableCursor: the edit-and-save cycle, locks, appends, deletions and zaps.

#include "common/errors.h"
#include "common/text.h"
#include "storage/environment.h"
#include "storage/errors.h"
#include "storage/storedform.h"
#include "storage/tablecursor.h"

namespace volarin {

namespace {
// A unique tag refused the new key; raised as the caller's class after the edit is abandoned.
struct UniqueConflict {};

// Puts a cursor's unique-key handling in force on the shared context for one write.
class UniqueModeInForce {
 public:
  // The constructor saves the shared context's current unique-key mode and puts this cursor's mode
  // in force; the destructor puts the saved mode back on every exit, a thrown error included, so
  // another cursor on the same context gets its own handling back after this write.
  UniqueModeInForce(dbf::Table& table, dbf::UniqueMode mode)
      : settings_(table.GetContext().Configure()), saved_(settings_.uniqueMode) {
    settings_.uniqueMode = mode;
  }
  ~UniqueModeInForce() { settings_.uniqueMode = saved_; }
  UniqueModeInForce(const UniqueModeInForce&) = delete;
  UniqueModeInForce& operator=(const UniqueModeInForce&) = delete;

 private:
  // A reference into the table's context: a guard must not outlive the table it was made for.
  dbf::Settings& settings_;
  dbf::UniqueMode saved_;
};
}  // namespace

void TableCursor::RequireWritable() {
  if (isReadOnly_) throw EDatabaseError(kReadOnlyMessage);
}

void TableCursor::RequireEditing() {
  if (state_ == EditState::kBrowse) {
    throw EDataSetError(componentName_ + " is not in an edit/appending state.");
  }
}

// True when any field has been assigned since the edit started; in browse modified_ is empty, so
// the answer is false.
bool TableCursor::IsModified() const {
  RequireOpen();
  for (bool m : modified_) {
    if (m) return true;
  }
  return false;
}

// Reached from moves and requests through FinishPendingEdit: an edit with assignments is saved,
// and may throw, while one without any is dropped, so no move leaves an edit pending.
void TableCursor::FinishEdit() {
  if (IsModified()) {
    SaveEdit();
  } else {
    CancelEdit();
  }
}

// Nothing of an insert has reached the file, so clearing the edit record drops it. Only a lock
// taken by StartEdit is released here. The calculated fields are worked out again for the record
// that is current now.
void TableCursor::CancelEdit() {
  RequireOpen();
  if (state_ == EditState::kBrowse) return;
  state_ = EditState::kBrowse;
  editRecord_.clear();
  modified_.clear();
  held_ = false;
  if (lockedOnEdit_ && table_.IsOpen()) table_.Get()->Unlock();
  lockedOnEdit_ = false;
  RunCalcFields();
}

// A negative code on the context means an earlier engine call failed without being reported. It is
// cleared before the throw, so the next request does not report the same failure again.
void TableCursor::ThrowPendingEngineError(dbf::Table& table, const char* request) {
  const int code = table.GetContext().ErrorCode();
  if (code < 0) {
    table.GetContext().ClearError();
    throw EStorageError("Engine error: " + std::to_string(code) + " has occured before " + request +
                        " was called.");
  }
}

// Writes the table's pending changes under this cursor's unique handling. An engine error is
// cleared and raised with its code; a key that a unique tag refused is raised as
// EUniqueTagViolation.
void TableCursor::Flush(dbf::Table& table, const char* request) {
  ThrowPendingEngineError(table, request);
  const UniqueModeInForce unique(table, uniqueMode_);
  dbf::WriteResult result;
  try {
    result = table.Write();
  } catch (const dbf::Error& e) {
    table.GetContext().ClearError();
    throw EDataSourceError("Could not flush record. (" + std::to_string(e.Code()) + ")");
  }
  if (result == dbf::WriteResult::kUniqueRefused) {
    throw EUniqueTagViolation("Unique key violation.");
  }
}

// A pending edit is finished and the changes are flushed before exclusivity is checked, so a
// shared cursor still saves its edit before the zap is refused. Afterwards the position is reset
// and the cursor lands on the first visible record, or at the end when none is left.
void TableCursor::Zap(uint32_t first, uint32_t last) {
  dbf::Table& t = Table("Zap");
  FinishPendingEdit();
  CheckFlushed(t, "CheckFlushed");
  if (!isExclusive_) throw EEngineError(dataFile_ + " must be opened exclusively to zap it.");
  try {
    t.Zap(first, last);
  } catch (const dbf::Error& e) {
    t.GetContext().ClearError();
    throw EEngineError(std::string("Zap failed. ") + e.what());
  }
  bof_ = false;
  position_ = Position{};
  if (FindFirstVisible(t)) {
    LandOn(t);
  } else {
    LandAtEnd(t);
  }
  NotifyChanged();
}

// The engine appends a blank record at once. On an engine error the earlier position is restored
// and the answer is false; on a unique refusal it is restored and the error is thrown. held_ marks
// the new record as this cursor's, so SaveEdit takes no record lock for it.
bool TableCursor::AppendBlank() {
  dbf::Table& t = Table("AppendBlank");
  FinishPendingEdit();
  CheckFlushed(t, "CheckFlushed");
  RequireWritable();
  if (!allowAppends) return false;
  const Position saved = position_;
  const UniqueModeInForce unique(t, uniqueMode_);
  dbf::WriteResult result;
  try {
    result = t.AppendBlank();
  } catch (const dbf::Error&) {
    t.GetContext().ClearError();
    RestorePosition(t, saved);
    return false;
  }
  if (result == dbf::WriteResult::kUniqueRefused) {
    RestorePosition(t, saved);
    throw EUniqueTagViolation("Unique key violation.");
  }
  positionBeforeAppend_ = saved.hasRecord ? saved.recno : 0;
  position_ = Position{true, false, t.RecNo()};
  bof_ = false;
  held_ = true;
  state_ = EditState::kEdit;
  editRecord_.assign(t.Current().bytes);
  // No field is marked assigned. A later FinishEdit without assignments therefore cancels, and the
  // blank record stays in the file.
  modified_.assign(static_cast<size_t>(t.FieldCount()), false);
  RunCalcFields();
  NotifyChanged();
  return true;
}

// The file is not touched. The record is all spaces, so its first byte, the deletion flag, reads
// as not deleted. position_ is kept, so a cancel or a failed save leaves the cursor on the record
// that was current before.
bool TableCursor::StartAppend() {
  dbf::Table& t = Table("AppendBlank");
  FinishPendingEdit();
  CheckFlushed(t, "CheckFlushed");
  RequireWritable();
  if (!allowAppends) return false;
  state_ = EditState::kInsert;
  editRecord_.assign(static_cast<size_t>(t.RecordLength()), ' ');
  modified_.assign(static_cast<size_t>(t.FieldCount()), false);
  RunCalcFields();
  return true;
}

// Does nothing while an edit is already pending. Without a current record it starts an insert of a
// blank record, which SaveEdit appends. Under kLockOnEdit on a shared, non-held record the lock is
// taken first; a refusal throws with the state still browse.
void TableCursor::StartEdit() {
  dbf::Table& t = Table("RecordLock");
  if (state_ != EditState::kBrowse) return;
  RequireWritable();
  modified_.assign(static_cast<size_t>(t.FieldCount()), false);
  if (!position_.hasRecord) {
    state_ = EditState::kInsert;
    editRecord_ = t.Layout().BlankRecord();
    RunCalcFields();
    return;
  }
  if (lockingMethod == LockingMethod::kLockOnEdit && !isExclusive_ && !held_) {
    if (!t.LockRecord(position_.recno)) {
      t.GetContext().ClearError();
      throw ERecordLockError(environment_.MessageText(kEditLockMessage));
    }
    lockedOnEdit_ = true;
  }
  // Re-reads the record, so the edit starts from its latest stored bytes.
  t.Refresh();
  editRecord_.assign(t.Current().bytes);
  state_ = EditState::kEdit;
  RunCalcFields();
}

void TableCursor::SaveEdit() {
  RequireOpen();
  if (state_ == EditState::kBrowse) throw EDatabaseError(kNotEditingMessage);
  const bool inserting = state_ == EditState::kInsert;
  dbf::Table& t = table_.Require(inserting ? "AppendStart" : "RecordLock");
  const UniqueModeInForce unique(t, uniqueMode_);
  bool lockTakenHere = false;
  try {
    if (inserting) {
      try {
        t.StartAppend();
        t.Blank();
      } catch (const dbf::Error&) {
        throw EDataSetError("AppendStart failed.");
      }
    } else if (!held_ && !lockedOnEdit_) {
      if (!isExclusive_) {
        if (!t.LockRecord(position_.recno)) {
          t.GetContext().ClearError();
          throw ERecordLockError(environment_.MessageText(kSaveLockMessage));
        }
        lockTakenHere = true;
      }
      t.Refresh();
    }
    // The deletion mark is the record's first byte. Delete or Recall runs only when the edit's
    // mark differs from the table's: '*' in the edit on an undeleted record calls Delete.
    const bool deleted = editRecord_[0] == '*';
    if (deleted != t.Deleted()) {
      if (deleted) {
        t.Delete();
      } else {
        t.Recall();
      }
    }
    // Memo fields are refused before any field is copied.
    for (size_t i = 0; i < modified_.size(); ++i) {
      if (modified_[i] && t.Field(static_cast<int>(i)).type == 'M') {
        throw EDataSetError("Could not replace BLOB data.");
      }
    }
    // The edit's fields hold their stored forms at full width already: copied as one change.
    t.AssignFieldsFrom(editRecord_, modified_);
    // Checked after the copy, on the table's stored text. A required field that is blank in the
    // file and was never assigned fails as well; a declared name the table lacks (FindField below
    // 0) is skipped.
    for (const DeclaredField& declared : declaredFields) {
      if (!declared.required) continue;
      const int i = t.FindField(declared.name);
      if (i >= 0 && TrimText(std::string(t.StoredText(i))).empty()) {
        throw EDatabaseError(FillIn("Field '%s' must have a value", {declared.name}));
      }
    }
    dbf::WriteResult result;
    if (inserting) {
      try {
        result = t.Append();
      } catch (const dbf::Error& e) {
        // A write that failed (a full disk) is told with its file and cause, not as a lock.
        if (e.Code() == dbf::kErrorWrite) throw EDataSetError(e.what());
        throw EDataSetError(environment_.MessageText(kSaveLockMessage));
      }
    } else {
      ThrowPendingEngineError(t, "CheckFlushed");
      result = t.Write();
    }
    if (result == dbf::WriteResult::kUniqueRefused) throw UniqueConflict{};
    // Only locks known to be held are released: one for the insert, one taken here, one taken on
    // edit, or one held for an appended record.
    if (inserting || lockTakenHere || lockedOnEdit_ || held_) t.Unlock();
  } catch (const UniqueConflict&) {
    AbandonEdits(t, lockTakenHere);
    throw EDSUniqueTagViolation("Unique tag violation.");
  } catch (const EDatabaseError&) {
    AbandonEdits(t, lockTakenHere);
    throw;
  } catch (const volarin::Error& e) {
    t.GetContext().ClearError();  // reported here
    AbandonEdits(t, lockTakenHere);
    throw EDataSetError(e.what());
  }
  state_ = EditState::kBrowse;
  editRecord_.clear();
  modified_.clear();
  held_ = false;
  lockedOnEdit_ = false;
  bof_ = false;
  // After an append the table stands on the new record, so the cursor lands there.
  position_ = Position{true, false, t.RecNo()};
  RunCalcFields();
  NotifyChanged();
}

// For an insert, moving the table back to the cursor's record, or to its end, drops the record
// that was never appended; an edit's changes are discarded. A lock taken on edit is kept. Every
// exception is swallowed, so the error already being raised is the one the caller sees.
void TableCursor::AbandonEdits(dbf::Table& table, bool lockTakenHere) {
  // Whatever fails here must not hide the error being raised.
  try {
    if (state_ == EditState::kInsert) {
      // A move drops a record that was never appended.
      if (position_.hasRecord) {
        table.Go(position_.recno);
      } else {
        table.GoEof();
      }
    } else {
      table.DiscardChanges();
    }
    if (lockTakenHere) table.Unlock();
  } catch (...) {
  }
  table.GetContext().ClearError();
}

// A pending edit is saved first. An exclusive cursor writes only when something changed; a shared
// one always flushes before the locks are released.
void TableCursor::Unlock() {
  dbf::Table& t = Table("Flush");
  if (state_ != EditState::kBrowse) SaveEdit();
  if (isExclusive_) {
    CheckFlushed(t, "CheckFlushed");
  } else {
    ThrowPendingEngineError(t, "Flush");
    const UniqueModeInForce unique(t, uniqueMode_);
    dbf::WriteResult result;
    try {
      result = t.Flush();
    } catch (const dbf::Error& e) {
      t.GetContext().ClearError();
      throw EStorageError("Could not perform flush. (" + std::to_string(e.Code()) + ")");
    }
    if (result == dbf::WriteResult::kUniqueRefused) {
      throw EUniqueTagViolation("Unique key violation.");
    }
  }
  t.Unlock();
  held_ = false;
  lockedOnEdit_ = false;
}

// A pending edit is cancelled, not saved. After the delete, Unlock writes the change and releases
// the lock, and Resettle leaves the record when deleted records are hidden.
void TableCursor::DeleteRecord() {
  dbf::Table& t = Table("Delete");
  RequireWritable();
  CancelEdit();
  if (!position_.hasRecord)
    throw EDatabaseError("Cannot perform this operation on an empty dataset");
  if (!isExclusive_ && !t.LockRecord(position_.recno)) {
    t.GetContext().ClearError();
    throw EDataSetError("Could not delete record.");
  }
  try {
    t.Delete();
  } catch (const dbf::Error& e) {
    t.GetContext().ClearError();
    t.Unlock();
    throw EDataSetError(e.what());
  }
  Unlock();
  Resettle(t);
  NotifyChanged();
}

const dbf::FieldInfo& TableCursor::FieldToAssign(int field) {
  const dbf::Table& t = Table("FieldAsVariant");
  RequireEditing();
  return CheckedField(t, field);
}

// stored must be exactly field.width bytes long, because a replace of another length would shift
// every later field. SettleCalculated runs before the bytes change.
void TableCursor::StoreAt(const dbf::FieldInfo& field, int position, std::string_view stored) {
  // While editing, calculated fields keep the values of the record as the edit started.
  SettleCalculated();
  editRecord_.replace(static_cast<size_t>(field.offset), static_cast<size_t>(field.width), stored);
  modified_[static_cast<size_t>(position)] = true;
}

// A character field is written in place with no temporary string; any other kind goes through its
// stored text.
void TableCursor::AssignStringAt(int field, std::string_view value) {
  const dbf::FieldInfo& f = FieldToAssign(field);
  if (f.type != 'C') {
    StoreAt(f, field, StoredText(f, value, transliterate_));
    return;
  }
  SettleCalculated();
  PlaceStoredText(editRecord_.data() + f.offset, f, value, transliterate_);
  modified_[static_cast<size_t>(field)] = true;
}

void TableCursor::AssignFloatAt(int field, double value) {
  const dbf::FieldInfo& f = FieldToAssign(field);
  StoreAt(f, field, StoredNumber(f, value));
}

// Whole numbers and dates are written into the record without a stored text of their own. The
// calculated fields settle first; a value that does not fit is refused before any byte moves.
void TableCursor::AssignInt64At(int field, int64_t value) {
  const dbf::FieldInfo& f = FieldToAssign(field);
  SettleCalculated();
  PlaceStoredInteger(editRecord_.data() + f.offset, f, value);
  modified_[static_cast<size_t>(field)] = true;
}

void TableCursor::AssignDateAt(int field, Date value) {
  const dbf::FieldInfo& f = FieldToAssign(field);
  SettleCalculated();
  PlaceStoredDate(editRecord_.data() + f.offset, f, value);
  modified_[static_cast<size_t>(field)] = true;
}

// On an engine error the context's error is cleared and the same dbf::Error propagates unchanged.
void TableCursor::MarkIncomplete(bool incomplete) {
  dbf::Table& t = Table("MarkIncomplete");
  // The mark tells the truth at every instant: set, it reaches the disk before any change;
  // cleared, only after the records, their index and the count are on the disk. Setting it
  // needs only the table's own file synced: whatever else is not on the disk yet is covered.
  try {
    if (incomplete) {
      t.SetIncompleteTransaction(true);
      t.SyncOwnFile();
    } else {
      t.Sync();
      t.SetIncompleteTransaction(false);
    }
  } catch (const dbf::Error&) {
    t.GetContext().ClearError();  // reported here, with its file and cause
    throw;
  }
}

bool TableCursor::MarkedIncomplete() {
  return Table("MarkedIncomplete").IncompleteTransaction();
}

}  // namespace volarin

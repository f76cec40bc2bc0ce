#pragma once
// A history record's fields to and from the structures of historyrecords.h. Texts are converted
// between the program's Windows-1252 and the tables' code page 437; stored forms are built
// before anything is written, so a value that does not fit refuses the whole submission.

#include <string>
#include <vector>

#include "dbf/table.h"
#include "history/historyrecords.h"

namespace volarin::history {

// One record's bytes in the table's layout, every field in its stored form (the deletion mark
// blank).
using StoredRow = std::string;

StoredRow StoredSubmission(const dbf::Table& table, const Submission& submission);
// The rows of sent checks, for many checks of one table: its fields are looked up once.
class SentCheckRows {
 public:
  explicit SentCheckRows(const dbf::Table& table);
  // Adds the row of a check sent in the given submission (the check's own id is not read) to
  // `rows`, which holds whole rows one after another.
  void Append(std::string& rows, const SentCheck& check, int64_t submissionId) const;
  // The length of one row in `rows`.
  size_t RowLength() const { return blank_.size(); }

 private:
  const dbf::Table& table_;
  StoredRow blank_;  // each row starts as the table's blank record
  int submissionId_;
  int bankAccount_;
  int checkNo_;
  int checkDate_;
  int amount_;
  int status_;
  int payee_;
};
// Assigns the row to the current record (one being appended).
void AssignRow(dbf::Table& table, std::string_view row);

Submission ReadSubmission(const dbf::Table& table);
SentCheck ReadSentCheck(const dbf::Table& table);
// Only the id fields, for the scans that look at nothing else.
int64_t ReadId(const dbf::Table& table, const char* field);

}  // namespace volarin::history

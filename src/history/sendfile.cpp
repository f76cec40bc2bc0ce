/*
 * Sends the Positive Pay file only after checking it against the history, then records what was
 * sent. The register's checks are read once to find the bank account and to ask the history guard
 * about them. If the history holds no send for that account and date, an archive file already at
 * the planned path is flagged as unrecorded. Any finding goes to `confirm`, and a refusal returns
 * a default result with no file made. The file is then created while each written check is
 * captured, and a submission with its count, net total and archive hash is recorded.
 */
#include "history/sendfile.h"

#include <charconv>

#include "common/errors.h"
#include "common/money.h"
#include "common/paths.h"
#include "common/platform.h"
#include "common/sha256.h"
#include "common/text.h"
#include "history/historystore.h"
#include "history/sentchecks.h"
#include "positivepay/registerchecks.h"

namespace volarin::history {
namespace {

// The file's net total by its own rule: issued checks added, every other one subtracted.
Money NetTotal(const std::vector<SentCheck>& checks) {
  Money total;
  for (const SentCheck& check : checks) {
    // Every status other than issued subtracts: an issued 100.00 and a voided 30.00 net to 70.00.
    if (check.statusCode == tables::kStatusIssued) {
      total += check.amount;
    } else {
      total -= check.amount;
    }
  }
  return total;
}

}  // namespace

// Accepts the prefix in any case with blanks around it and after it: " checkno>= 1500 " gives
// 1500. Trailing text ("12a") or a value out of range fails the parse and gives 0.
int64_t StartingCheckOfFilter(const std::string& filter) {
  constexpr std::string_view kPrefix = "CHECKNO>=";
  const std::string upper = UpperAscii(TrimText(filter));
  if (upper.rfind(kPrefix, 0) != 0) return 0;
  const std::string digits = TrimText(upper.substr(kPrefix.size()));
  int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

SendResult SendPositivePayFile(TableCursor& checkRegister, const SendRequest& request,
                               const SendConfirm& confirm) {
  // The checks as they would go out; the file's bank account is that of its first check. A
  // register the export would refuse is refused before the operator is asked anything.
  RequireCompleteRegister(checkRegister);
  std::vector<SentCheck> outgoing;
  ForEachRegisterCheck(checkRegister, [&](const PositivePayCheck& check) {
    outgoing.push_back(SentCheckOf(check));
  });
  const std::string bankAccount = outgoing.empty() ? std::string() : outgoing.front().bankAccount;
  HistoryStore store(request.file.dataDir);
  GuardFindings findings =
      CheckBeforeSending(store, bankAccount, request.file.positivePayDate, outgoing);
  // Looked for only when the history has no record of this send.
  if (!findings.alreadySent) {
    const std::string archive = PlannedArchiveFile(checkRegister, request.file);
    if (platform::FileExists(archive)) {
      findings.unrecordedFile =
          UnrecordedFile{bankAccount, request.file.positivePayDate, FileNamePart(archive)};
    }
  }
  // A refusal leaves the register and the folders untouched.
  if (findings.Any() && !confirm(GuardWarningText(findings))) return {};

  // The checks as the file was written, kept as the history records them.
  std::vector<SentCheck> sent;
  sent.reserve(outgoing.size());
  ExportRequest file = request.file;
  // The history gets the checks as they were written, not the earlier reading.
  file.onCheckWritten = [&](const PositivePayCheck& check) { sent.push_back(SentCheckOf(check)); };
  SendResult result;
  result.pickupFile = CreatePositivePayFile(checkRegister, file);
  result.sent = true;
  const std::string fileName = FileNamePart(result.pickupFile);
  result.archiveFile =
      ArchiveFilePath(request.file.dataDir, request.file.positivePayDate, fileName);

  try {
    Submission submission;
    submission.suiteAccount = request.suiteAccount;
    // When nothing was written, the account found before writing is kept.
    submission.bankAccount = sent.empty() ? bankAccount : sent.front().bankAccount;
    submission.positivePayDate = request.file.positivePayDate;
    submission.mode = request.mode;
    submission.startingCheckNumber = request.startingCheckNumber;
    submission.checkCount = static_cast<int64_t>(sent.size());
    submission.netTotal = NetTotal(sent);
    submission.archiveFileName = fileName;
    // The hash is computed from the archive file as it lies on disk.
    submission.sha256 = FileSha256Hex(result.archiveFile);
    result.submissionId = store.Record(submission, sent);
  } catch (const Error& error) {
    throw Error("The Positive Pay file " + result.pickupFile +
                " was created, but it could not be recorded in the history: " + error.what());
  }
  return result;
}

}  // namespace volarin::history

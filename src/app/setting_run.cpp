/*
 * Asks for the options of a setting run and carries the run out on its own thread. AskSettingPlan
 * turns the dialog's answers into a plan, Start takes that plan and launches UpdateSettingProc,
 * and the procedure hands the phones to workers through ForEachPhone. Workers share the stop flag,
 * the reached counter and the event queue, but each fills its own slot of the outcomes. Once they
 * are done, the procedure alone tallies the results, writes the table and the log summary, and
 * ends the run.
 */
#include "app/setting_run.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "app/phone_workers.h"
#include "app/results_lines.h"
#include "app/session.h"
#include "config/item_table.h"
#include "platform/new_file.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/block_backup.h"
#include "push/phone_exchange.h"
#include "push/results_table.h"
#include "push/setting_report.h"
#include "push/update_setting_options.h"

std::optional<RunPlan> AskSettingPlan(Session& session, UiHost& host,
                                      const SettingDialog& runDialog, std::vector<int> rows,
                                      int phonesAtOnceAsked) {
  if (!session.Idle()) return std::nullopt;
  PushState& push = session;
  // Assigns just the PushState part of the session: choices from an earlier dialog are dropped,
  // while the loaded configuration stays. The reset holds even if the dialog is then cancelled.
  push = PushState{};

  UpdateSettingOptions options(host, push, session);
  if (!runDialog(options)) return std::nullopt;
  // The answers go into the session first because PlanFor copies the parts from there; a plan made
  // earlier would miss them.
  push.bUpdateConfig = options.nUpdateConfig != 0;
  push.bUpdatePhoneBook = options.nUpdatePhoneBook != 0;
  push.bUpdateFdb = options.nUpdateFdb != 0;
  push.bSkipUnchanged = options.nSkipUnchanged != 0;
  RunPlan plan = PlanFor(session, std::move(rows));
  // A positive phonesAtOnceAsked overrides the dialog's number, and zero or less falls back to it.
  // Either way the value is clamped: with the plan's range of 1 to 20, 50 becomes 20.
  plan.phonesAtOnce =
      std::clamp(phonesAtOnceAsked > 0 ? phonesAtOnceAsked : options.PhonesAtOnce(),
                 UpdateSettingOptions::kMinPhonesAtOnce, UpdateSettingOptions::kMaxPhonesAtOnce);
  return plan;
}

bool SettingRun::Start(RunPlan plan) {
  // Started() stays true after Finish, so one object serves for one run. Idle is checked again
  // because the dialog came between the command's check and this one.
  if (!session_.Idle() || Started()) return false;
  // Stored before the thread begins, since the thread reads plan_ without a lock.
  plan_ = std::move(plan);
  BeginThread([this] { UpdateSettingProc(); });
  return true;
}

// Runs on a worker thread and touches just the table cells of its own row: column 0 holds the
// status, column 1 the time.
PhoneOutcome SettingRun::UpdateOnePhone(PhoneExchange& exchange, int index, int row,
                                        const std::string& partLabel) {
  PhoneTable& phoneTable = session_.phoneTable;
  PhoneOutcome phone = PhoneOf(row);

  const LinkPeer peer{PeerAddressValue(phone.address), kPhonePort};
  // The profile keeps the last phone's address as it always has, but the link takes its
  // peer from here: another process of this user may rewrite the profile at any time.
  Profile::WriteInt("Peer", "IPAddress", peer.hostOrderAddress);
  // Written before the event is pushed, so a front end that redraws the row on kPhoneStarted finds
  // the new text.
  phoneTable.SetCell(row, 0, "setting,updating...");
  events_.Push({RunEvent::Kind::kPhoneStarted, index, phone});
  const int result = exchange.UpdatePhoneSetting(plan_.exchange, row, phoneTable.GetRow(row), peer);
  phone.success = IsExchangeSuccess(result);
  phone.status = StatusText(result, partLabel);
  if (!phone.success) phone.reason = exchange.FailureReason();

  // Taken after the exchange returns, so the row shows when the phone was finished, not when it
  // was begun.
  phone.time = FormatLocalTime(kReportTimeFormat);
  phoneTable.SetCell(row, 0, phone.status);
  phoneTable.SetCell(row, 1, phone.time);
  return phone;
}

// Gives an unreached phone an outcome without contacting it. Success stays false, so it counts as
// a failure in the result; RunWatch tells it apart by the status text. No kPhoneStarted is pushed
// for it, which RunProgress makes up for.
PhoneOutcome SettingRun::NotReached(int row, const std::string& time) {
  PhoneOutcome phone = PhoneOf(row);
  phone.status = kRunStoppedStatus;
  phone.reason = "the run was stopped before this phone";
  phone.time = time;
  session_.phoneTable.SetCell(row, 0, phone.status);
  session_.phoneTable.SetCell(row, 1, phone.time);
  return phone;
}

// Appends by path, which fits because UpdateSettingProc has closed its own writer by then. With 12
// of 200 phones reached, the entry reports 188 not updated.
void SettingRun::WriteStopEntry(std::size_t reached) {
  const std::string entry =
      RunStoppedEntry(static_cast<int>(reached), static_cast<int>(plan_.rows.size()));
  if (!AppendWhole(plan_.exchange.logPath, entry))
    NoteFileProblem(FileProblem("The update log file", plan_.exchange.logPath));
}

void SettingRun::UpdateSettingProc() {
  const std::string& logPath = plan_.exchange.logPath;
  const std::string& logName = plan_.exchange.logName;
  const std::vector<int>& rows = plan_.rows;
  result_ = {};
  result_.logPath = logPath;
  TextFileWriter log;
  // The log is tried before any phone is contacted. If it can't be opened, the run ends with
  // reachedPhones false and no phone outcomes.
  if (!log.Open(logPath, TextFileWriter::kAppendExisting)) {
    ShowEndMessage("Open " + logName + " file error!", MessageStyle::kError);
    PushRunEnded();
    return;
  }
  log.Write("========================= Update Report =========================\n");
  if (!log.Close()) {
    // A log that takes no entries would leave every phone's outcome unrecorded: none is
    // contacted.
    NoteFileProblem(FileProblem("The update log file", logPath));
    PushRunEnded();
    return;
  }
  result_.reachedPhones = true;
  Profile::WriteInt("Peer", "Port", kPhonePort);
  // Beside the update log; made when the first phone is about to be written.
  backup_ = std::make_unique<BlockBackup>(std::filesystem::path(logPath).parent_path(),
                                          FormatLocalTime(kFileTimeFormat));

  // Phones start in work-list order; once a stop is asked, every phone not yet taken is not
  // reached, so those form the end of the list.
  const PushState& push = plan_.exchange.push;
  const std::string label = PartLabel(push.bUpdateConfig, push.bUpdatePhoneBook, push.bUpdateFdb);
  // Sized up front so that workers can assign to separate elements without a lock; growing the
  // vector while they run would break that.
  std::vector<PhoneOutcome> outcomes(rows.size());
  std::atomic<std::size_t> reached{0};
  // The callback captures locals by reference and the code below reads the outcomes, so this
  // relies on all workers being done when the call returns.
  ForEachPhone(rows.size(), plan_.phonesAtOnce, plan_.timeouts, host_,
               [&](std::size_t i, PhoneExchange& exchange) {
                 const int index = static_cast<int>(i);
                 PhoneOutcome phone;
                 // Checked once per phone, before it is begun: a stop never interrupts an exchange
                 // already under way.
                 if (stop_) {
                   phone = NotReached(rows[i], FormatLocalTime(kReportTimeFormat));
                 } else {
                   ++reached;
                   exchange.SetBackup(backup_.get());
                   phone = UpdateOnePhone(exchange, index, rows[i], label);
                   if (!exchange.FileProblem().empty()) NoteFileProblem(exchange.FileProblem());
                 }
                 outcomes[i] = phone;  // each position is written by the worker that took it only
                 events_.Push({RunEvent::Kind::kPhoneDone, index, std::move(phone)});
               });
  // Compares counts rather than testing stop_: a stop asked after the last phone was taken changed
  // nothing, so that run is not reported as stopped.
  if (reached < rows.size()) {
    result_.stopped = true;
    WriteStopEntry(reached);
  }
  for (const PhoneOutcome& phone : outcomes)
    ++(phone.success ? result_.successes : result_.failures);
  result_.phones = std::move(outcomes);
  result_.backupPath = backup_->Folder();

  const std::string tableStem = FormatLocalTime("Update%y-%m-%d-%H-%M-%S");
  // Comes after the phones are moved into result_, because the table's lines are built from it,
  // and after the workers have put the final status into the cells.
  if (const auto name = WriteResultsTable(plan_.outputDir, tableStem, plan_.exchange.encoding,
                                          session_.phoneTable, ResultsLinesOf(result_)))
    result_.resultsTablePath = plan_.outputDir + *name;
  else
    NoteFileProblem(FileProblem("The results table", plan_.outputDir + tableStem + ".csv"));

  const std::string summary = SettingRunSummary(static_cast<int>(rows.size()), result_.successes);
  // Reopened for appending, so the summary lands after whatever was added since the heading, such
  // as the stop entry.
  if (log.Open(logPath, TextFileWriter::kAppendExisting)) {
    log.Write(FormatLocalTime(kReportTimeFormat) + "\n" + summary);
    if (!log.Close()) NoteFileProblem(FileProblem("The update log file", logPath));
  } else {
    host_.ShowMessage("Open " + logName + " file error!", MessageStyle::kError);
  }
  ShowEndMessage(summary, MessageStyle::kInformation);
  // The last act of the thread: after this the front end may finish the run at any moment.
  PushRunEnded();
}

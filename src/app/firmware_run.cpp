#include "app/firmware_run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "app/firmware_loader_check.h"
#include "app/results_lines.h"
#include "app/session.h"
#include "config/item_table.h"
#include "firmware/firmware_dispatcher.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_journal.h"
#include "firmware/firmware_options.h"
#include "firmware/firmware_report.h"
#include "firmware/firmware_texts.h"
#include "firmware/loader_process.h"
#include "loader/state_log.h"
#include "platform/new_file.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/results_table.h"

std::string NewRunStateLogKey() {
  static std::atomic<unsigned> counter{0};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return std::string(kDefaultStateLogKey) + "/" + std::to_string(getpid()) + "-" +
         std::to_string(ms) + "-" + std::to_string(counter++);
}

std::optional<RunPlan> AskFirmwarePlan(Session& session, UiHost& host,
                                       const FirmwareDialog& runDialog, std::vector<int> rows) {
  if (!session.Idle()) return std::nullopt;
  FirmwareOptions options(host);
  if (!runDialog(options)) return std::nullopt;
  // No loader is started with an image that would hang it, never end, or split its command
  // line; the image may have changed since it was chosen.
  if (const std::string problem = FirmwareImageProblem(options.FirmwarePath()); !problem.empty()) {
    host.ShowMessage("Firmware update: " + problem + "!", MessageStyle::kError);
    return std::nullopt;
  }
  session.nLoaderMax = options.nUpdateThreads;
  session.strFirmwarePath = options.FirmwarePath();
  return PlanFor(session, std::move(rows));
}

void NameLeftFirmwareJournals(UiHost& host, const std::string& logPath) {
  if (logPath.empty()) return;
  for (const std::filesystem::path& left : LeftFirmwareJournals(logPath))
    host.ShowMessage(LeftJournalNote(left), MessageStyle::kError);
}

FirmwareRun::FirmwareRun(Session& session, UiHost& host, std::filesystem::path loaderPath)
    : RunBase(session, host),
      loaderPath_(std::move(loaderPath)),
      stateLogKey_(NewRunStateLogKey()) {
  if (loaderPath_.empty()) {
    const std::filesystem::path folder = LoaderFolder();
    if (!folder.empty()) loaderPath_ = folder / kLoaderFileName;
  }
}

FirmwareRun::~FirmwareRun() { JoinThread(); }

bool FirmwareRun::Start(RunPlan plan) {
  if (!session_.Idle() || Started()) return false;
  plan_ = std::move(plan);
  environment_ = std::make_unique<LoaderEnvironment>(stateLogKey_);
  BeginThread([this] { FirmwareProc(); });
  return true;
}

void FirmwareRun::RequestStop() {
  RunBase::RequestStop();
  std::lock_guard lock(dispatcherMutex_);
  if (dispatcher_) dispatcher_->RequestStop();
}

void FirmwareRun::OnPhoneStarted(int position, int row) {
  events_.Push({RunEvent::Kind::kPhoneStarted, position, PhoneOf(row)});
}

void FirmwareRun::OnPhoneDone(int position, int row, const std::string& status,
                              const std::string& time) {
  PhoneOutcome phone = PhoneOf(row);
  phone.status = status;
  phone.time = time;
  phone.success = IsFirmwareSuccess(status);
  phone.reason = status == kRunStoppedStatus ? "the run was stopped before this phone"
                                             : FirmwareFailureReason(status);
  // The phone is on disk before anyone hears it ended: a run that is killed later has lost
  // none of the phones it finished. It goes to the run's journal, which the report replaces;
  // without a journal, to the log itself. One entry is one append, whole.
  const std::string entry = FirmwarePhoneEntry({phone.mac, status, time});
  if (journal_.IsOpen()) {
    if (!journal_.Append(entry))
      NoteFileProblem(FileProblem("The firmware run's journal", journal_.Path().string()));
  } else if (!AppendWhole(plan_.exchange.logPath, entry)) {
    NoteFileProblem(FileProblem("The update log file", plan_.exchange.logPath));
  }
  // Each position is written by its own worker only; the run's thread reads them after the
  // dispatcher has joined every worker.
  result_.phones[position] = phone;
  events_.Push({RunEvent::Kind::kPhoneDone, position, std::move(phone)});
}

void FirmwareRun::FirmwareProc() {
  const std::vector<int>& rows = plan_.rows;
  const std::string& logPath = plan_.exchange.logPath;
  const std::string& outputDir = plan_.outputDir;
  result_ = {};
  result_.logPath = logPath;
  result_.reachedPhones = true;
  result_.phones.resize(rows.size());

  // A journal a killed run left holds phones that run finished and never reported: the user
  // hears where it is, in the log and at once.
  for (const std::filesystem::path& left : LeftFirmwareJournals(logPath)) {
    const std::string note = LeftJournalNote(left);
    if (!AppendWhole(logPath, note + "\n"))
      NoteFileProblem(FileProblem("The update log file", logPath));
    host_.ShowMessage(note, MessageStyle::kError);
  }
  (void)journal_.Create(logPath);

  // The run's loaders need the key before the first of them starts. Another program may be
  // deleting the shared parent key at this moment, so its creation is tried again.
  for (int tries = 0; tries < 3 && !Registry::CreateKey(stateLogKey_); ++tries) {
  }

  FirmwareJob job{&session_.phoneTable,           rows,        plan_.firmware.nLoaderMax,
                  plan_.firmware.strFirmwarePath, loaderPath_, stateLogKey_,
                  plan_.firmware.phoneTimeoutMs};
  FirmwareObserver observer{
      [this](int position, int row) { OnPhoneStarted(position, row); },
      [this](int position, int row, const std::string& status, const std::string& time) {
        OnPhoneDone(position, row, status, time);
      }};
  FirmwareDispatcher dispatcher(std::move(job), *environment_, std::move(observer));
  {
    std::lock_guard lock(dispatcherMutex_);
    dispatcher_ = &dispatcher;
  }
  if (stop_) dispatcher.RequestStop();
  const int handled = dispatcher.Run();
  {
    std::lock_guard lock(dispatcherMutex_);
    dispatcher_ = nullptr;
  }
  // Every loader has ended: nothing reads or writes the run's key any more.
  Registry::DeleteKey(stateLogKey_);

  const std::string stoppedTime = FormatLocalTime(kReportTimeFormat);
  result_.stopped = handled < static_cast<int>(rows.size());
  for (int position = handled; position < static_cast<int>(rows.size()); ++position) {
    const int row = rows[position];
    session_.phoneTable.SetCell(row, 0, kRunStoppedStatus);
    session_.phoneTable.SetCell(row, 1, stoppedTime);
    OnPhoneDone(position, row, kRunStoppedStatus, stoppedTime);
  }
  std::vector<FirmwarePhone> reportPhones;
  for (const PhoneOutcome& phone : result_.phones) {
    ++(phone.success ? result_.successes : result_.failures);
    reportPhones.push_back({phone.mac, phone.status, phone.time});
  }

  const std::string tableStem = FormatLocalTime("Firmware%y-%m-%d-%H-%M-%S");
  if (const auto name = WriteResultsTable(outputDir, tableStem, plan_.exchange.encoding,
                                          session_.phoneTable, ResultsLinesOf(result_)))
    result_.resultsTablePath = outputDir + *name;
  else
    NoteFileProblem(FileProblem("The results table", outputDir + tableStem + ".csv"));

  TextFileWriter log;
  if (log.Open(logPath, TextFileWriter::kAppendExisting)) {
    log.Write(FirmwareReportText(reportPhones, FormatLocalTime(kReportTimeFormat)));
    if (result_.stopped) log.Write(RunStoppedEntry(handled, static_cast<int>(rows.size())));
    if (log.Close())
      journal_.Remove();  // the report holds every phone now
    else
      NoteFileProblem(FileProblem("The update log file", logPath));
  } else {
    host_.ShowMessage("Open " + plan_.exchange.logName + " file error!", MessageStyle::kError);
  }
  ShowEndMessage(kFirmwareRunEndText, MessageStyle::kInformation);
  // The last act of the thread: after this the front end may finish the run at any moment.
  PushRunEnded();
}

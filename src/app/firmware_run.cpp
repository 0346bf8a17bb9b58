#include "app/firmware_run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "app/firmware_loader_check.h"
#include "app/telvira_globals.h"
#include "config/item_table.h"
#include "firmware/firmware_dispatcher.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_options.h"
#include "firmware/firmware_report.h"
#include "firmware/firmware_state.h"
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

FirmwareRun::FirmwareRun(UiHost& host, std::filesystem::path loaderPath)
    : RunBase(host), m_loaderPath(std::move(loaderPath)), m_strStateLogKey(NewRunStateLogKey()) {
  if (m_loaderPath.empty()) {
    const std::filesystem::path folder = LoaderFolder();
    if (!folder.empty()) m_loaderPath = folder / kLoaderFileName;
  }
}

FirmwareRun::~FirmwareRun() { JoinThread(); }

bool FirmwareRun::Start(const FirmwareDialog& runDialog) {
  if (bBusy || Started()) return false;
  FirmwareOptions options(m_host);
  if (!runDialog(options)) return false;
  // No loader is started with an image that would hang it, never end, or split its command
  // line; the image may have changed since it was chosen.
  if (const std::string problem = FirmwareImageProblem(options.FirmwarePath()); !problem.empty()) {
    m_host.ShowMessage("Firmware update: " + problem + "!", MessageStyle::kError);
    return false;
  }
  nLoaderMax = options.nUpdateThreads;
  strFirmwarePath = options.FirmwarePath();

  m_rows = WorkListRows();
  m_pEnvironment = std::make_unique<LoaderEnvironment>(m_strStateLogKey);
  BeginThread([this] { FirmwareProc(); });
  return true;
}

void FirmwareRun::RequestStop() {
  RunBase::RequestStop();
  std::lock_guard lock(m_dispatcherMutex);
  if (m_pDispatcher) m_pDispatcher->RequestStop();
}

void FirmwareRun::OnPhoneStarted(int position, int row) {
  PhoneOutcome phone;
  phone.row = row;
  phone.address = phoneTable.Cell(row, col::kIpAddress);
  phone.mac = phoneTable.Cell(row, col::kMac);
  m_events.Push({RunEvent::Kind::kPhoneStarted, position, std::move(phone)});
}

void FirmwareRun::OnPhoneDone(int position, int row, const std::string& status,
                              const std::string& time) {
  PhoneOutcome phone;
  phone.row = row;
  phone.address = phoneTable.Cell(row, col::kIpAddress);
  phone.mac = phoneTable.Cell(row, col::kMac);
  phone.status = status;
  phone.time = time;
  phone.success = IsFirmwareSuccess(status);
  phone.reason = status == kRunStoppedStatus ? "the run was stopped before this phone"
                                             : FirmwareFailureReason(status);
  // The phone is in the update log before anyone hears it ended: a run that is killed later
  // has lost none of the phones it finished. One entry is one append, whole.
  if (!AppendWhole(strLogFilePath, FirmwarePhoneEntry(row)))
    NoteFileProblem(FileProblem("The update log file", strLogFilePath));
  // Each position is written by its own worker only; the run's thread reads them after the
  // dispatcher has joined every worker.
  m_result.phones[position] = phone;
  m_events.Push({RunEvent::Kind::kPhoneDone, position, std::move(phone)});
}

void FirmwareRun::FirmwareProc() {
  m_result = {};
  m_result.logPath = strLogFilePath;
  m_result.reachedPhones = true;
  m_result.phones.resize(m_rows.size());

  // The run's loaders need the key before the first of them starts. Another program may be
  // deleting the shared parent key at this moment, so its creation is tried again.
  for (int tries = 0; tries < 3 && !Registry::CreateKey(m_strStateLogKey); ++tries) {
  }

  FirmwareJob job{m_rows, nLoaderMax, strFirmwarePath, m_loaderPath, m_strStateLogKey};
  FirmwareObserver observer{
      [this](int position, int row) { OnPhoneStarted(position, row); },
      [this](int position, int row, const std::string& status, const std::string& time) {
        OnPhoneDone(position, row, status, time);
      }};
  FirmwareDispatcher dispatcher(std::move(job), *m_pEnvironment, std::move(observer));
  {
    std::lock_guard lock(m_dispatcherMutex);
    m_pDispatcher = &dispatcher;
  }
  if (m_stop) dispatcher.RequestStop();
  const int handled = dispatcher.Run();
  {
    std::lock_guard lock(m_dispatcherMutex);
    m_pDispatcher = nullptr;
  }
  // Every loader has ended: nothing reads or writes the run's key any more.
  Registry::DeleteKey(m_strStateLogKey);

  const std::string stoppedTime = FormatLocalTime(kReportTimeFormat);
  m_result.stopped = handled < static_cast<int>(m_rows.size());
  for (int position = handled; position < static_cast<int>(m_rows.size()); ++position) {
    const int row = m_rows[position];
    phoneTable.SetCell(row, 0, kRunStoppedStatus);
    phoneTable.SetCell(row, 1, stoppedTime);
    OnPhoneDone(position, row, kRunStoppedStatus, stoppedTime);
  }
  for (const PhoneOutcome& phone : m_result.phones)
    ++(phone.success ? m_result.successes : m_result.failures);

  const std::string tableStem = FormatLocalTime("Firmware%y-%m-%d-%H-%M-%S");
  if (const auto name = WriteResultsTable(strStartDir, tableStem, m_rows))
    m_result.resultsTablePath = strStartDir + *name;
  else
    NoteFileProblem(FileProblem("The results table", strStartDir + tableStem + ".csv"));

  TextFileWriter log;
  if (log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    log.Write(FirmwareReportText(m_rows, FormatLocalTime(kReportTimeFormat)));
    if (m_result.stopped) log.Write(RunStoppedEntry(handled, static_cast<int>(m_rows.size())));
    if (!log.Close()) NoteFileProblem(FileProblem("The update log file", strLogFilePath));
  } else {
    m_host.ShowMessage("Open " + strLogFileName + " file error!", MessageStyle::kError);
  }
  m_host.ShowMessage(kFirmwareRunEndText, MessageStyle::kInformation);
  // The last act of the thread: after this the front end may finish the run at any moment.
  PushRunEnded();
}

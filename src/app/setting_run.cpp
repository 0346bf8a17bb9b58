#include "app/setting_run.h"

#include <atomic>
#include <filesystem>

#include "app/phone_workers.h"
#include "app/telvira_globals.h"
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

std::optional<SettingChoice> AskSettingParts(UiHost& host, const SettingDialog& runDialog,
                                             int phonesAtOnceAsked) {
  byFdbBuffer.fill(0);
  byPhoneBookBuffer.fill(0);
  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = false;

  UpdateSettingOptions options(host, byFdbBuffer.data(), byFdbBuffer.size(),
                               byPhoneBookBuffer.data(), byPhoneBookBuffer.size());
  if (!runDialog(options)) return std::nullopt;
  bUpdateConfig = options.nUpdateConfig != 0;
  bUpdatePhoneBook = options.nUpdatePhoneBook != 0;
  bUpdateFdb = options.nUpdateFdb != 0;
  SettingChoice choice;
  choice.phonesAtOnce =
      std::clamp(phonesAtOnceAsked > 0 ? phonesAtOnceAsked : options.PhonesAtOnce(),
                 UpdateSettingOptions::kMinPhonesAtOnce, UpdateSettingOptions::kMaxPhonesAtOnce);
  choice.skipUnchanged = options.nSkipUnchanged != 0;
  return choice;
}

bool SettingRun::Start(const SettingDialog& runDialog) {
  if (bBusy || Started()) return false;
  const std::optional<SettingChoice> choice =
      AskSettingParts(m_host, runDialog, m_nPhonesAtOnceAsked);
  if (!choice) return false;
  bSkipUnchanged = choice->skipUnchanged;
  m_nPhonesAtOnce = choice->phonesAtOnce;
  m_rows = WorkListRows();

  BeginThread([this] { UpdateSettingProc(); });
  return true;
}

PhoneOutcome SettingRun::UpdateOnePhone(PhoneExchange& exchange, int index, int row,
                                        const std::string& partLabel) {
  PhoneOutcome phone;
  phone.row = row;
  phone.address = phoneTable.Cell(row, col::kIpAddress);
  phone.mac = phoneTable.Cell(row, col::kMac);

  const LinkPeer peer{PeerAddressValue(phone.address), kPhonePort};
  // The profile keeps the last phone's address as it always has, but the link takes its
  // peer from here: another process of this user may rewrite the profile at any time.
  Profile::WriteInt("Peer", "IPAddress", peer.hostOrderAddress);
  phoneTable.SetCell(row, 0, "setting,updating...");
  m_events.Push({RunEvent::Kind::kPhoneStarted, index, phone});
  const int result = exchange.UpdatePhoneSetting(row, peer);
  phone.success = IsExchangeSuccess(result);
  phone.status = StatusText(result, partLabel);
  if (!phone.success) phone.reason = exchange.FailureReason();

  phone.time = FormatLocalTime(kReportTimeFormat);
  phoneTable.SetCell(row, 0, phone.status);
  phoneTable.SetCell(row, 1, phone.time);
  return phone;
}

PhoneOutcome SettingRun::NotReached(int row, const std::string& time) {
  PhoneOutcome phone;
  phone.row = row;
  phone.address = phoneTable.Cell(row, col::kIpAddress);
  phone.mac = phoneTable.Cell(row, col::kMac);
  phone.status = kRunStoppedStatus;
  phone.reason = "the run was stopped before this phone";
  phone.time = time;
  phoneTable.SetCell(row, 0, phone.status);
  phoneTable.SetCell(row, 1, phone.time);
  return phone;
}

void SettingRun::WriteStopEntry(std::size_t reached) {
  const std::string entry =
      RunStoppedEntry(static_cast<int>(reached), static_cast<int>(m_rows.size()));
  if (!AppendWhole(strLogFilePath, entry))
    NoteFileProblem(FileProblem("The update log file", strLogFilePath));
}

void SettingRun::UpdateSettingProc() {
  m_result = {};
  m_result.logPath = strLogFilePath;
  TextFileWriter log;
  if (!log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    m_host.ShowMessage("Open " + strLogFileName + " file error!", MessageStyle::kError);
    PushRunEnded();
    return;
  }
  log.Write("========================= Update Report =========================\n");
  if (!log.Close()) {
    // A log that takes no entries would leave every phone's outcome unrecorded: none is
    // contacted.
    NoteFileProblem(FileProblem("The update log file", strLogFilePath));
    PushRunEnded();
    return;
  }
  m_result.reachedPhones = true;
  Profile::WriteInt("Peer", "Port", kPhonePort);
  // Beside the update log; made when the first phone is about to be written.
  m_pBackup = std::make_unique<BlockBackup>(std::filesystem::path(strLogFilePath).parent_path(),
                                            FormatLocalTime(kFileTimeFormat));

  // Phones start in work-list order; once a stop is asked, every phone not yet taken is not
  // reached, so those form the end of the list.
  const std::string label = PartLabel(bUpdateConfig, bUpdatePhoneBook, bUpdateFdb);
  std::vector<PhoneOutcome> outcomes(m_rows.size());
  std::atomic<std::size_t> reached{0};
  ForEachPhone(m_rows.size(), m_nPhonesAtOnce, m_host, [&](std::size_t i, PhoneExchange& exchange) {
    const int index = static_cast<int>(i);
    PhoneOutcome phone;
    if (m_stop) {
      phone = NotReached(m_rows[i], FormatLocalTime(kReportTimeFormat));
    } else {
      ++reached;
      exchange.SetBackup(m_pBackup.get());
      phone = UpdateOnePhone(exchange, index, m_rows[i], label);
      if (!exchange.FileProblem().empty()) NoteFileProblem(exchange.FileProblem());
    }
    outcomes[i] = phone;  // each position is written by the worker that took it only
    m_events.Push({RunEvent::Kind::kPhoneDone, index, std::move(phone)});
  });
  if (reached < m_rows.size()) {
    m_result.stopped = true;
    WriteStopEntry(reached);
  }
  for (const PhoneOutcome& phone : outcomes)
    ++(phone.success ? m_result.successes : m_result.failures);
  m_result.phones = std::move(outcomes);
  m_result.backupPath = m_pBackup->Folder();

  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = bSkipUnchanged = false;
  const std::string tableStem = FormatLocalTime("Update%y-%m-%d-%H-%M-%S");
  if (const auto name = WriteResultsTable(strStartDir, tableStem, m_rows))
    m_result.resultsTablePath = strStartDir + *name;
  else
    NoteFileProblem(FileProblem("The results table", strStartDir + tableStem + ".csv"));

  const std::string summary =
      SettingRunSummary(static_cast<int>(m_rows.size()), m_result.successes);
  if (log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    log.Write(FormatLocalTime(kReportTimeFormat) + "\n" + summary);
    if (!log.Close()) NoteFileProblem(FileProblem("The update log file", strLogFilePath));
  } else {
    m_host.ShowMessage("Open " + strLogFileName + " file error!", MessageStyle::kError);
  }
  m_host.ShowMessage(summary, MessageStyle::kInformation);
  // The last act of the thread: after this the front end may finish the run at any moment.
  PushRunEnded();
}

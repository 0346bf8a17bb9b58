#include "app/setting_run.h"

#include <array>

#include "app/telvira_globals.h"
#include "config/item_table.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/phone_exchange.h"
#include "push/results_table.h"
#include "push/setting_report.h"
#include "push/update_setting_options.h"

namespace {

// The commands that could disturb a run: grayed at its start, enabled at its end.
constexpr std::array<int, 6> kRunCommands = {cmd::kUpdateSetting,  cmd::kUpdateFirmware,
                                             cmd::kCreateTemplate, cmd::kOpen,
                                             cmd::kClose,          cmd::kExit};

void EnableRunCommands(UiHost& ui, bool enable) {
  for (int command : kRunCommands) ui.EnableCommand(command, enable);
}

}  // namespace

SettingRun::~SettingRun() {
  if (m_thread.joinable()) m_thread.join();
}

bool SettingRun::Start(const SettingDialog& runDialog) {
  if (bBusy || Started()) return false;

  byFdbBuffer.fill(0);
  byPhoneBookBuffer.fill(0);
  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = false;

  UpdateSettingOptions options(m_host, byFdbBuffer.data(), byFdbBuffer.size(),
                               byPhoneBookBuffer.data(), byPhoneBookBuffer.size());
  if (!runDialog(options)) return false;
  bUpdateConfig = options.nUpdateConfig != 0;
  bUpdatePhoneBook = options.nUpdatePhoneBook != 0;
  bUpdateFdb = options.nUpdateFdb != 0;

  const int count = workList.empty() ? 0 : workList[0];
  m_rows.clear();
  for (int i = 1; i <= count && i < static_cast<int>(workList.size()); ++i)
    m_rows.push_back(workList[i]);

  bBusy = true;
  EnableRunCommands(m_host, false);
  m_thread = std::thread([this] { UpdateSettingProc(); });
  return true;
}

void SettingRun::Finish() {
  if (m_finished) return;
  if (m_thread.joinable()) m_thread.join();
  EnableRunCommands(m_host, true);
  bBusy = false;
  m_finished = true;
}

void SettingRun::FollowToEnd(const std::function<void(const RunEvent&)>& onEvent) {
  if (!Started()) return;
  while (!m_finished) {
    m_events.WaitForEvent(1000);
    for (const RunEvent& event : m_events.TakeAll()) {
      if (onEvent) onEvent(event);
      if (event.kind == RunEvent::Kind::kRunEnded) Finish();
    }
  }
}

PhoneOutcome SettingRun::UpdateOnePhone(int index, int row, const std::string& partLabel) {
  PhoneOutcome phone;
  phone.row = row;
  phone.address = phoneTable.Cell(row, col::kIpAddress);
  phone.mac = phoneTable.Cell(row, col::kMac);

  if (m_stop) {
    phone.status = kRunStoppedStatus;
  } else {
    const LinkPeer peer{PeerAddressValue(phone.address), kPhonePort};
    // The profile keeps the last phone's address as it always has, but the link takes its
    // peer from here: another process of this user may rewrite the profile at any time.
    Profile::WriteInt("Peer", "IPAddress", peer.hostOrderAddress);
    phoneTable.SetCell(row, 0, "setting,updating...");
    m_events.Push({RunEvent::Kind::kPhoneStarted, index, phone});
    const int result = UpdatePhoneSetting(row, peer);
    phone.success = result == kExchangeSuccess;
    phone.status = StatusText(result, partLabel);
  }
  phone.time = FormatLocalTime(kReportTimeFormat);
  phoneTable.SetCell(row, 0, phone.status);
  phoneTable.SetCell(row, 1, phone.time);
  return phone;
}

void SettingRun::UpdateSettingProc() {
  m_result = {};
  m_result.logPath = strLogFilePath;
  TextFileWriter log;
  if (!log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    m_host.ShowMessage("Open " + strLogFileName + " file error!", MessageStyle::kError);
    m_events.Push({RunEvent::Kind::kRunEnded, -1, {}});
    return;
  }
  log.Write("========================= Update Report =========================\n");
  log.Close();
  m_result.reachedPhones = true;
  ProcessPhoneExchange().SetHost(&m_host);
  Profile::WriteInt("Peer", "Port", kPhonePort);

  const std::string label = PartLabel(bUpdateConfig, bUpdatePhoneBook, bUpdateFdb);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    PhoneOutcome phone = UpdateOnePhone(static_cast<int>(i), m_rows[i], label);
    ++(phone.success ? m_result.successes : m_result.failures);
    m_result.phones.push_back(phone);
    m_events.Push({RunEvent::Kind::kPhoneDone, static_cast<int>(i), std::move(phone)});
  }

  ProcessPhoneExchange().SetHost(nullptr);
  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = false;
  const std::string tableStem = FormatLocalTime("Update%y-%m-%d-%H-%M-%S");
  if (const auto name = WriteResultsTable(strStartDir, tableStem, m_rows))
    m_result.resultsTablePath = strStartDir + *name;

  const std::string summary =
      SettingRunSummary(static_cast<int>(m_rows.size()), m_result.successes);
  if (log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    log.Write(FormatLocalTime(kReportTimeFormat) + "\n" + summary);
    log.Close();
  } else {
    m_host.ShowMessage("Open " + strLogFileName + " file error!", MessageStyle::kError);
  }
  m_host.ShowMessage(summary, MessageStyle::kInformation);
  // The last act of the thread: after this the front end may finish the run at any moment.
  m_events.Push({RunEvent::Kind::kRunEnded, -1, {}});
}

#include "app/setting_run.h"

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

  m_rows = WorkListRows();

  BeginThread([this] { UpdateSettingProc(); });
  return true;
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
    PushRunEnded();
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
  PushRunEnded();
}

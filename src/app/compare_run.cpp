#include "app/compare_run.h"

#include <algorithm>
#include <filesystem>

#include "app/phone_workers.h"
#include "app/telvira_globals.h"
#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/new_file.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/config_block.h"
#include "push/patch_block.h"
#include "push/phone_exchange.h"
#include "push/setting_report.h"
#include "push/update_setting_options.h"

bool CompareRun::Start(const SettingDialog& runDialog) {
  if (bBusy || Started()) return false;
  // A compare writes nothing: skipping unchanged blocks does not apply to it.
  const std::optional<SettingChoice> choice =
      AskSettingParts(m_host, runDialog, m_nPhonesAtOnceAsked);
  if (!choice) return false;
  m_parts = ChosenParts();
  m_nPhonesAtOnce = choice->phonesAtOnce;
  m_rows = WorkListRows();
  BeginThread([this] { CompareProc(); });
  return true;
}

std::vector<int> CompareRun::DifferingRows() const {
  std::vector<int> rows;
  for (std::size_t i = 0; i < m_compares.size() && i < m_result.phones.size(); ++i)
    if (m_compares[i].compared && !m_compares[i].diff.Same())
      rows.push_back(m_result.phones[i].row);
  return rows;
}

PhoneOutcome CompareRun::CompareOnePhone(PhoneExchange& exchange, int index, int row,
                                         const std::string& partLabel, PhoneCompare& compare) {
  PhoneOutcome phone;
  phone.row = row;
  phone.address = phoneTable.Cell(row, col::kIpAddress);
  phone.mac = phoneTable.Cell(row, col::kMac);
  if (m_stop) {
    phone.status = kRunStoppedStatus;
  } else {
    phoneTable.SetCell(row, 0, "comparing...");
    m_events.Push({RunEvent::Kind::kPhoneStarted, index, phone});
    exchange.SetPeer({PeerAddressValue(phone.address), kPhonePort});
    exchange.SetPhoneName(phone.mac + " at " + phone.address);
    exchange.BeginPhone();
    std::vector<std::uint8_t> read(kConfigBlockSize, 0);
    if (!IsContactableAddress(phone.address)) {
      phone.status = StatusText(kExchangeLinkError, partLabel);
      phone.reason = kNotContactedReason;
    } else if (!exchange.ReadConfigBlock(read.data())) {
      phone.status = StatusText(kExchangeLinkError, partLabel);
      phone.reason = exchange.FailureReason();
    } else {
      std::vector<std::uint8_t> patched = read;
      int refused = -1;
      if (!PatchConfigBlock(patched.data(), row, m_parts, &refused)) {
        phone.status = StatusText(kExchangeConfigError, partLabel);
        phone.reason = EncoderRefusalReason(refused);
      } else {
        compare.compared = true;
        compare.diff = CompareBlocks(read.data(), patched.data(), m_parts);
        phone.status = CompareStatusText(compare.diff);
        phone.success = true;
      }
    }
  }
  phone.time = FormatLocalTime(kReportTimeFormat);
  phoneTable.SetCell(row, 0, phone.status);
  phoneTable.SetCell(row, 1, phone.time);
  return phone;
}

void CompareRun::CompareProc() {
  m_result = {};
  m_result.logPath = strLogFilePath;
  m_result.reachedPhones = true;
  const std::string label = PartLabel(m_parts.config, m_parts.phoneBook, m_parts.fdb);
  m_result.phones.resize(m_rows.size());
  m_compares.assign(m_rows.size(), {});

  ForEachPhone(m_rows.size(), m_nPhonesAtOnce, m_host, [&](std::size_t i, PhoneExchange& exchange) {
    const int index = static_cast<int>(i);
    PhoneOutcome phone = CompareOnePhone(exchange, index, m_rows[i], label, m_compares[i]);
    m_result.phones[i] = phone;
    m_events.Push({RunEvent::Kind::kPhoneDone, index, std::move(phone)});
  });
  for (const PhoneOutcome& phone : m_result.phones) {
    ++(phone.success ? m_result.successes : m_result.failures);
    if (phone.status == kRunStoppedStatus) m_result.stopped = true;
  }
  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = false;

  // Beside the update log, in the encoding the administrator's files use.
  const std::filesystem::path dir = std::filesystem::path(strLogFilePath).parent_path();
  TextFileWriter report;
  const std::string stem = FormatLocalTime("Diff%y-%m-%d-%H-%M-%S");
  if (const auto name = CreateNewTextFile(report, dir, stem, ".txt")) {
    const std::string text =
        CompareReportText(m_result.phones, m_compares, strConfigFileName, label);
    const bool written = report.Write(TextToWrite(text));
    if (report.Close() && written)
      m_strReportPath = (dir / *name).string();
    else
      NoteFileProblem(FileProblem("The diff report", (dir / *name).string()));
  } else {
    NoteFileProblem(FileProblem("The diff report", (dir / (stem + ".txt")).string()));
  }
  std::string summary = CompareSummary(m_compares);
  if (!m_strReportPath.empty())
    summary += "\nPlease check the diff report " + m_strReportPath + "!";
  m_host.ShowMessage(summary, MessageStyle::kInformation);
  PushRunEnded();
}

std::string CompareReportText(const std::vector<PhoneOutcome>& phones,
                              const std::vector<PhoneCompare>& compares,
                              const std::string& configFile, const std::string& partLabel) {
  std::string text = "========================= Compare Report =========================\n";
  text += "Configuration file: " + configFile + "\nParts: " + partLabel + "\n" +
          FormatLocalTime(kReportTimeFormat) + "\n\n";
  for (std::size_t i = 0; i < phones.size() && i < compares.size(); ++i) {
    const PhoneOutcome& phone = phones[i];
    text += "Phone(" + phone.mac + ") " + phone.address + ": " + phone.status;
    if (!phone.reason.empty()) text += " (" + phone.reason + ")";
    text += "\n";
    for (const std::string& line : compares[i].diff.lines) text += "  " + line + "\n";
  }
  return text + "\n" + CompareSummary(compares) + "\n";
}

std::string CompareSummary(const std::vector<PhoneCompare>& compares) {
  int same = 0, differ = 0, failed = 0;
  for (const PhoneCompare& c : compares) ++(!c.compared ? failed : c.diff.Same() ? same : differ);
  return std::to_string(compares.size()) + " phones compared: " + std::to_string(same) +
         " same as file, " + std::to_string(differ) + " differ, " + std::to_string(failed) +
         " not compared.";
}

#include "app/restore_run.h"

#include <algorithm>

#include "app/phone_workers.h"
#include "app/telvira_globals.h"
#include "platform/new_file.h"
#include "platform/phone_lock.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/block_backup.h"
#include "push/block_diff.h"
#include "push/config_block.h"
#include "push/phone_exchange.h"
#include "push/setting_report.h"
#include "push/update_setting_options.h"

RestoreRun::~RestoreRun() { JoinThread(); }

bool RestoreRun::Start(const std::filesystem::path& folder, const std::set<int>& lines) {
  if (bBusy || Started()) return false;
  const std::optional<BackupIndex> index = LoadBackupFolder(folder, m_strProblem);
  if (index) {
    m_folder = folder;
    m_targets.clear();
    for (const BackupEntry& e : index->entries) m_targets.push_back({e, ""});
    for (const RefusedEntry& r : index->refused) {
      BackupEntry entry;
      entry.mac = r.mac;
      entry.address = r.address;
      entry.line = r.line;
      m_targets.push_back({entry, "line " + std::to_string(r.line) + " of the index: " + r.reason});
    }
    std::sort(m_targets.begin(), m_targets.end(),
              [](const Target& a, const Target& b) { return a.entry.line < b.entry.line; });
    if (!lines.empty()) {
      std::erase_if(m_targets,
                    [&lines](const Target& t) { return lines.count(t.entry.line) == 0; });
    }
    if (m_targets.empty()) m_strProblem = "the index of " + folder.string() + " names no phone";
  }
  if (!m_strProblem.empty()) {
    m_host.ShowMessage(m_strProblem, MessageStyle::kError);
    return false;
  }
  if (m_confirm) {
    std::vector<std::pair<std::string, std::string>> phones;
    for (const Target& t : m_targets)
      if (t.refused.empty()) phones.emplace_back(t.entry.mac, t.entry.address);
    if (!m_confirm(phones, folder)) return false;
  }
  m_nPhonesAtOnce = std::clamp(m_nPhonesAtOnce, UpdateSettingOptions::kMinPhonesAtOnce,
                               UpdateSettingOptions::kMaxPhonesAtOnce);
  BeginThread([this] { RestoreProc(); });
  return true;
}

PhoneOutcome RestoreRun::RestoreOnePhone(PhoneExchange& exchange, const Target& target,
                                         std::string& log) {
  PhoneOutcome phone;
  phone.address = target.entry.address;
  phone.mac = target.entry.mac;
  const std::string stamp = FormatLocalTime(kReportTimeFormat);
  const std::string name = "Phone(" + (phone.mac.empty() ? phone.address : phone.mac) + ")";
  auto refuse = [&](const std::string& reason) {
    phone.status = kRestoreRefused;
    phone.reason = reason;
    log = stamp + "\nERROR: " + name + " restore refused: " + reason + "\n\n";
  };

  std::vector<std::uint8_t> stored, current(kConfigBlockSize, 0);
  if (!target.refused.empty()) {
    refuse(target.refused);
  } else if (!LoadStoredBlock(m_folder, target.entry, stored, phone.reason)) {
    refuse(phone.reason);
  } else {
    exchange.SetPeer({PeerAddressValue(phone.address), kPhonePort});
    exchange.SetPhoneName(phone.mac + " at " + phone.address);
    // The phone is this restore's alone from its read to its commit.
    PhoneLock lock;
    const bool locked = exchange.TakePhoneLock(lock, phone.address);
    exchange.BeginPhone();
    if (!locked) {
      phone.status = kRestoreFailed;
      phone.reason = exchange.FailureReason();
      log = stamp + "\nERROR: " + name + " another run is updating this phone, not contacted!\n\n";
    } else if (!exchange.ReadConfigBlock(current.data())) {
      phone.status = kRestoreFailed;
      phone.reason = "its block could not be read: " + exchange.FailureReason();
      log = stamp + "\nERROR: " + name + " TCP/IP connect error!\n\n";
    } else {
      const std::string holds = BlockSha256(current.data());
      KeptBlock kept;
      std::string problem;
      if (holds == target.entry.sha256Read) {
        phone.status = kRestoreUnchanged;
        phone.success = true;
        log = stamp + "\n" + name + " already holds its block of the backup, not written!\n\n";
      } else if (holds != target.entry.sha256Written && !m_bForce) {
        // Someone wrote the phone after the run, or another phone answers at the address: its
        // block is not the run's to take back.
        refuse(
            "the phone's block has changed since the run (it is neither the block the run "
            "wrote nor the one it replaced)");
      } else if (!m_pUndo->Keep(current.data(), stored.data(), target.entry.row, phone.mac,
                                phone.address, kept, problem)) {
        phone.status = kRestoreFailed;
        phone.reason = "the block it holds could not be kept first: " + problem;
        log = stamp + "\nERROR: " + name + " backup error, not written!\n\n";
      } else if (!exchange.WriteConfigBlock(stored.data())) {
        m_pUndo->Finish(kept,
                        exchange.CommitSent() ? kBackupCommitUnacknowledged : kBackupNotWritten);
        phone.status = kRestoreFailed;
        phone.reason = "the stored block could not be written: " + exchange.FailureReason();
        log = stamp + "\nERROR: " + name + " TCP/IP write error!\n\n";
      } else {
        m_pUndo->Finish(kept, kBackupWritten);
        phone.status = kRestoreSuccess;
        phone.success = true;
        log = stamp + "\n" + name + " restore from backup success!\n\n";
      }
    }
  }
  phone.time = FormatLocalTime(kReportTimeFormat);
  return phone;
}

void RestoreRun::RestoreProc() {
  m_result = {};
  TextFileWriter log;
  const auto logName =
      CreateNewTextFile(log, strStartDir, FormatLocalTime("Log%y-%m-%d-%H-%M-%S"), ".txt");
  if (!logName) {
    m_host.ShowMessage("The update log file could not be created in " + strStartDir + "!",
                       MessageStyle::kError);
    PushRunEnded();
    return;
  }
  m_result.logPath = strStartDir + *logName;
  m_result.reachedPhones = true;
  log.Write(
      "========================= Restore Report =========================\n"
      "Backup folder: " +
      m_folder.string() + "\n");
  if (!log.Close()) {
    NoteFileProblem(FileProblem("The update log file", m_result.logPath));
    m_result.reachedPhones = false;
    PushRunEnded();
    return;
  }

  m_pUndo = std::make_unique<BlockBackup>(strStartDir, FormatLocalTime(kFileTimeFormat));
  m_result.phones.resize(m_targets.size());
  ForEachPhone(m_targets.size(), m_nPhonesAtOnce, m_host,
               [&](std::size_t i, PhoneExchange& exchange) {
                 const int index = static_cast<int>(i);
                 PhoneOutcome started;
                 started.address = m_targets[i].entry.address;
                 started.mac = m_targets[i].entry.mac;
                 if (m_stop) {
                   started.status = kRunStoppedStatus;
                   started.time = FormatLocalTime(kReportTimeFormat);
                   m_result.phones[i] = started;
                   m_events.Push({RunEvent::Kind::kPhoneDone, index, std::move(started)});
                   return;
                 }
                 m_events.Push({RunEvent::Kind::kPhoneStarted, index, started});
                 std::string entries;
                 PhoneOutcome phone = RestoreOnePhone(exchange, m_targets[i], entries);
                 // Each phone's entries as one block, so phones side by side never mix.
                 if (!AppendWhole(m_result.logPath, entries))
                   NoteFileProblem(FileProblem("The update log file", m_result.logPath));
                 m_result.phones[i] = phone;
                 m_events.Push({RunEvent::Kind::kPhoneDone, index, std::move(phone)});
               });
  m_result.backupPath = m_pUndo->Folder();
  std::vector<int> lines;
  for (std::size_t i = 0; i < m_result.phones.size(); ++i) {
    const PhoneOutcome& phone = m_result.phones[i];
    ++(phone.success ? m_result.successes : m_result.failures);
    if (phone.status == kRunStoppedStatus) m_result.stopped = true;
    lines.push_back(m_targets[i].entry.line);
  }
  const std::string stem = FormatLocalTime("Restore%y-%m-%d-%H-%M-%S");
  if (const auto name =
          WriteNewBinaryFile(strStartDir, stem, ".csv", RestoreTableText(m_result.phones, lines)))
    m_result.resultsTablePath = strStartDir + *name;
  else
    NoteFileProblem(FileProblem("The results table", strStartDir + stem + ".csv"));
  if (!m_pUndo->Problem().empty()) NoteFileProblem(m_pUndo->Problem());

  const std::string summary =
      RestoreSummary(static_cast<int>(m_targets.size()), m_result.successes);
  if (log.Open(m_result.logPath, TextFileWriter::kAppendExisting)) {
    if (m_result.stopped) {
      const int total = static_cast<int>(m_result.phones.size());
      const auto notReached = std::count_if(
          m_result.phones.begin(), m_result.phones.end(),
          [](const PhoneOutcome& phone) { return phone.status == kRunStoppedStatus; });
      log.Write(RunStoppedEntry(total - static_cast<int>(notReached), total));
    }
    log.Write(FormatLocalTime(kReportTimeFormat) + "\n" + summary);
    if (!log.Close()) NoteFileProblem(FileProblem("The update log file", m_result.logPath));
  }
  m_host.ShowMessage(summary, MessageStyle::kInformation);
  PushRunEnded();
}

std::string RestoreSummary(int phones, int successes) {
  return std::to_string(phones) + " phones in backup together.\n" + std::to_string(successes) +
         " restore success!\n" + std::to_string(phones - successes) +
         " Failed!\nPlease check update Log file!";
}

std::string RestoreTableText(const std::vector<PhoneOutcome>& phones,
                             const std::vector<int>& indexLines) {
  // A reason may name a folder, which may hold commas or quotes: it is quoted as a
  // spreadsheet reads it.
  auto quoted = [](const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  std::string text = "Index line,MAC address,IP address,Update result,Update time,Reason\r\n";
  for (std::size_t i = 0; i < phones.size(); ++i) {
    const PhoneOutcome& p = phones[i];
    text += std::to_string(i < indexLines.size() ? indexLines[i] : 0) + "," + p.mac + "," +
            p.address + "," + p.status + "," + p.time + "," + quoted(p.reason) + "\r\n";
  }
  return text;
}

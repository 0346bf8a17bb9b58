/*
 * Takes back what an earlier run wrote, phone by phone, with a check before each write. Start
 * turns the folder's index into targets_, refused lines included, and asks for confirmation before
 * the thread begins. RestoreProc creates the log, sets up undo_ and lets ForEachPhone call
 * RestoreOnePhone for each target not stopped; then it writes the results table and the summary.
 * For each phone the order is lock, read, compare, keep, write, and the outcome of the write is
 * then recorded in undo_. The log is closed while the workers run, as they append to it by its
 * path.
 */
#include "app/restore_run.h"

#include <algorithm>

#include "app/phone_workers.h"
#include "app/session.h"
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

// The thread uses members of this class, so it must have ended before they are destroyed; joining
// in the base class's destructor would be too late.
RestoreRun::~RestoreRun() { JoinThread(); }

// A busy session or a second start returns false without a box. A declined confirmation does so
// too, while a problem with the folder or the lines is shown first.
bool RestoreRun::Start(const std::filesystem::path& folder, const std::set<int>& lines) {
  if (!session_.Idle() || Started()) return false;
  const std::optional<BackupIndex> index = LoadBackupFolder(folder, problem_);
  if (index) {
    folder_ = folder;
    key_ = index->key;
    targets_.clear();
    for (const BackupEntry& e : index->entries) targets_.push_back({e, ""});
    // A refused line becomes a target as well, so that it appears in the log and the table and
    // counts as failed instead of vanishing.
    for (const RefusedEntry& r : index->refused) {
      BackupEntry entry;
      entry.mac = r.mac;
      entry.address = r.address;
      entry.line = r.line;
      targets_.push_back({entry, "line " + std::to_string(r.line) + " of the index: " + r.reason});
    }
    std::sort(targets_.begin(), targets_.end(),
              [](const Target& a, const Target& b) { return a.entry.line < b.entry.line; });
    if (!lines.empty()) {
      std::erase_if(targets_, [&lines](const Target& t) { return lines.count(t.entry.line) == 0; });
    }
    if (targets_.empty()) problem_ = "the index of " + folder.string() + " names no phone";
  }
  if (!problem_.empty()) {
    host_.ShowMessage(problem_, MessageStyle::kError);
    return false;
  }
  if (confirm_) {
    // May be empty when every chosen line was refused; the question is asked all the same.
    std::vector<std::pair<std::string, std::string>> phones;
    for (const Target& t : targets_)
      if (t.refused.empty()) phones.emplace_back(t.entry.mac, t.entry.address);
    if (!confirm_(phones, folder)) return false;
  }
  phonesAtOnce_ = std::clamp(phonesAtOnce_, UpdateSettingOptions::kMinPhonesAtOnce,
                             UpdateSettingOptions::kMaxPhonesAtOnce);
  outputDir_ = session_.strStartDir;
  timeouts_ = session_.exchangeTimeouts;
  BeginThread([this] { RestoreProc(); });
  return true;
}

// Runs on a worker. Each path sets the status and fills log with one complete entry, which the
// caller appends; nothing is written to the log file here.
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
  // Both refusals come before SetPeer, so a phone with a bad index line or a bad stored block is
  // not even contacted.
  if (!target.refused.empty()) {
    refuse(target.refused);
  } else if (!LoadStoredBlock(folder_, target.entry, stored, phone.reason)) {
    refuse(phone.reason);
  } else {
    exchange.SetPeer({PeerAddressValue(phone.address), kPhonePort});
    exchange.SetPhoneName(phone.mac + " at " + phone.address);
    // The phone is this restore's alone from its read to its commit.
    PhoneLock lock;
    // The lock object lives to the end of this branch, so it spans the comparison, the undo copy
    // and the write. Were it released after the read, another run could change the block between
    // the check and the write.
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
      // Say the run read block A and wrote block B. A phone holding A is done, one holding B is
      // restored, and one holding C is refused unless force_ is set. A is tested first, so a phone
      // that already holds it is not written even with force_.
      const std::string holds = BlockSha256(current.data());
      KeptBlock kept;
      std::string problem;
      if (holds == target.entry.sha256Read) {
        phone.status = kRestoreUnchanged;
        phone.success = true;
        log = stamp + "\n" + name + " already holds its block of the backup, not written!\n\n";
      } else if (holds != target.entry.sha256Written && !force_) {
        // Someone wrote the phone after the run, or another phone answers at the address: its
        // block is not the run's to take back.
        refuse(
            "the phone's block has changed since the run (it is neither the block the run "
            "wrote nor the one it replaced)");
      } else if (!undo_->Keep(current.data(), stored.data(), target.entry.key, phone.mac,
                              phone.address, kept, problem)) {
        // The write is reached only once the undo copy is kept, so a full disk, for example, costs
        // this phone its restore but not its present block.
        phone.status = kRestoreFailed;
        phone.reason = "the block it holds could not be kept first: " + problem;
        log = stamp + "\nERROR: " + name + " backup error, not written!\n\n";
      } else if (!exchange.WriteConfigBlock(stored.data())) {
        // If the commit was sent but the write still failed, the phone may hold either block, and
        // the undo backup records that doubt. If it was not sent, the block counts as not written.
        undo_->Finish(kept,
                      exchange.CommitSent() ? kBackupCommitUnacknowledged : kBackupNotWritten);
        phone.status = kRestoreFailed;
        phone.reason = "the stored block could not be written: " + exchange.FailureReason();
        log = stamp + "\nERROR: " + name + " TCP/IP write error!\n\n";
      } else {
        undo_->Finish(kept, kBackupWritten);
        phone.status = kRestoreSuccess;
        phone.success = true;
        log = stamp + "\n" + name + " restore from backup success!\n\n";
      }
    }
  }
  phone.time = FormatLocalTime(kReportTimeFormat);
  return phone;
}

// Every way out ends with PushRunEnded, also the early ones; a new return needs it too.
void RestoreRun::RestoreProc() {
  result_ = {};
  TextFileWriter log;
  const auto logName =
      CreateNewTextFile(log, outputDir_, FormatLocalTime("Log%y-%m-%d-%H-%M-%S"), ".txt");
  if (!logName) {
    ShowEndMessage("The update log file could not be created in " + outputDir_ + "!",
                   MessageStyle::kError);
    PushRunEnded();
    return;
  }
  result_.logPath = outputDir_ + *logName;
  result_.reachedPhones = true;
  log.Write(
      "========================= Restore Report =========================\n"
      "Backup folder: " +
      folder_.string() + "\n");
  // Closing here shows whether the log can be written before any phone is touched. If it cannot,
  // the run ends and reachedPhones is taken back.
  if (!log.Close()) {
    NoteFileProblem(FileProblem("The update log file", result_.logPath));
    result_.reachedPhones = false;
    PushRunEnded();
    return;
  }

  // Keyed as the folder it restores: each block it overwrites is kept under its entry's key.
  undo_ = std::make_unique<BlockBackup>(outputDir_, FormatLocalTime(kFileTimeFormat), key_);
  // Full size before the workers start: each writes the element of its own index, and targets_ is
  // only read meanwhile.
  result_.phones.resize(targets_.size());
  ForEachPhone(targets_.size(), phonesAtOnce_, timeouts_, host_,
               [&](std::size_t i, PhoneExchange& exchange) {
                 const int index = static_cast<int>(i);
                 PhoneOutcome started;
                 started.address = targets_[i].entry.address;
                 started.mac = targets_[i].entry.mac;
                 // A phone not yet begun gets no started event and no log entry, just its row in
                 // the table.
                 if (stop_) {
                   started.status = kRunStoppedStatus;
                   started.time = FormatLocalTime(kReportTimeFormat);
                   result_.phones[i] = started;
                   events_.Push({RunEvent::Kind::kPhoneDone, index, std::move(started)});
                   return;
                 }
                 events_.Push({RunEvent::Kind::kPhoneStarted, index, started});
                 std::string entries;
                 PhoneOutcome phone = RestoreOnePhone(exchange, targets_[i], entries);
                 // Each phone's entries as one block, so phones side by side never mix.
                 if (!AppendWhole(result_.logPath, entries))
                   NoteFileProblem(FileProblem("The update log file", result_.logPath));
                 // Copied before the event takes the outcome over by move; the other way round
                 // would leave an empty row in the table.
                 result_.phones[i] = phone;
                 events_.Push({RunEvent::Kind::kPhoneDone, index, std::move(phone)});
               });
  result_.backupPath = undo_->Folder();
  std::vector<int> lines;
  for (std::size_t i = 0; i < result_.phones.size(); ++i) {
    const PhoneOutcome& phone = result_.phones[i];
    // Phones not reached because of a stop count as failures, so both counts together give the
    // number of targets.
    ++(phone.success ? result_.successes : result_.failures);
    if (phone.status == kRunStoppedStatus) result_.stopped = true;
    lines.push_back(targets_[i].entry.line);
  }
  const std::string stem = FormatLocalTime("Restore%y-%m-%d-%H-%M-%S");
  if (const auto name =
          WriteNewBinaryFile(outputDir_, stem, ".csv", RestoreTableText(result_.phones, lines)))
    result_.resultsTablePath = outputDir_ + *name;
  else
    NoteFileProblem(FileProblem("The results table", outputDir_ + stem + ".csv"));
  // The results of undo_'s Finish calls are not looked at phone by phone; a problem it has to
  // report is passed on once here.
  if (!undo_->Problem().empty()) NoteFileProblem(undo_->Problem());

  const std::string summary = RestoreSummary(static_cast<int>(targets_.size()), result_.successes);
  if (log.Open(result_.logPath, TextFileWriter::kAppendExisting)) {
    if (result_.stopped) {
      const int total = static_cast<int>(result_.phones.size());
      const auto notReached = std::count_if(
          result_.phones.begin(), result_.phones.end(),
          [](const PhoneOutcome& phone) { return phone.status == kRunStoppedStatus; });
      // Of 5 phones with 2 not reached, the entry is given 3 and 5.
      log.Write(RunStoppedEntry(total - static_cast<int>(notReached), total));
    }
    log.Write(FormatLocalTime(kReportTimeFormat) + "\n" + summary);
    if (!log.Close()) NoteFileProblem(FileProblem("The update log file", result_.logPath));
  }
  // Shown after the log is closed, since the summary sends the reader to that file.
  ShowEndMessage(summary, MessageStyle::kInformation);
  PushRunEnded();
}

// Everything that is not a success is counted as failed, so refused and unreached phones are
// included, while phones that already held their block count as restored.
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
    // A quote inside the text is doubled: a "b" becomes "a ""b""". An empty reason becomes a pair
    // of quotes.
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  std::string text = "Index line,MAC address,IP address,Update result,Update time,Reason\r\n";
  for (std::size_t i = 0; i < phones.size(); ++i) {
    const PhoneOutcome& p = phones[i];
    // Only the reason is quoted. The other cells go in as they stand, so a status text must not
    // hold a comma. A phone without an index line gets 0.
    text += std::to_string(i < indexLines.size() ? indexLines[i] : 0) + "," + p.mac + "," +
            p.address + "," + p.status + "," + p.time + "," + quoted(p.reason) + "\r\n";
  }
  return text;
}

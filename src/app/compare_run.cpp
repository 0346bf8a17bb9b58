/*
 * Reads each phone's block, patches a copy from the phone table and compares the two, so a
 * difference is what a push would change. Start stores the plan and begins the thread; CompareProc
 * hands the rows to workers, then counts the outcomes, writes the report and ends the run.
 * Outcomes and compares lie in two vectors that share the work list's index, and the counts, the
 * report and DifferingRows rely on that pairing.
 */
#include "app/compare_run.h"

#include <algorithm>
#include <filesystem>

#include "app/phone_workers.h"
#include "app/session.h"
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

bool CompareRun::Start(RunPlan plan) {
  if (!session_.Idle() || Started()) return false;
  // The plan is complete before the thread begins, because CompareProc and its workers read it
  // without a lock.
  plan_ = std::move(plan);
  plan_.exchange.push.bSkipUnchanged = false;
  BeginThread([this] { CompareProc(); });
  return true;
}

std::vector<int> CompareRun::DifferingRows() const {
  std::vector<int> rows;
  // The index is a work-list position, while the value returned is the phone's row in the table. A
  // phone that could not be compared is left out, since nothing is known of its settings.
  for (std::size_t i = 0; i < compares_.size() && i < result_.phones.size(); ++i)
    if (compares_[i].compared && !compares_[i].diff.Same()) rows.push_back(result_.phones[i].row);
  return rows;
}

// Success means that the comparison took place, even when settings differ. On every other path
// compare keeps compared false and the status tells why.
PhoneOutcome CompareRun::CompareOnePhone(PhoneExchange& exchange, int index, int row,
                                         const std::string& partLabel, PhoneCompare& compare) {
  PhoneTable& phoneTable = session_.phoneTable;
  PhoneOutcome phone = PhoneOf(row);
  // Stop is looked at only here, so a phone already begun is carried to its end. A phone stopped
  // here gets no started event, but its done event still follows.
  if (stop_) {
    phone.status = kRunStoppedStatus;
  } else {
    phoneTable.SetCell(row, 0, "comparing...");
    events_.Push({RunEvent::Kind::kPhoneStarted, index, phone});
    exchange.SetPeer({PeerAddressValue(phone.address), kPhonePort});
    exchange.SetPhoneName(phone.mac + " at " + phone.address);
    std::vector<std::uint8_t> read(kConfigBlockSize, 0);
    // Another run's write to the phone ends before this read begins: a block read half-way
    // through a write is neither the old block nor the new one.
    if (!IsContactableAddress(phone.address)) {
      phone.status = StatusText(kExchangeLinkError, partLabel);
      phone.reason = kNotContactedReason;
    } else if (!exchange.ReadConfigBlockLocked(phone.address, read.data())) {
      phone.status = StatusText(kExchangeLinkError, partLabel);
      phone.reason = exchange.FailureReason();
    } else {
      // The patch goes into a copy, since the block as read is needed unchanged for the
      // comparison.
      std::vector<std::uint8_t> patched = read;
      int refused = -1;
      if (!PatchConfigBlock(patched.data(), phoneTable.GetRow(row), plan_.exchange.push,
                            &refused)) {
        phone.status = StatusText(kExchangeConfigError, partLabel);
        phone.reason = EncoderRefusalReason(refused);
      } else {
        compare.compared = true;
        compare.diff = CompareBlocks(read.data(), patched.data(), plan_.exchange.push.Parts());
        phone.status = CompareStatusText(compare.diff);
        phone.success = true;
      }
    }
  }
  // Every path comes through here, so a stopped or failed phone also gets its time and its two
  // result cells.
  phone.time = FormatLocalTime(kReportTimeFormat);
  phoneTable.SetCell(row, 0, phone.status);
  phoneTable.SetCell(row, 1, phone.time);
  return phone;
}

void CompareRun::CompareProc() {
  const std::vector<int>& rows = plan_.rows;
  const UpdateParts parts = plan_.exchange.push.Parts();
  result_ = {};
  result_.logPath = plan_.exchange.logPath;
  result_.reachedPhones = true;
  const std::string label = PartLabel(parts.config, parts.phoneBook, parts.fdb);
  // Both vectors get their full size before the workers start. Each worker then writes only the
  // elements at its own index, and no growth can move them under another worker.
  result_.phones.resize(rows.size());
  compares_.assign(rows.size(), {});

  ForEachPhone(rows.size(), plan_.phonesAtOnce, plan_.timeouts, host_,
               [&](std::size_t i, PhoneExchange& exchange) {
                 const int index = static_cast<int>(i);
                 PhoneOutcome phone =
                     CompareOnePhone(exchange, index, rows[i], label, compares_[i]);
                 // Stored as a copy before the event goes out, because the next line moves the
                 // outcome away.
                 result_.phones[i] = phone;
                 events_.Push({RunEvent::Kind::kPhoneDone, index, std::move(phone)});
               });
  for (const PhoneOutcome& phone : result_.phones) {
    // A stopped phone counts as a failure too: of three phones with one stopped and two compared,
    // successes is 2, failures 1 and stopped true.
    ++(phone.success ? result_.successes : result_.failures);
    if (phone.status == kRunStoppedStatus) result_.stopped = true;
  }

  // Beside the update log, in the encoding the administrator's files use.
  const std::filesystem::path dir = std::filesystem::path(plan_.exchange.logPath).parent_path();
  TextFileWriter report;
  const std::string stem = FormatLocalTime("Diff%y-%m-%d-%H-%M-%S");
  if (const auto name = CreateNewTextFile(report, dir, stem, ".txt")) {
    const std::string text =
        CompareReportText(result_.phones, compares_, plan_.configFileName, label);
    const bool written = report.Write(TextToWrite(plan_.exchange.encoding, text));
    // Close comes first in the condition so that the file is closed even after a failed write. The
    // path is kept only when both worked, and the end message names the report only then.
    if (report.Close() && written)
      reportPath_ = (dir / *name).string();
    else
      NoteFileProblem(FileProblem("The diff report", (dir / *name).string()));
  } else {
    NoteFileProblem(FileProblem("The diff report", (dir / (stem + ".txt")).string()));
  }
  std::string summary = CompareSummary(compares_);
  if (!reportPath_.empty()) summary += "\nPlease check the diff report " + reportPath_ + "!";
  ShowEndMessage(summary, MessageStyle::kInformation);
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
  // Whether the phone was compared is tested first, as the diff means nothing otherwise. Each
  // entry raises exactly one counter, so the three add up to the total.
  for (const PhoneCompare& c : compares) ++(!c.compared ? failed : c.diff.Same() ? same : differ);
  return std::to_string(compares.size()) + " phones compared: " + std::to_string(same) +
         " same as file, " + std::to_string(differ) + " differ, " + std::to_string(failed) +
         " not compared.";
}

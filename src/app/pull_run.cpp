/*
 * Reads the settings blocks of the planned phones side by side and turns them into one
 * configuration file, with an address file on request. Start takes copies of the session's values
 * and the plan on the UI thread; PullProc then does the rest on the run's thread. ForEachPhone
 * calls PullOnePhone for each row to be read, and each call fills its own slot of result_.phones,
 * pulled_ and failTexts_, while firstMutex_ guards the block chosen for the address file. Merging,
 * notes and file writing come after ForEachPhone has returned, so they read those slots without a
 * lock.
 */
#include "app/pull_run.h"

#include <array>
#include <map>
#include <string_view>

#include "app/phone_workers.h"
#include "app/pull_files.h"
#include "app/session.h"
#include "config/item_table.h"
#include "config/validators.h"
#include "platform/time_format.h"
#include "push/block_address_file.h"
#include "push/config_block.h"
#include "push/decode_config_block.h"
#include "push/phone_exchange.h"
#include "push/setting_report.h"
#include "sheets/workbook_writer.h"

namespace {

// The bytes of the three regions joined in a fixed order and with fixed widths, so two phones give
// the same digest when these regions agree, whatever their other settings are.
std::string RegionBytes(const std::vector<std::uint8_t>& block) {
  std::string bytes;
  for (const BlockField& region :
       {block::kPhonebookCount, block::kPhonebookTable, block::kFdbTable})
    bytes.append(reinterpret_cast<const char*>(block.data() + region.offset), region.width);
  return bytes;
}

// "phone 192.168.1.101 (00-1a-...)": how the notes name a phone.
std::string PhoneName(const PhoneTable::Row& items) {
  std::string name = "phone " + items[col::kIpAddress];
  if (!items[col::kMac].empty()) name += " (" + items[col::kMac] + ")";
  return name;
}

}  // namespace

std::string PullFailStatus(const std::string& reason) {
  std::string text = "Fail: " + reason;
  // "timed out, 3 tries" becomes "Fail: timed out; 3 tries". The cast matters where char is
  // signed: without it every byte from 0x80 up would compare as below 0x20, and text outside ASCII
  // would turn into spaces.
  for (char& c : text)
    if (c == ',')
      c = ';';
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = ' ';
  return text;
}

std::string PullSummary(const RunResult& result) {
  const std::size_t phones = result.phones.size();
  return std::to_string(phones) + (phones == 1 ? " phone" : " phones") +
         " read: " + std::to_string(result.successes) + " read, " +
         std::to_string(result.failures) + " not read.";
}

// A plan with rows but none to be read still starts: no phone is asked and the file is written
// from the rows as they are.
bool PullRun::Start(PullPlan plan) {
  if (!session_.Idle() || Started() || plan.rows.empty()) return false;
  logPath_ = session_.strLogFilePath;
  encoding_ = session_.configFileEncoding;
  timeouts_ = session_.exchangeTimeouts;
  plan_ = std::move(plan);
  // From here on a phone's index counts readRows_, not the plan. With plan rows 0 and 2 to be read
  // and row 1 kept, readRows_ is {0, 2} and index 1 means plan row 2.
  for (std::size_t i = 0; i < plan_.rows.size(); ++i)
    if (plan_.rows[i].read) readRows_.push_back(i);
  BeginThread([this] { PullProc(); });
  return true;
}

// Called by several workers at once. The digest goes into this phone's own slot, so only the
// choice of the first block needs the lock.
void PullRun::KeepRegions(std::size_t index, const std::vector<std::uint8_t>& block) {
  const std::string regions = RegionBytes(block);
  pulled_[index].regions = Sha256(regions);
  std::lock_guard<std::mutex> lock(firstMutex_);
  // The lowest index wins, not the first to finish: if phone 4 is done first its block is taken,
  // phone 1 then replaces it, and phone 3 after that changes nothing. firstIndex_ starts at
  // SIZE_MAX, so the first caller is always taken.
  if (index < firstIndex_) {
    firstIndex_ = index;
    firstBlock_ = block;
  }
}

// Runs on a worker; index counts readRows_. Success leaves the decoded items in pulled_, and any
// other end leaves a text in failTexts_ for PullProc to put into the file's row.
PhoneOutcome PullRun::PullOnePhone(PhoneExchange& exchange, std::size_t index) {
  const PullRow& row = plan_.rows[readRows_[index]];
  PhoneOutcome phone;
  phone.row = row.tableRow;
  phone.address = row.items[col::kIpAddress];
  phone.mac = row.items[col::kMac];
  // A failure's reason is its status: "Fail: " and why, as the file's row says it.
  std::string reason;
  if (stop_) {
    // This status stays without "Fail: " in the outcome, because PullProc recognises a stopped run
    // by comparing with it. The file's row gets the "Fail: " form through failTexts_ below.
    phone.status = kPullStoppedStatus;
    reason = "the run was stopped before this phone";
  } else {
    if (row.tableRow >= 0) session_.phoneTable.SetCell(row.tableRow, 0, "reading...");
    events_.Push({RunEvent::Kind::kPhoneStarted, static_cast<int>(index), phone});
    exchange.SetPeer({PeerAddressValue(phone.address), kPhonePort});
    // Its boxes ("tcp connection failed") name it: other phones are read at the same time.
    exchange.SetPhoneName(phone.mac.empty() ? phone.address : phone.mac + " at " + phone.address);
    std::vector<std::uint8_t> block(kConfigBlockSize, 0);
    // A block read while another run writes the phone would be neither its old settings nor
    // its new ones: the read waits for that write's end.
    if (!IsContactableAddress(phone.address)) {
      reason = kNotContactedReason;
    } else if (!exchange.ReadConfigBlockLocked(phone.address, block.data())) {
      reason = exchange.FailureReason();
      // Keeps the row from saying "Fail: " with nothing after it when the exchange gives no
      // reason.
      if (reason.empty()) reason = "the phone's settings could not be read";
    } else {
      DecodedSettings decoded = DecodeConfigBlock(block.data());
      if (!decoded.problem.empty()) {
        reason = decoded.problem;
      } else {
        phone.success = true;
        phone.status = kPullDoneStatus;
        pulled_[index].items = std::move(decoded.items);
      }
      // Done even when decoding found a problem: the block was read, so its phone book and FDB can
      // serve the address file although the phone itself counts as not read.
      if (!plan_.addressOutputPath.empty()) KeepRegions(index, block);
    }
    if (!phone.success) phone.status = PullFailStatus(reason);
  }
  if (!phone.success) failTexts_[index] = PullFailStatus(reason);
  phone.time = FormatLocalTime(kReportTimeFormat);
  if (row.tableRow >= 0) {
    session_.phoneTable.SetCell(row.tableRow, 0, phone.status);
    session_.phoneTable.SetCell(row.tableRow, 1, phone.time);
  }
  return phone;
}

// Runs after the workers are done. An empty firstBlock_ means KeepRegions was never called;
// firstIndex_ is then still SIZE_MAX and must not be used as an index, so this test comes first.
void PullRun::WriteAddressFile() {
  if (firstBlock_.empty()) {
    addressProblem_ = "no phone was read";
    return;
  }
  const BlockAddressFile file = AddressFileOfBlock(firstBlock_.data());
  const PullRow& first = plan_.rows[readRows_[firstIndex_]];
  if (!file.problem.empty()) {
    addressProblem_ = "the phone book and FDB of " + PhoneName(first.items) +
                      " cannot be written as an address file: " + file.problem;
    return;
  }
  std::string error;
  if (!WritePrivateSheetFile(plan_.addressOutputPath, AddressFileRows(file.text), 2, false,
                             encoding_, error)) {
    addressProblem_ = error;
    addressNotWritten_ = true;
    return;
  }
  addressPath_ = plan_.addressOutputPath;
  for (std::size_t i = 0; i < pulled_.size(); ++i) {
    // Phones whose block was not read have no digest and are passed over; the first phone equals
    // itself and gives no note.
    if (!pulled_[i].regions || *pulled_[i].regions == *pulled_[firstIndex_].regions) continue;
    notes_.push_back(PhoneName(plan_.rows[readRows_[i]].items) +
                     " holds another phone book or FDB than the address file, which holds " +
                     PhoneName(first.items) + "'s");
  }
}

// Values that must be unique among the phones (the load's duplicate check) but that two phones
// hold, and phones that hold another IP address than the one they were read at.
void PullRun::NoteDuplicates() {
  const int unique[] = {col::kIpAddress, col::kPhoneNumber, col::kDigestId};
  // Maps a column and value to the phone that held it first. The column is part of the key, so a
  // phone number 201 does not clash with a digest ID 201. If A, B and C share a value, the notes
  // are "A and B" and "A and C".
  std::map<std::pair<int, std::string>, std::string> seen;
  for (std::size_t i = 0; i < pulled_.size(); ++i) {
    if (!pulled_[i].items) continue;
    const PhoneTable::Row& items = *pulled_[i].items;
    const PhoneTable::Row& asked = plan_.rows[readRows_[i]].items;
    std::array<int, 4> held{}, at{};
    // Compared as four numbers, not as text. A held address that does not parse gives no note
    // here.
    if (ParseDottedQuad(items[col::kIpAddress], &held) &&
        (!ParseDottedQuad(asked[col::kIpAddress], &at) || held != at))
      notes_.push_back(PhoneName(asked) + " holds the IP address " + items[col::kIpAddress]);
    for (int column : unique) {
      const auto [it, added] =
          seen.emplace(std::make_pair(column, items[column]), PhoneName(asked));
      if (!added)
        notes_.push_back(it->second + " and " + PhoneName(asked) + " both hold " +
                         kItems[column].heading + " " + items[column] +
                         ": the load's duplicate check will report it");
    }
  }
}

void PullRun::PullProc() {
  result_ = {};
  result_.logPath = logPath_;
  result_.reachedPhones = true;
  // The vectors get their full size before the workers start, since a later resize would move the
  // slots they write to.
  result_.phones.resize(readRows_.size());
  pulled_.assign(readRows_.size(), {});
  failTexts_.assign(readRows_.size(), {});

  ForEachPhone(readRows_.size(), plan_.phonesAtOnce, timeouts_, host_,
               [&](std::size_t i, PhoneExchange& exchange) {
                 PhoneOutcome phone = PullOnePhone(exchange, i);
                 result_.phones[i] = phone;
                 events_.Push({RunEvent::Kind::kPhoneDone, static_cast<int>(i), std::move(phone)});
               });
  for (const PhoneOutcome& phone : result_.phones) {
    ++(phone.success ? result_.successes : result_.failures);
    // Set only when some phone was left out: a stop asked for while the last phones are being read
    // leaves the run as not stopped.
    if (phone.status == kPullStoppedStatus) result_.stopped = true;
  }

  // Every row of the plan in its order: a phone read with what it holds, one that was not with
  // its row as it was and why in its Update result.
  std::vector<PhoneTable::Row> rows;
  rows.reserve(plan_.rows.size());
  // Kept rows get an entry too, though their items are unused, so that rows and plan_.rows share
  // one index.
  for (const PullRow& row : plan_.rows) rows.push_back(row.items);
  for (std::size_t i = 0; i < readRows_.size(); ++i) {
    PhoneTable::Row& row = rows[readRows_[i]];
    if (pulled_[i].items) {
      // Only this range comes from the phone. The MAC address and the Update result stay as the
      // plan has them.
      for (int c = col::kIpAddress; c <= col::kUseFdb; ++c) row[c] = (*pulled_[i].items)[c];
    } else {
      row[col::kUpdateResult] = failTexts_[i];
    }
  }
  SheetRows sheet;
  sheet.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    sheet.push_back(plan_.rows[i].keptRow
                        ? plan_.rows[i].cells
                        : std::vector<std::string>(rows[i].begin(), rows[i].end()));
  NoteDuplicates();
  std::string error;
  if (WritePrivateSheetFile(plan_.outputPath, PulledConfigRows(std::move(sheet)), 2, true,
                            encoding_, error))
    outputPath_ = plan_.outputPath;
  else
    outputProblem_ = error;
  if (!plan_.addressOutputPath.empty()) WriteAddressFile();
  // Comes last, after both files have been tried, because the paths, problems and notes must be
  // complete when the run is reported as ended.
  PushRunEnded();
}

// The phone exchange: "sh" read requests, 128-byte chunks, the commit byte, the log entries.
#include "push/phone_exchange.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/new_file.h"
#include "platform/phone_lock.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/block_backup.h"
#include "push/config_block.h"
#include "push/patch_block.h"
#include "push/setting_report.h"

namespace {

// Each request is answered by the next 128 bytes of the block. The link sends the bytes while
// the exchange waits, so they must outlive the wait: they are static.
constexpr std::uint8_t kReadRequest[2] = {0x73, 0x68};  // "sh"
constexpr std::uint8_t kCommitCommand = 0x80;

}  // namespace

std::string PhoneExchange::Seconds(int ms) const {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

bool PhoneExchange::TakePhoneLock(PhoneLock& lock, const std::string& address) {
  // The other run holds the phone for one exchange at most, which its own bound ends.
  const int waitMs = timeouts_.phoneMs > 0 ? timeouts_.phoneMs : kDefaultPhoneMs;
  if (lock.Acquire(address, waitMs)) return true;
  reason_ = errno == EWOULDBLOCK ? std::string(kPhoneBusyReason)
                                 : "the phone's lock could not be taken in " + PhoneLockFolder() +
                                       " (" + std::strerror(errno) + ")";
  return false;
}

void PhoneExchange::BeginPhone() {
  deadline_ = timeouts_.phoneMs > 0
                  ? std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts_.phoneMs)
                  : std::chrono::steady_clock::time_point{};
}

bool PhoneExchange::Exchange(LinkBatch batch,
                             const std::function<std::string(std::size_t)>& missing) {
  reason_.clear();
  const std::size_t count = batch.requests.size();
  batch.replyMs = timeouts_.replyMs;
  batch.connectMs = timeouts_.connectMs;
  const std::string overran =
      "the whole exchange with the phone took longer than " + Seconds(timeouts_.phoneMs);
  if (deadline_ != std::chrono::steady_clock::time_point{}) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline_ - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      reason_ = overran;
      return false;
    }
    batch.totalMs = static_cast<int>(left);
  }
  batch.hangUpAfter = true;
  // The loop connects, sends each request after the reply to the one before and hangs up;
  // this thread only waits for the end. Every wait has its limit on the loop.
  if (CRj45Thread::Start(peer_, linkEvents_, std::move(batch)) == nullptr) {
    reason_ = "the link could not be started";
    return false;
  }
  linkEvents_.batchDone.Wait(Event::kInfinite);
  linkEvents_.closed.Wait(Event::kInfinite);
  if (!linkEvents_.connected) {
    const ConnectError error = linkEvents_.connectError;
    if (error == ConnectError::kRefused)
      reason_ = "refused by the phone";
    else if (error == ConnectError::kUnreachable)
      reason_ = "the phone's address cannot be reached";
    else
      reason_ = "no answer to the connection within " + Seconds(timeouts_.connectMs);
    return false;
  }
  const std::size_t answered = linkEvents_.answered;
  if (answered == count) return true;
  if (linkEvents_.overran) {
    reason_ = overran;
    return false;
  }
  reason_ = missing(answered) + " after " + Seconds(timeouts_.replyMs);
  Say("tcp connection failed", MessageStyle::kPlain);
  return false;
}

bool PhoneExchange::ReadConfigBlock(std::uint8_t* block) {
  LinkBatch batch;
  batch.requests.assign(kConfigChunkCount, {kReadRequest, sizeof kReadRequest});
  // The link is told the buffer's size, so it can never write past the block.
  batch.capture = block;
  batch.captureSize = kConfigBlockSize;
  return Exchange(std::move(batch), [](std::size_t i) {
    return "reply " + std::to_string(i + 1) + " of " + std::to_string(kConfigChunkCount) +
           " missing";
  });
}

bool PhoneExchange::ReadConfigBlockLocked(const std::string& address, std::uint8_t* block) {
  PhoneLock lock;
  if (!TakePhoneLock(lock, address)) return false;
  BeginPhone();
  return ReadConfigBlock(block);
}

bool PhoneExchange::WriteConfigBlock(const std::uint8_t* block) {
  LinkBatch batch;
  batch.requests.reserve(kConfigChunkCount + 1);
  for (std::size_t offset = 0; offset < kConfigBlockSize; offset += kConfigChunkSize)
    batch.requests.push_back({block + offset, kConfigChunkSize});
  batch.requests.push_back({&kCommitCommand, 1});
  const bool written = Exchange(std::move(batch), [](std::size_t i) -> std::string {
    if (i == kConfigChunkCount) return "commit not acknowledged";
    return "chunk " + std::to_string(i + 1) + " of " + std::to_string(kConfigChunkCount) +
           " not acknowledged";
  });
  if (!written && !linkEvents_.connected) reason_ = "when writing: " + reason_;
  // Every chunk acknowledged: the commit went out, whatever became of its acknowledgement.
  commitSent_ = linkEvents_.connected && linkEvents_.answered >= kConfigChunkCount;
  return written;
}

void PhoneExchange::AppendEntries(TextFileWriter& log, const std::string& logPath,
                                  const std::string& entries) {
  if (!AppendWhole(log, entries)) fileProblem_ = ::FileProblem("The update log file", logPath);
}

void PhoneExchange::FinishBackup(const KeptBlock& kept, const char* state) {
  if (backup_ != nullptr && !backup_->Finish(kept, state)) fileProblem_ = backup_->Problem();
}

int PhoneExchange::UpdatePhoneSetting(const ExchangePlan& plan, int row,
                                      const PhoneTable::Row& phone, const LinkPeer& peer) {
  const PushState& push = plan.push;
  peer_ = peer;
  reason_.clear();
  fileProblem_.clear();
  phoneName_ = phone[col::kMac] + " at " + phone[col::kIpAddress];
  // The phone's name as the update log is written (the configuration file's encoding).
  const std::string name = TextToWrite(plan.encoding, phone[col::kMac]);
  const std::string stamp = FormatLocalTime(kReportTimeFormat);
  std::vector<std::uint8_t> block(kConfigBlockSize, 0);

  // Opened first, so that a phone is never contacted when its outcome cannot be recorded; the
  // entries go in together at the end.
  TextFileWriter log;
  if (!log.Open(plan.logPath, TextFileWriter::kAppendExisting)) {
    reason_ = "the update log file " + plan.logName + " could not be opened";
    Say("Open " + plan.logName + " file error!", MessageStyle::kError);
    return kExchangeLogError;
  }
  // A text that is no phone's address would reach the broadcast address or a group.
  if (!IsContactableAddress(phone[col::kIpAddress])) {
    reason_ = kNotContactedReason;
    AppendEntries(log, plan.logPath,
                  stamp + "\nERROR: Phone(" + name + ") IP address error, not contacted!\n\n");
    return kExchangeLinkError;
  }
  // Another run of this user (any process) that is updating the phone has it to itself: its
  // write must not be based on a block this one replaces, nor the other way round.
  PhoneLock lock;
  if (!TakePhoneLock(lock, phone[col::kIpAddress])) {
    AppendEntries(log, plan.logPath,
                  stamp + "\nERROR: Phone(" + name +
                      ") another run is updating this phone, not contacted!\n\n");
    return kExchangeLinkError;
  }
  BeginPhone();
  if (!ReadConfigBlock(block.data())) {
    AppendEntries(log, plan.logPath,
                  stamp + "\nERROR: Phone(" + name + ") TCP/IP connect error!\n\n");
    return kExchangeLinkError;
  }
  if (!push.AnyPart()) {
    reason_ = "no part was chosen: the block was read, nothing was written";
    return kExchangeNothingToDo;
  }
  const std::vector<std::uint8_t> asRead = block;
  int refused = -1;
  if (!PatchConfigBlock(block.data(), phone, push, &refused)) {
    reason_ = EncoderRefusalReason(refused);
    AppendEntries(log, plan.logPath, stamp + "\nERROR: Phone(" + name + ") config error!\n\n");
    return kExchangeConfigError;
  }

  if (push.bSkipUnchanged && block == asRead) {
    std::string entries;
    if (push.bUpdateConfig)
      entries += stamp + "\nPhone(" + name + ") config already in line, not written!\n\n";
    if (push.bUpdatePhoneBook)
      entries +=
          stamp + "\nPhone(" + name + ") internal phonebook already in line, not written!\n\n";
    if (push.bUpdateFdb)
      entries += stamp + "\nPhone(" + name + ") FDB already in line, not written!\n\n";
    AppendEntries(log, plan.logPath, entries);
    return kExchangeUnchanged;
  }
  // The block as it was goes into the run's backup, on disk, before the phone is changed;
  // without it there would be no way back, so the phone is not written then.
  KeptBlock kept;
  std::string backupProblem;
  if (backup_ != nullptr &&
      !backup_->Keep(asRead.data(), block.data(), plan.LineOf(row), phone[col::kMac],
                     phone[col::kIpAddress], kept, backupProblem)) {
    reason_ = "the backup of its block failed: " + backupProblem;
    AppendEntries(log, plan.logPath,
                  stamp + "\nERROR: Phone(" + name + ") backup error, not written!\n\n");
    return kExchangeBackupError;
  }

  if (!WriteConfigBlock(block.data())) {
    // A phone that was sent the whole block and the commit may hold it: its backup stays.
    FinishBackup(kept, commitSent_ ? kBackupCommitUnacknowledged : kBackupNotWritten);
    AppendEntries(log, plan.logPath,
                  stamp + "\nERROR: Phone(" + name + ") TCP/IP write error!\n\n");
    return kExchangeLinkError;
  }
  FinishBackup(kept, kBackupWritten);
  std::string entries;
  if (push.bUpdateConfig) entries += stamp + "\nPhone(" + name + ") config update success!\n\n";
  if (push.bUpdatePhoneBook)
    entries += stamp + "\nPhone(" + name + ") internal phonebook update success!\n\n";
  if (push.bUpdateFdb) entries += stamp + "\nPhone(" + name + ") FDB update success!\n\n";
  AppendEntries(log, plan.logPath, entries);
  return kExchangeSuccess;
}

void PhoneExchange::Say(const std::string& text, MessageStyle style) {
  if (host_ == nullptr) return;
  if (phoneName_.empty())
    host_->ShowMessage(text, style);
  else
    host_->ShowPhoneMessage(text, phoneName_, severalAtOnce_, style);
}

// The phone exchange: read a phone's configuration block over one link, patch it with the
// chosen parts, write it back over a second link and commit, and record the outcome in the
// update log file. It drives its link through the link's requests and the link's own events,
// so each PhoneExchange serves one phone at a time and several of them may run side by side,
// each on a worker thread of a setting run (never on the UI thread, which must stay free
// to serve the message boxes they show).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/phone_table.h"
#include "link/link_config.h"
#include "link/rj45_thread.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"
#include "push/push_state.h"

class BlockBackup;
class PhoneLock;
class TextFileWriter;
struct KeptBlock;
class UiHost;

// Results of UpdatePhoneSetting.
inline constexpr int kExchangeSuccess = 0;
inline constexpr int kExchangeLinkError = -1;    // read, write or commit failed
inline constexpr int kExchangeConfigError = -2;  // the encoder refused the row
inline constexpr int kExchangeNothingToDo = -3;  // no part chosen: read, nothing written
inline constexpr int kExchangeLogError = -4;     // update log file not there: nothing sent
inline constexpr int kExchangeBackupError = -5;  // the block could not be backed up: not written
// The patched block equals the block read and "Skip phones already in line" is on: nothing
// written. A success.
inline constexpr int kExchangeUnchanged = 1;

inline bool IsExchangeSuccess(int result) {
  return result == kExchangeSuccess || result == kExchangeUnchanged;
}

// What every exchange of one run shares: the parts and buffers it writes and the update log its
// entries go to. The run's own copy, only read while its workers run.
struct ExchangePlan {
  PushState push;
  std::string logPath;  // the update log file, appended to
  std::string logName;  // its name, for the message when it cannot be opened
  TextEncoding encoding = TextEncoding::kCp932;  // of the administrator's files
  // The configuration-file line of each phone-table row, which names its backup.
  std::vector<std::int32_t> rowLines;
  // The line of row; 0 when the table's rows came from no file (then no block is kept).
  int LineOf(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rowLines.size() ? rowLines[row] : 0;
  }
};

class PhoneExchange {
 public:
  // The waits of a link: connection up, and each reply or acknowledgement.
  struct Timeouts {
    int connectMs = 2000;
    int replyMs = 10000;
    // One phone's whole exchange (its read, write and commit) ends after this long, however
    // its replies come (telvira-cli --phone-timeout); 0: no such bound.
    int phoneMs = kDefaultPhoneMs;
  };
  // A phone on a LAN is done in well under a second; one that answers every reply just inside
  // its own wait would otherwise hold a run for 129 of them.
  static constexpr int kDefaultPhoneMs = 60000;
  PhoneExchange() = default;
  explicit PhoneExchange(Timeouts timeouts) : timeouts_(timeouts) {}
  PhoneExchange(const PhoneExchange&) = delete;
  PhoneExchange& operator=(const PhoneExchange&) = delete;

  void SetTimeouts(Timeouts timeouts) { timeouts_ = timeouts; }
  Timeouts GetTimeouts() const { return timeouts_; }

  // The whole exchange with the phone of phone-table row `row` (its cells: phone), reached at
  // peer, writing what plan says. Returns one of the results above. Its update-log entries are
  // appended as one block when it ends, so the entries of phones that run side by side never
  // interleave.
  int UpdatePhoneSetting(const ExchangePlan& plan, int row, const PhoneTable::Row& phone,
                         const LinkPeer& peer);
  // Why the last exchange (or read, write) failed, in words a user can act on ("reply 3 of 64
  // missing after 10 s"); empty after a success.
  const std::string& FailureReason() const { return reason_; }
  // The file the last exchange could not write whole (its update-log entries, its backup
  // line), with why; empty when every write went in.
  const std::string& FileProblem() const { return fileProblem_; }

  // Where the run keeps each block it writes, as read, before the write; none: no backup.
  void SetBackup(BlockBackup* backup) { backup_ = backup; }

  // Where the next links connect.
  void SetPeer(const LinkPeer& peer) { peer_ = peer; }
  // The phone the next boxes are about ("00:1f:c6:00:01:05 at 192.168.1.105"), for a run that
  // reads or writes blocks without UpdatePhoneSetting (a compare, a restore).
  void SetPhoneName(std::string name) { phoneName_ = std::move(name); }
  // Who shows the exchange's message boxes; none: they are not shown. severalAtOnce: other
  // phones run at the same time, so each box names its phone.
  void SetHost(UiHost* host, bool severalAtOnce = false) {
    host_ = host;
    severalAtOnce_ = severalAtOnce;
  }
  // Starts the bound of one phone's whole exchange (UpdatePhoneSetting starts its own); the
  // reads and writes after it share it.
  void BeginPhone();
  // Takes the cross-process lock of the phone at address for the caller's exchange with it,
  // waiting up to the phone's bound; false with the reason ("another run is updating this
  // phone") when another run holds it that long.
  bool TakePhoneLock(PhoneLock& lock, const std::string& address);
  // Reads the 8192 bytes into block; true when all 64 replies came.
  bool ReadConfigBlock(std::uint8_t* block);
  // The read of a run that writes nothing (a compare, a pull): takes the lock of the phone at
  // address for the read alone (as TakePhoneLock), then starts the phone's bound and reads.
  bool ReadConfigBlockLocked(const std::string& address, std::uint8_t* block);
  // Writes the 8192 bytes of block and commits; true when every step was acknowledged.
  bool WriteConfigBlock(const std::uint8_t* block);
  // After a failed WriteConfigBlock: whether every chunk was acknowledged and the commit sent
  // (then the phone may hold the block).
  bool CommitSent() const { return commitSent_; }

 private:
  // One link: connects, sends the batch's requests one by one, each after the reply to the one
  // before, and hangs up. True when every reply came. Otherwise gives the reason (for a missing
  // reply the one missing(index of the reply that did not come) words, after showing "tcp
  // connection failed").
  bool Exchange(LinkBatch batch, const std::function<std::string(std::size_t)>& missing);
  void Say(const std::string& text, MessageStyle style);
  void AppendEntries(TextFileWriter& log, const std::string& logPath, const std::string& entries);
  void FinishBackup(const KeptBlock& kept, const char* state);
  std::string Seconds(int ms) const;

  Timeouts timeouts_;
  LinkPeer peer_;
  UiHost* host_ = nullptr;
  bool severalAtOnce_ = false;
  std::string phoneName_;  // names the phone in its message boxes
  std::string reason_;
  std::string fileProblem_;
  LinkEvents linkEvents_;
  BlockBackup* backup_ = nullptr;
  bool commitSent_ = false;
  std::chrono::steady_clock::time_point deadline_{};  // of the phone's exchange; none: epoch
};

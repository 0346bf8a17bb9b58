// RestoreRun: puts the blocks of a backup folder back on their phones. For each row of the
// index it checks the stored block (file there, 8192 bytes, SHA-256), reads the phone's block
// at the address the index names, and writes and commits the stored block as the exchange does
// only when the phone still holds the block that run wrote; a phone that already holds the
// stored block is left alone, any other is refused as changed since the run (unless forced).
// Every block it overwrites is kept in a backup folder of its own first, so a restore can be
// undone. A phone that fails a check is refused with its reason and receives nothing. The run
// writes an update log and a results table of its own in the start directory. Start on the UI
// thread; events, Finish and Result as for every run (a phone's row is -1: it need not be in the
// phone table).
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/run_base.h"
#include "push/block_backup.h"
#include "push/phone_exchange.h"

class RestoreRun : public RunBase {
 public:
  RestoreRun(Session& session, UiHost& host) : RunBase(session, host) {}
  ~RestoreRun() override;
  const char* DoneText() const override { return "restored"; }

  // UI thread. Reads the folder's index and starts the run over the phones on the given lines
  // of the index (all when empty); its update log, results table and undo backup go into the
  // session's start folder. Nothing starts while a run or pass 2 is active. False, after an error
  // box, when the folder is no backup folder or no phone is on the lines; Problem() says why.
  bool Start(const std::filesystem::path& folder, const std::set<int>& lines = {});
  // Before Start: how many phones are restored at once (1 to 100).
  void SetPhonesAtOnce(int phones) { phonesAtOnce_ = phones; }
  // Before Start: asked with the phones the run would write (MAC and address of each index
  // entry that is not refused already), once the index has been read; false starts nothing.
  using Confirm = std::function<bool(const std::vector<std::pair<std::string, std::string>>& phones,
                                     const std::filesystem::path& folder)>;
  void SetConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
  // Before Start: also write phones whose block changed since the run.
  void SetForce(bool force) { force_ = force; }
  const std::string& Problem() const { return problem_; }
  // The phones the started run covers.
  std::size_t Phones() const override { return targets_.size(); }

 private:
  // An index entry, or a line of it that names no phone to restore.
  struct Target {
    BackupEntry entry;
    std::string refused;  // non-empty: the line was refused for this reason
  };
  void RestoreProc();
  PhoneOutcome RestoreOnePhone(PhoneExchange& exchange, const Target& target, std::string& log);

  std::filesystem::path folder_;
  BackupKey key_ = BackupKey::kLine;  // what the folder's keys count
  std::vector<Target> targets_;
  int phonesAtOnce_ = 1;
  bool force_ = false;
  std::unique_ptr<BlockBackup> undo_;  // what this restore overwrites
  std::string outputDir_;              // the session's start folder as the run started
  PhoneExchange::Timeouts timeouts_;
  std::string problem_;
  Confirm confirm_;
};

// Status texts of a restore.
inline constexpr const char* kRestoreSuccess = "Success: Restore";
inline constexpr const char* kRestoreUnchanged = "Success: Restore (unchanged)";
inline constexpr const char* kRestoreFailed = "Fail: Restore";
inline constexpr const char* kRestoreRefused = "Fail: Restore refused";

// The restore's summary: "3 phones in backup together.\n2 restore success!\n1 Failed!\n...".
std::string RestoreSummary(int phones, int successes);
// The restore's results table: a heading, then one line per phone in index order ("\r\n").
std::string RestoreTableText(const std::vector<PhoneOutcome>& phones,
                             const std::vector<int>& indexLines);

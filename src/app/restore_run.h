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

class PhoneExchange;

class RestoreRun : public RunBase {
 public:
  explicit RestoreRun(UiHost& host) : RunBase(host) {}
  ~RestoreRun() override;
  const char* DoneText() const override { return "restored"; }

  // UI thread. Reads the folder's index and starts the run over the phones on the given lines
  // of the index (all when empty). False, after an error box, when the folder is no backup
  // folder or no phone is on the lines; Problem() says why.
  bool Start(const std::filesystem::path& folder, const std::set<int>& lines = {});
  // Before Start: how many phones are restored at once (1 to 100).
  void SetPhonesAtOnce(int phones) { m_nPhonesAtOnce = phones; }
  // Before Start: asked with the phones the run would write (MAC and address of each index
  // entry that is not refused already), once the index has been read; false starts nothing.
  using Confirm = std::function<bool(const std::vector<std::pair<std::string, std::string>>& phones,
                                     const std::filesystem::path& folder)>;
  void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
  // Before Start: also write phones whose block changed since the run.
  void SetForce(bool force) { m_bForce = force; }
  const std::string& Problem() const { return m_strProblem; }
  // The phones the started run covers.
  std::size_t Phones() const { return m_targets.size(); }

 private:
  // An index entry, or a line of it that names no phone to restore.
  struct Target {
    BackupEntry entry;
    std::string refused;  // non-empty: the line was refused for this reason
  };
  void RestoreProc();
  PhoneOutcome RestoreOnePhone(PhoneExchange& exchange, const Target& target, std::string& log);

  std::filesystem::path m_folder;
  std::vector<Target> m_targets;
  int m_nPhonesAtOnce = 1;
  bool m_bForce = false;
  std::unique_ptr<BlockBackup> m_pUndo;  // what this restore overwrites
  std::string m_strProblem;
  Confirm m_confirm;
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

// SettingRun: one setting run as an object. Start (UI thread) takes the work list the command
// built, runs the Update Setting Option dialog and starts the run's thread; the thread pushes
// the chosen parts to the phones in work-list order, up to "phones at once" of them at the same
// time (1: one after another), reports into the update log file (each phone's entries as one
// block when it ends), the phone table, a results table in work-list order and the summary box,
// and streams its progress as RunEvents. The front end drains the events on its own thread and,
// on kRunEnded, calls Finish() there, which gives the commands back and clears bBusy; Result()
// is whole from then on.
//
// While the workers run, the update-part flags, the phone-book and FDB buffers and the work
// list are only read; each worker writes only its own phone's row and its own outcome.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_base.h"
#include "push/block_backup.h"

class PhoneExchange;
class UiHost;
class UpdateSettingOptions;

// Shows the Update Setting Option dialog over the options; false when it ended with Cancel.
using SettingDialog = std::function<bool(UpdateSettingOptions&)>;

// What a run over the setting parts takes from the dialog besides the parts.
struct SettingChoice {
  int phonesAtOnce = 1;  // 1 to 100
  bool skipUnchanged = false;
};
// UI thread, the start of a run over the setting parts: clears both address buffers, shows the
// dialog over fresh options and sets the parts it ticked for the exchange (process-wide).
// Nothing when it ended with Cancel. phonesAtOnceAsked 0 takes the dialog's value.
std::optional<SettingChoice> AskSettingParts(UiHost& host, const SettingDialog& runDialog,
                                             int phonesAtOnceAsked);

class SettingRun : public RunBase {
 public:
  explicit SettingRun(UiHost& host) : RunBase(host) {}
  ~SettingRun() override { JoinThread(); }

  // UI thread. The run over the work list's rows (workList: entry 0 the count): clears both
  // buffers and the flags, runs the dialog (false = Cancel: nothing starts), sets the flags
  // from its values, sets bBusy, grays the six commands and starts the run's thread. True when
  // the run was started; false also while another run is busy.
  bool Start(const SettingDialog& runDialog);

  // Before Start: how many phones the run updates at once (1 to 100), instead of the value the
  // dialog leaves in the options; the profile is not touched. 0: the dialog's value.
  void SetPhonesAtOnce(int phones) { m_nPhonesAtOnceAsked = phones; }
  // The number the run uses; set by Start.
  int PhonesAtOnce() const { return m_nPhonesAtOnce; }

 private:
  void UpdateSettingProc();
  PhoneOutcome UpdateOnePhone(PhoneExchange& exchange, int index, int row,
                              const std::string& partLabel);
  // A phone the run did not reach because it was stopped first.
  PhoneOutcome NotReached(int row, const std::string& time);
  void WriteStopEntry(std::size_t reached);

  std::vector<int> m_rows;                 // the work list's rows, in order, as the run started
  std::unique_ptr<BlockBackup> m_pBackup;  // the blocks the run writes, as read
  int m_nPhonesAtOnceAsked = 0;
  int m_nPhonesAtOnce = 1;
};

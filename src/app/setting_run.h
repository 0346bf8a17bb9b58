// SettingRun: one setting run as an object. Start (UI thread) takes the run's plan (the work
// list, the parts and buffers the Update Setting Option dialog chose, phones at once, the
// update log) and starts the run's thread; the thread pushes the parts to the phones in
// work-list order, up to "phones at once" of them at the same time (1: one after another),
// reports into the update log file (each phone's entries as one block when it ends), the phone
// table, a results table in work-list order written from its RunResult, and the summary box,
// and streams its progress as RunEvents. The front end drains the events on its own thread and,
// on kRunEnded, calls Finish() there, which gives the commands back and clears bBusy; Result()
// is whole from then on.
//
// While the workers run, they read only the plan; each worker writes only its own phone's row
// and its own outcome.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_base.h"
#include "app/run_plan.h"
#include "push/block_backup.h"

class PhoneExchange;
class Session;
class UiHost;
class UpdateSettingOptions;

// Shows the Update Setting Option dialog over the options; false when it ended with Cancel.
using SettingDialog = std::function<bool(UpdateSettingOptions&)>;

// UI thread, the start of a run over the setting parts: clears the session's address buffers
// and part flags, shows the dialog over fresh options, keeps what it chose in the session and
// gives the plan of a run over rows. Nothing when it ended with Cancel, or while a run or pass
// 2 is active (no dialog then). phonesAtOnceAsked (1 to 100) overrides the dialog's value
// without touching the profile; 0 takes the dialog's value.
std::optional<RunPlan> AskSettingPlan(Session& session, UiHost& host,
                                      const SettingDialog& runDialog, std::vector<int> rows,
                                      int phonesAtOnceAsked = 0);

class SettingRun : public RunBase {
 public:
  SettingRun(Session& session, UiHost& host) : RunBase(session, host) {}
  ~SettingRun() override { JoinThread(); }

  // UI thread. Sets bBusy and starts the run's thread over the plan.
  // False (nothing starts) while another run or pass 2 is active, or when this one started.
  bool Start(RunPlan plan);

  std::size_t Phones() const override { return plan_.rows.size(); }
  // The number of phones the run updates at once; set by Start.
  int PhonesAtOnce() const { return plan_.phonesAtOnce; }

 private:
  void UpdateSettingProc();
  PhoneOutcome UpdateOnePhone(PhoneExchange& exchange, int index, int row,
                              const std::string& partLabel);
  // A phone the run did not reach because it was stopped first.
  PhoneOutcome NotReached(int row, const std::string& time);
  void WriteStopEntry(std::size_t reached);

  RunPlan plan_;
  std::unique_ptr<BlockBackup> backup_;  // the blocks the run writes, as read
};

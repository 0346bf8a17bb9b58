// FirmwareRun: one firmware run as an object, the counterpart of SettingRun with the same event
// stream, result, stop request and end. Start (UI thread) takes the run's plan (the work list
// and the Update Firmware Option dialog's choice) and starts the run's thread: it makes the run's
// own state log key, has the dispatcher start one Loadmule per phone (at most the chosen number
// at once), then writes the results table "Firmware<time>.csv" and the "Update Firmware Report",
// shows "Update firmware finished!", deletes its key and ends.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/run_base.h"
#include "app/run_plan.h"
#include "firmware/firmware_journal.h"

class FirmwareDispatcher;
class FirmwareOptions;
class LoaderEnvironment;

// Shows the Update Firmware Option dialog over the options; false when it ended with Cancel.
using FirmwareDialog = std::function<bool(FirmwareOptions&)>;

// UI thread: shows the Update Firmware Option dialog over fresh options, keeps its choice in the
// session and gives the plan of a run over rows. Nothing when it ended with Cancel, or while a
// run or pass 2 is active (no dialog then).
std::optional<RunPlan> AskFirmwarePlan(Session& session, UiHost& host,
                                       const FirmwareDialog& runDialog, std::vector<int> rows);

// After a load: each journal that a killed firmware run left beside the update log at logPath
// (the phones it finished and never reported) is named to the user in an error box, as the next
// firmware run names it; the log itself is left as the load wrote it. Nothing without a log.
void NameLeftFirmwareJournals(UiHost& host, const std::string& logPath);

// The state log key of one run: "Brenmark/Mulestate/Log/<pid>-<ms since the epoch>-<n>", no
// other run's, in this process or another.
std::string NewRunStateLogKey();

class FirmwareRun : public RunBase {
 public:
  // loaderPath: the Loadmule to start; by default the one LoaderFolder() finds.
  FirmwareRun(Session& session, UiHost& host, std::filesystem::path loaderPath = {});
  ~FirmwareRun() override;

  // UI thread. Sets bBusy and starts the run's thread over the plan.
  // False (nothing starts) while another run or pass 2 is active, or when this one started.
  bool Start(RunPlan plan);

  std::size_t Phones() const override { return plan_.rows.size(); }

  // Any thread: no further loader starts; those that run go on to their end.
  void RequestStop() override;

  // The state log key the run's loaders report into (chosen with the object; the run creates
  // it before its first loader starts and deletes it after its last has ended).
  const std::string& StateLogKey() const { return stateLogKey_; }

 private:
  void FirmwareProc();
  void OnPhoneStarted(int position, int row);
  void OnPhoneDone(int position, int row, const std::string& status, const std::string& time);

  std::filesystem::path loaderPath_;
  RunPlan plan_;
  std::string stateLogKey_;
  std::unique_ptr<LoaderEnvironment> environment_;
  FirmwareJournal journal_;     // the phones finished so far, until the report holds them
  std::mutex dispatcherMutex_;  // guards dispatcher_ against a stop from another thread
  FirmwareDispatcher* dispatcher_ = nullptr;
};

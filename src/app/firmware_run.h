// FirmwareRun: one firmware run as an object, the counterpart of SettingRun with the same event
// stream, result, stop request and end. Start (UI thread) runs the Update Firmware Option
// dialog over the work list the command built, and starts the run's thread: it makes the run's
// own state log key, has the dispatcher start one Loadmule per phone (at most the chosen number
// at once), then writes the results table "Firmware<time>.csv" and the "Update Firmware Report",
// shows "Update firmware finished!", deletes its key and ends.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/run_base.h"

class FirmwareDispatcher;
class FirmwareOptions;
class LoaderEnvironment;

// Shows the Update Firmware Option dialog over the options; false when it ended with Cancel.
using FirmwareDialog = std::function<bool(FirmwareOptions&)>;

// The state log key of one run: "Brenmark/Mulestate/Log/<pid>-<ms since the epoch>-<n>", no
// other run's, in this process or another.
std::string NewRunStateLogKey();

class FirmwareRun : public RunBase {
 public:
  // loaderPath: the Loadmule to start; by default the one LoaderFolder() finds.
  explicit FirmwareRun(UiHost& host, std::filesystem::path loaderPath = {});
  ~FirmwareRun() override;

  // UI thread. Runs the dialog (false = Cancel: nothing starts), sets nLoaderMax and
  // strFirmwarePath from it, sets bBusy, grays the six commands and starts the run's thread.
  // True when the run was started; false also while another run is busy.
  bool Start(const FirmwareDialog& runDialog);

  // Any thread: no further loader starts; those that run go on to their end.
  void RequestStop() override;

  // The state log key the run's loaders report into (chosen with the object; the run creates
  // it before its first loader starts and deletes it after its last has ended).
  const std::string& StateLogKey() const { return m_strStateLogKey; }

 private:
  void FirmwareProc();
  void OnPhoneStarted(int position, int row);
  void OnPhoneDone(int position, int row, const std::string& status, const std::string& time);

  std::filesystem::path m_loaderPath;
  std::vector<int> m_rows;
  std::string m_strStateLogKey;
  std::unique_ptr<LoaderEnvironment> m_pEnvironment;
  std::mutex m_dispatcherMutex;  // guards m_pDispatcher against a stop from another thread
  FirmwareDispatcher* m_pDispatcher = nullptr;
};

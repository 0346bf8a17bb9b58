// SettingRun: one setting run as an object. Start (UI thread) takes the work list the command
// built, runs the Update Setting Option dialog and starts the run's thread; the thread pushes
// the chosen parts to one phone after another, reports into the update log file, the phone
// table, a results table and the summary box, and streams its progress as RunEvents. The front
// end drains the events on its own thread and, on kRunEnded, calls Finish() there, which gives
// the commands back and clears bBusy; Result() is whole from then on.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/run_events.h"
#include "app/run_result.h"

class UiHost;
class UpdateSettingOptions;

// Shows the Update Setting Option dialog over the options; false when it ended with Cancel.
using SettingDialog = std::function<bool(UpdateSettingOptions&)>;

class SettingRun {
 public:
  explicit SettingRun(UiHost& host) : m_host(host) {}
  // Waits for the thread of a run that was started (front ends call Finish first).
  ~SettingRun();
  SettingRun(const SettingRun&) = delete;
  SettingRun& operator=(const SettingRun&) = delete;

  // UI thread. The run over the work list's rows (workList: entry 0 the count): clears both
  // buffers and the flags, runs the dialog (false = Cancel: nothing starts), sets the flags
  // from its values, sets bBusy, grays the six commands and starts the run's thread. True when
  // the run was started; false also while another run is busy.
  bool Start(const SettingDialog& runDialog);

  RunEventQueue& Events() { return m_events; }

  // Any thread: phones not yet started are not updated ("Not updated: run stopped"); the one in
  // flight ends as usual; the table, the summary and the report are written as always.
  void RequestStop() { m_stop = true; }

  // UI thread, after kRunEnded was drained: enables the six commands, then clears bBusy, so
  // nothing sees a run that is over with its commands still gray. Waits for the thread, which
  // has nothing left to do after its last event.
  void Finish();

  // For a front end without an event loop (the CLI, tests): drains the events on the calling
  // thread, hands each to onEvent (may be empty), and finishes the run after kRunEnded.
  void FollowToEnd(const std::function<void(const RunEvent&)>& onEvent = {});

  bool Started() const { return m_thread.joinable() || m_finished; }
  bool Finished() const { return m_finished; }
  // Whole after Finish().
  const RunResult& Result() const { return m_result; }

 private:
  void UpdateSettingProc();
  PhoneOutcome UpdateOnePhone(int index, int row, const std::string& partLabel);

  UiHost& m_host;
  RunEventQueue m_events;
  std::vector<int> m_rows;  // the work list's rows, in order, as the run started
  std::atomic<bool> m_stop{false};
  bool m_finished = false;
  RunResult m_result;  // written by the run's thread until its last event
  std::thread m_thread;
};

// The status of a phone the run did not reach because it was stopped.
inline constexpr const char* kRunStoppedStatus = "Not updated: run stopped";

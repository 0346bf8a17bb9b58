// RunBase: what every run object (SettingRun, FirmwareRun) shares: its event stream, its
// thread, the result it hands back, the stop request, and the end on the front end's thread.
// Start (UI thread) belongs to each kind; it calls BeginThread once the run may go, which sets
// bBusy, grays the six commands and starts the thread. The thread's last act is kRunEnded; the
// front end drains the events on its own thread and, on kRunEnded, calls Finish() there, which
// enables the six commands and THEN clears bBusy; Result() is whole from then on.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/run_events.h"
#include "app/run_result.h"

class UiHost;

class RunBase {
 public:
  explicit RunBase(UiHost& host) : m_host(host) {}
  // Waits for the thread of a run that was started (front ends call Finish first).
  virtual ~RunBase();
  RunBase(const RunBase&) = delete;
  RunBase& operator=(const RunBase&) = delete;

  RunEventQueue& Events() { return m_events; }

  // Any thread: phones not yet started are not updated ("Not updated: run stopped"); those in
  // flight end as usual; the table and the report are written as always.
  virtual void RequestStop() { m_stop = true; }

  // UI thread, after kRunEnded was drained: enables the six commands, then clears bBusy, so
  // nothing sees a run that is over with its commands still gray. Waits for the thread, which
  // has nothing left to do after its last event.
  void Finish();

  // For a front end without an event loop (the CLI, tests): drains the events on the calling
  // thread, hands each to onEvent (may be empty), and finishes the run after kRunEnded.
  void FollowToEnd(const std::function<void(const RunEvent&)>& onEvent = {});

  // What the run does to a phone, in the words of its outcome: "updated", "compared".
  virtual const char* DoneText() const { return "updated"; }

  bool Started() const { return m_thread.joinable() || m_finished; }
  bool Finished() const { return m_finished; }
  // Whole after Finish().
  const RunResult& Result() const { return m_result; }

 protected:
  // UI thread: sets bBusy, grays the six commands and runs body on the run's thread. body must
  // end with PushRunEnded().
  void BeginThread(std::function<void()> body);
  // The run's last act: an error box names each file it could not write whole (the result
  // keeps them), then kRunEnded.
  void PushRunEnded();
  // Any thread of the run: a file that could not be written whole ("the update log file ...
  // could not be written whole (No space left on device)").
  void NoteFileProblem(const std::string& problem);
  // Each kind's destructor calls this first: the thread uses that kind's members.
  void JoinThread();

  UiHost& m_host;
  RunEventQueue m_events;
  std::atomic<bool> m_stop{false};
  RunResult m_result;  // written by the run's thread until its last event
  std::mutex m_problemMutex;
  std::vector<std::string> m_fileProblems;

 private:
  bool m_finished = false;
  std::thread m_thread;
};

// The rows of the work list as a run starts (entries 1 ... count of workList). UI thread.
std::vector<int> WorkListRows();

// The status of a phone the run did not reach because it was stopped.
inline constexpr const char* kRunStoppedStatus = "Not updated: run stopped";
// The update-log entry of a run that was stopped after `reached` of its `phones` phones: a time
// stamp line, the words, an empty line ("\n" line ends).
std::string RunStoppedEntry(int reached, int phones);

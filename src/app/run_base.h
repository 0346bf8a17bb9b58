// RunBase: what every run object (SettingRun, CompareRun, RestoreRun, FirmwareRun) shares: its
// event stream, its thread, the result it hands back, the stop request, and the end on the
// front end's thread. Start (UI thread) belongs to each kind and takes the run's plan; it calls
// BeginThread once the run may go, which sets the session's bBusy and starts the thread. The
// thread's last act is kRunEnded; the front end drains the events on its own thread and, on
// kRunEnded, calls Finish() there, which clears bBusy; Result() is whole from then on. The
// front end grays what the run needs from its own state (the window: window/menu_states.h).
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/run_events.h"
#include "app/run_result.h"
#include "platform/question.h"

class Session;
class UiHost;

class RunBase {
 public:
  RunBase(Session& session, UiHost& host) : session_(session), host_(host) {}
  // Waits for the thread of a run that was started (front ends call Finish first).
  virtual ~RunBase();
  RunBase(const RunBase&) = delete;
  RunBase& operator=(const RunBase&) = delete;

  RunEventQueue& Events() { return events_; }

  // Any thread: phones not yet started are not updated ("Not updated: run stopped"); those in
  // flight end as usual; the table and the report are written as always.
  virtual void RequestStop() { stop_ = true; }

  // UI thread, after kRunEnded was drained: clears bBusy. Waits for the thread, which has
  // nothing left to do after its last event.
  void Finish();

  // For a front end without an event loop (the CLI, tests): drains the events on the calling
  // thread, hands each to onEvent (may be empty), and finishes the run after kRunEnded.
  void FollowToEnd(const std::function<void(const RunEvent&)>& onEvent = {});

  // The phones the started run covers.
  virtual std::size_t Phones() const = 0;

  // What the run does to a phone, in the words of its outcome: "updated", "compared".
  virtual const char* DoneText() const { return "updated"; }

  bool Started() const { return thread_.joinable() || finished_; }
  bool Finished() const { return finished_; }
  // Any thread: the run has shown its end-of-run box, or is past it. Nothing of it is left for
  // the user then but that box and its file problems: a close asked now can wait for kRunEnded
  // instead of being refused as "busy".
  bool Ending() const { return ending_; }
  // Whole after Finish().
  const RunResult& Result() const { return result_; }

 protected:
  // UI thread: sets bBusy and runs body on the run's thread. body must end with
  // PushRunEnded().
  void BeginThread(std::function<void()> body);
  // The run's last act: an error box names each file it could not write whole (the result
  // keeps them), then kRunEnded.
  void PushRunEnded();
  // The run's end-of-run box, just before PushRunEnded().
  void ShowEndMessage(const std::string& text, MessageStyle style);
  // Any thread of the run: a file that could not be written whole ("the update log file ...
  // could not be written whole (No space left on device)").
  void NoteFileProblem(const std::string& problem);
  // Each kind's destructor calls this first: the thread uses that kind's members.
  void JoinThread();
  // The phone of a row as an outcome names it: row, address and MAC.
  PhoneOutcome PhoneOf(int row) const;

  Session& session_;
  UiHost& host_;
  RunEventQueue events_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ending_{false};
  RunResult result_;  // written by the run's thread until its last event
  std::mutex problemMutex_;
  std::vector<std::string> fileProblems_;

 private:
  bool finished_ = false;
  std::thread thread_;
};

// The status of a phone the run did not reach because it was stopped.
inline constexpr const char* kRunStoppedStatus = "Not updated: run stopped";
// The update-log entry of a run that was stopped after `reached` of its `phones` phones: a time
// stamp line, the words, an empty line ("\n" line ends).
std::string RunStoppedEntry(int reached, int phones);

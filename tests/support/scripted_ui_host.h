// ScriptedUiHost: the UiHost of the tests. Message boxes are answered from a script and
// recorded (text, style, thread), and the file chooser is served from a queue. Any thread:
// workers show boxes while the test thread reads.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui_host.h"

struct ShownMessage {
  std::string text;
  MessageStyle style;
  std::thread::id thread;  // the thread that showed it
};

struct ChooserCall {
  std::string initialPath, filter, defaultExtension;
};

class ScriptedUiHost : public UiHost {
 public:
  // Answers on the asking thread: records the box (a phone's as DefaultBoxText shows it), runs
  // the OnMessage action, waits while held, then gives the scripted answer.
  PendingAnswer Ask(Question question) override;
  // The window's choosers, as the window tests' answerer serves them (the core has none).
  std::optional<std::string> ChooseOpenFile(const std::string& initialPath,
                                            const std::string& filter,
                                            const std::string& defaultExtension);
  // Served from the same queue as the file chooser; recorded with the filter "folder".
  std::optional<std::string> ChooseFolder(const std::string& initialFolder);

  // The script.
  // The answer to the next box; with none queued a question gets Yes and any other box OK.
  void QueueAnswer(MessageAnswer answer);
  // The next chooser's answer (nothing: cancelled); with none queued the chooser is cancelled.
  void QueueFile(std::optional<std::string> path);
  // Called for each box once it is recorded, on the thread that shows it and before it is
  // answered (to act "while the box shows"). Not called while the host's lock is held.
  void OnMessage(std::function<void(const ShownMessage&)> action);
  // While held, a box stays open (its caller blocks) until Release.
  void Hold();
  void Release();

  // The records.
  std::vector<ShownMessage> Messages() const;
  std::vector<std::string> Texts() const;
  // Waits until at least count boxes have been shown; false when timeout passed first.
  bool WaitForMessages(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::vector<ChooserCall> ChooserCalls() const;
  // Forgets every record; the script stays.
  void Clear();

 private:
  MessageAnswer Answer(const std::string& text, MessageStyle style);
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<MessageAnswer> answers_;
  std::deque<std::optional<std::string>> files_;
  std::function<void(const ShownMessage&)> onMessage_;
  bool hold_ = false;
  std::vector<ShownMessage> messages_;
  std::vector<ChooserCall> chooserCalls_;
};

// Question: a message box put to the user as a request, by a worker or by the UI thread: what is
// asked, the phone it is about, its style and the answers it offers. The asker holds a
// PendingAnswer and waits on it; the front end answers through the question's AnswerSlot when it
// can, on its own thread. An answer is given once: whoever answers first (the user, the front
// end's rule, a stop, a close) is the answer the asker gets, and every later one is ignored.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class MessageStyle { kPlain, kInformation, kError, kQuestion };
enum class MessageAnswer { kOk, kCancel, kYes, kNo };

// Who gave a question its answer.
enum class AnsweredBy {
  kUser,   // the box was shown and the user chose
  kRule,   // the front end answers so without asking (the terminal, "record and go on")
  kStop,   // the run it is about was stopped before the user answered
  kClose,  // the front end went away before the user answered
};

struct Question {
  std::string text;   // as the box says it
  std::string phone;  // the phone it is about ("00:1f:c6:00:01:05 at 192.168.1.105"); empty: none
  bool severalAtOnce = false;  // other phones of its run go on while it waits
  MessageStyle style = MessageStyle::kPlain;

  bool AboutPhone() const { return !phone.empty(); }
  // The box's buttons: Yes and No for a question, OK for every other box.
  std::vector<MessageAnswer> Answers() const;
  // The answer of a box that goes without the user's choice: No for a question, OK for a box
  // whose only button is OK.
  MessageAnswer Dismissed() const;
};

// The text a box shows for question: while several phones run at once a phone's box says which
// phone it is about, under the text; otherwise the text as it is. Front ends that always name
// the phone (the window, the terminal) put it their own way.
std::string DefaultBoxText(const Question& question);

// The asker's side of a question, a future: copyable, any thread.
class PendingAnswer {
 public:
  // An answer there at once (a front end that answers by a rule on the asking thread).
  static PendingAnswer Given(MessageAnswer answer, AnsweredBy by);

  bool Ready() const;
  // Blocks until the question is answered.
  MessageAnswer Wait() const;
  // Blocks at most timeout; nothing when the question is still open then.
  std::optional<MessageAnswer> WaitFor(std::chrono::milliseconds timeout) const;
  // Who answered; only once Ready.
  AnsweredBy By() const;

 private:
  friend class AnswerSlot;
  struct State;
  explicit PendingAnswer(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The answerer's side of a question: copyable, any thread.
class AnswerSlot {
 public:
  AnswerSlot();
  PendingAnswer Pending() const { return PendingAnswer(state_); }
  // Gives the answer and wakes the asker; false when the question had been answered already.
  bool Give(MessageAnswer answer, AnsweredBy by) const;
  bool Answered() const;

 private:
  std::shared_ptr<PendingAnswer::State> state_;
};

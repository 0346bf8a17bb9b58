// QuestionQueue: the questions of a front end that answers on a thread of its own (the window's
// UI thread). Askers on any thread submit a question and wait on its PendingAnswer; the front
// end takes the questions in the order they came, one at a time, and answers each when it can,
// never waiting for an asker. A stop answers the open questions about phones, a close every open
// question and every later one, so that no asker is left waiting for an answer that will not
// come. Every function may be called from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/question.h"

class QuestionQueue {
 public:
  struct Entry {
    std::uint64_t id;
    Question question;
    bool taken = false;  // handed to the front end (its box is shown)
  };

  // Puts question in line. Once the queue is closed it is answered at once with its dismissed
  // answer (AnsweredBy::kClose).
  PendingAnswer Submit(Question question);

  // The oldest question not taken yet; it stays open (and counted) until it is answered.
  std::optional<Entry> Take();
  // Answers the question with that id; false when it had been answered already (a stop or a
  // close came first) or is not known.
  bool Answer(std::uint64_t id, MessageAnswer answer, AnsweredBy by = AnsweredBy::kUser);

  // Answers every open question about a phone, taken or not, with its dismissed answer
  // (AnsweredBy::kStop); the others stay. Returns those answered, in the order they came.
  std::vector<Entry> DismissPhoneQuestions();
  // Answers every open question with its dismissed answer (AnsweredBy::kClose), and from now on
  // every question as it is submitted. Returns those answered now, in the order they came.
  std::vector<Entry> Close();
  bool Closed() const;

  // Questions submitted and not answered yet, taken or not.
  std::size_t Open() const;

 private:
  struct Item {
    std::uint64_t id;
    Question question;
    AnswerSlot slot;
    bool taken = false;
  };
  // With mutex_ held: answers each open item that dismiss() picks with its dismissed answer
  // and drops it.
  std::vector<Entry> DismissWhere(bool (*dismiss)(const Item&), AnsweredBy by);

  mutable std::mutex mutex_;
  std::deque<Item> open_;  // in the order they came
  std::uint64_t nextId_ = 1;
  bool closed_ = false;
};

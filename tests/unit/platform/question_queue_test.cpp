// QuestionQueue: workers on threads of their own ask at once and wait; the answering thread
// takes the questions in the order they came and each answer reaches the worker that asked; a
// stop answers the open questions about phones, a close every open one and every later one, so
// that no worker is left waiting.
#include "platform/question_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/wait_for.h"

namespace {

using namespace std::chrono_literals;

// A worker that asks one question and waits for its answer, at most long enough that a lost
// answer fails the test instead of hanging it.
struct Asker {
  std::optional<MessageAnswer> answer;
  AnsweredBy by = AnsweredBy::kUser;
  std::thread thread;

  Asker(QuestionQueue& queue, Question question)
      : thread([this, &queue, question = std::move(question)] {
          const PendingAnswer pending = queue.Submit(question);
          answer = pending.WaitFor(30s);
          if (answer) by = pending.By();
        }) {}
  void Join() { thread.join(); }
};

Question PhoneQuestion(int phone, MessageStyle style) {
  return {"box of phone " + std::to_string(phone), "phone " + std::to_string(phone), true, style};
}

TEST(QuestionQueue, WorkersAskingAtOnceEachGetTheAnswerToTheirOwnQuestion) {
  QuestionQueue queue;
  constexpr int kWorkers = 8;
  std::vector<std::unique_ptr<Asker>> askers;
  for (int n = 0; n < kWorkers; ++n)
    askers.push_back(std::make_unique<Asker>(
        queue, PhoneQuestion(n, n % 2 == 0 ? MessageStyle::kQuestion : MessageStyle::kError)));
  ASSERT_TRUE(WaitFor([&] { return queue.Open() == kWorkers; }));

  // The answer meant for phone n: Yes to every fourth question, No to the others, OK to a box.
  auto meantFor = [](int n) {
    if (n % 2 != 0) return MessageAnswer::kOk;
    return n % 4 == 0 ? MessageAnswer::kYes : MessageAnswer::kNo;
  };
  std::vector<std::string> taken;
  while (const std::optional<QuestionQueue::Entry> entry = queue.Take()) {
    taken.push_back(entry->question.phone);
    const int n = std::stoi(entry->question.phone.substr(6));
    EXPECT_EQ(entry->question.Answers().size(), n % 2 == 0 ? 2u : 1u);
    // Answering one does not answer the others: they are still open.
    EXPECT_EQ(queue.Open(), kWorkers - taken.size() + 1);
    EXPECT_TRUE(queue.Answer(entry->id, meantFor(n)));
    EXPECT_FALSE(queue.Answer(entry->id, MessageAnswer::kYes));  // given once only
  }
  EXPECT_EQ(taken.size(), static_cast<std::size_t>(kWorkers));
  for (int n = 0; n < kWorkers; ++n) {
    askers[n]->Join();
    ASSERT_TRUE(askers[n]->answer) << "phone " << n << " was never answered";
    EXPECT_EQ(*askers[n]->answer, meantFor(n)) << "phone " << n;
    EXPECT_EQ(askers[n]->by, AnsweredBy::kUser);
  }
  EXPECT_EQ(queue.Open(), 0u);
}

// Stop: the phone questions are answered as their box's close would (No to a question, OK to a
// box that offers only OK), the one being shown too; a question about no phone (a run's summary)
// still waits for the user, and the user's late answer to a dismissed one changes nothing.
TEST(QuestionQueue, StopAnswersThePhoneQuestionsAndLeavesTheOthersToTheUser) {
  QuestionQueue queue;
  Asker shown(queue, PhoneQuestion(1, MessageStyle::kQuestion));
  ASSERT_TRUE(WaitFor([&] { return queue.Open() == 1; }));
  const std::optional<QuestionQueue::Entry> onScreen = queue.Take();
  ASSERT_TRUE(onScreen);
  Asker waiting(queue, PhoneQuestion(2, MessageStyle::kError));
  Asker summary(queue, {"3 phones on CSVFile together.", "", false, MessageStyle::kInformation});
  ASSERT_TRUE(WaitFor([&] { return queue.Open() == 3; }));

  const std::vector<QuestionQueue::Entry> dismissed = queue.DismissPhoneQuestions();
  ASSERT_EQ(dismissed.size(), 2u);
  EXPECT_EQ(dismissed[0].question.phone, "phone 1");
  EXPECT_TRUE(dismissed[0].taken);
  EXPECT_EQ(dismissed[1].question.phone, "phone 2");
  EXPECT_FALSE(dismissed[1].taken);
  shown.Join();
  waiting.Join();
  ASSERT_TRUE(shown.answer && waiting.answer);
  EXPECT_EQ(*shown.answer, MessageAnswer::kNo);
  EXPECT_EQ(*waiting.answer, MessageAnswer::kOk);
  EXPECT_EQ(shown.by, AnsweredBy::kStop);
  EXPECT_EQ(waiting.by, AnsweredBy::kStop);
  EXPECT_FALSE(queue.Answer(onScreen->id, MessageAnswer::kYes));

  EXPECT_EQ(queue.Open(), 1u);
  const std::optional<QuestionQueue::Entry> next = queue.Take();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->question.text, "3 phones on CSVFile together.");
  EXPECT_TRUE(queue.Answer(next->id, MessageAnswer::kOk));
  summary.Join();
  ASSERT_TRUE(summary.answer);
  EXPECT_EQ(summary.by, AnsweredBy::kUser);
  EXPECT_FALSE(queue.Take());
}

// Close: every open question is answered, shown or waiting, about a phone or not, and every one
// asked later is answered at once; nothing waits for a front end that has gone.
TEST(QuestionQueue, CloseAnswersEveryOpenQuestionAndEveryLaterOne) {
  QuestionQueue queue;
  Asker question(queue, {"Open it now?", "", false, MessageStyle::kQuestion});
  Asker box(queue, PhoneQuestion(7, MessageStyle::kPlain));
  ASSERT_TRUE(WaitFor([&] { return queue.Open() == 2; }));
  ASSERT_TRUE(queue.Take());

  EXPECT_EQ(queue.Close().size(), 2u);
  question.Join();
  box.Join();
  ASSERT_TRUE(question.answer && box.answer);
  EXPECT_EQ(*question.answer, MessageAnswer::kNo);
  EXPECT_EQ(*box.answer, MessageAnswer::kOk);
  EXPECT_EQ(question.by, AnsweredBy::kClose);
  EXPECT_EQ(queue.Open(), 0u);

  const PendingAnswer late = queue.Submit({"sure?", "", false, MessageStyle::kQuestion});
  ASSERT_TRUE(late.Ready());
  EXPECT_EQ(late.Wait(), MessageAnswer::kNo);
  EXPECT_EQ(late.By(), AnsweredBy::kClose);
  EXPECT_FALSE(queue.Take());
}

}  // namespace

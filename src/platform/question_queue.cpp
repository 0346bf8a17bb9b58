/*
 * Keeps unanswered questions in submission order, each with the slot its asker waits on. Take only
 * marks an item, while Answer and the dismissals give the answer and drop it. One mutex guards the
 * list, the ids and the closed flag; an answer's own mutex is taken inside it, not the other way
 * round.
 */
#include "platform/question_queue.h"

#include <algorithm>

PendingAnswer QuestionQueue::Submit(Question question) {
  std::lock_guard lock(mutex_);
  // Tested under the lock Close holds: a question is either in line when Close sweeps or finds
  // closed_ set here.
  if (closed_) return PendingAnswer::Given(question.Dismissed(), AnsweredBy::kClose);
  Item item{nextId_++, std::move(question), AnswerSlot(), false};
  PendingAnswer pending = item.slot.Pending();
  open_.push_back(std::move(item));
  return pending;
}

std::optional<QuestionQueue::Entry> QuestionQueue::Take() {
  std::lock_guard lock(mutex_);
  for (Item& item : open_)
    if (!item.taken) {
      item.taken = true;
      // A copy, since the item must stay in open_ for Answer to find by its id.
      return Entry{item.id, item.question, true};
    }
  return std::nullopt;
}

bool QuestionQueue::Answer(std::uint64_t id, MessageAnswer answer, AnsweredBy by) {
  std::lock_guard lock(mutex_);
  const auto it =
      std::find_if(open_.begin(), open_.end(), [id](const Item& item) { return item.id == id; });
  // A user's click after a stop or close ends here, because the dismissal has removed the item.
  if (it == open_.end()) return false;
  const bool given = it->slot.Give(answer, by);
  open_.erase(it);
  return given;
}

std::vector<QuestionQueue::Entry> QuestionQueue::DismissWhere(bool (*dismiss)(const Item&),
                                                              AnsweredBy by) {
  std::vector<Entry> dismissed;
  std::deque<Item> kept;
  for (Item& item : open_) {
    if (!dismiss(item)) {
      // Kept items retain their order, id and taken mark, so a box already shown can still be
      // answered.
      kept.push_back(std::move(item));
      continue;
    }
    item.slot.Give(item.question.Dismissed(), by);
    dismissed.push_back({item.id, std::move(item.question), item.taken});
  }
  open_ = std::move(kept);
  return dismissed;
}

std::vector<QuestionQueue::Entry> QuestionQueue::DismissPhoneQuestions() {
  std::lock_guard lock(mutex_);
  return DismissWhere([](const Item& item) { return item.question.AboutPhone(); },
                      AnsweredBy::kStop);
}

std::vector<QuestionQueue::Entry> QuestionQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  return DismissWhere([](const Item&) { return true; }, AnsweredBy::kClose);
}

bool QuestionQueue::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::size_t QuestionQueue::Open() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

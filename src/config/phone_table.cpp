#include "config/phone_table.h"

int PhoneTable::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

bool PhoneTable::Empty() const { return RowCount() == 0; }

void PhoneTable::Clear() {
  {
    std::lock_guard lock(mutex_);
    rows_.clear();
    rows_.shrink_to_fit();
  }
  Notify(-1, -1);
}

int PhoneTable::AppendRow(Row row) {
  int index;
  {
    std::lock_guard lock(mutex_);
    index = static_cast<int>(rows_.size());
    rows_.push_back(std::move(row));
  }
  Notify(-1, -1);
  return index;
}

void PhoneTable::AppendRows(std::vector<Row> rows) {
  {
    std::lock_guard lock(mutex_);
    if (rows_.empty()) {
      rows_ = std::move(rows);
    } else {
      rows_.reserve(rows_.size() + rows.size());
      for (auto& r : rows) rows_.push_back(std::move(r));
    }
  }
  Notify(-1, -1);
}

std::string PhoneTable::Cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kColumns)
    return {};
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

PhoneTable::Row PhoneTable::GetRow(int row) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return rows_[static_cast<std::size_t>(row)];
}

void PhoneTable::SetCell(int row, int column, std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kColumns)
      return;
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
  }
  Notify(row, column);
}

int PhoneTable::AddListener(Listener listener) {
  std::lock_guard lock(listenerMutex_);
  int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void PhoneTable::RemoveListener(int id) {
  std::lock_guard lock(listenerMutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void PhoneTable::Notify(int row, int column) {
  std::vector<Listener> copy;
  {
    std::lock_guard lock(listenerMutex_);
    for (auto& entry : listeners_) copy.push_back(entry.second);
  }
  for (auto& listener : copy) listener(row, column);
}

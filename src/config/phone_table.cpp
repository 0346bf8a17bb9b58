/*
 * Keeps each table row as one packed byte block and hands its cells out as views or copies. A
 * row's block is either its own heap array or a piece of a RowStore, and stores_ keeps those
 * pieces alive beside rows_. Readers take mutex_ shared and writers take it exclusively. The
 * functions that change rows call Notify once that lock is released, so a listener can read the
 * table again.
 */
#include "config/phone_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr std::size_t kStoreBlock = std::size_t{1} << 20;
}  // namespace

// Hands out the next free bytes of the newest block. When a request does not fit, the rest of that
// block is left unused and a new block begins; older blocks stay in blocks_, so rows already
// placed keep their addresses. The room has no particular alignment.
char* PhoneTable::RowStore::Take(std::size_t size) {
  if (size > left_) {
    // A row larger than a block gets a block of its own size.
    const std::size_t block = std::max(size, kStoreBlock);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block));
    free_ = blocks_.back().get();
    left_ = block;
  }
  char* room = free_;
  free_ += size;
  left_ -= size;
  return room;
}

// The exact bytes Fill will write, so both must pick the offset width by the same limit. With 29
// columns, 200 bytes of text need 1 + 58 + 200 = 259; 70,000 bytes need 1 + 116 + 70,000 = 70,117.
template <typename CellList>
std::size_t PhoneTable::PackedRow::BlockSize(const CellList& row) {
  std::size_t size = 0;
  for (const auto& cell : row) size += cell.size();
  return 1 + (size > 0xFFFF ? 4 : 2) * kColumns + size;
}

// Writes running ends, not lengths: cells "-", "-" and "ab" store the ends 1, 2 and 4, and the
// empty cells after them repeat 4. The ends count from the first text byte, after the header.
template <typename CellList>
void PhoneTable::PackedRow::Fill(char* block, const CellList& row) {
  std::size_t size = 0;
  for (const auto& cell : row) size += cell.size();
  const bool wide = size > 0xFFFF;
  const std::size_t width = wide ? 4 : 2;
  const std::size_t header = 1 + width * kColumns;
  block[0] = static_cast<char>(width);
  std::size_t end = 0;
  for (std::size_t c = 0; c < static_cast<std::size_t>(kColumns); ++c) {
    // An empty cell may have no storage at all (a null data()), which memcpy must not see; a
    // row of fewer cells ends with empty ones, so every offset of the header is written.
    const std::size_t cellSize = c < row.size() ? row[c].size() : 0;
    if (cellSize != 0) std::memcpy(block + header + end, row[c].data(), cellSize);
    end += cellSize;
    // The offsets start at byte 1 of the block, so they may be misaligned for their type; memcpy
    // copies them without needing alignment.
    if (wide) {
      const auto value = static_cast<std::uint32_t>(end);
      std::memcpy(block + 1 + width * c, &value, width);
    } else {
      const auto value = static_cast<std::uint16_t>(end);
      std::memcpy(block + 1 + width * c, &value, width);
    }
  }
}

template <typename CellList>
PhoneTable::PackedRow PhoneTable::PackedRow::Pack(const CellList& row) {
  PackedRow packed;
  char* block = new char[BlockSize(row)];
  Fill(block, row);
  packed.block_ = block;
  packed.owned_ = true;
  return packed;
}

// owned_ stays false here, so destroying or replacing the row frees nothing; the bytes go with
// their store.
PhoneTable::PackedRow PhoneTable::PackedRow::Pack(const RowView& row, RowStore& store) {
  PackedRow packed;
  char* block = store.Take(BlockSize(row));
  Fill(block, row);
  packed.block_ = block;
  return packed;
}

// The source is left null and unowned, so that a single object frees the block. The cell readers
// look at block_[0] unchecked and must not be called on a moved-from or default row.
PhoneTable::PackedRow::PackedRow(PackedRow&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

PhoneTable::PackedRow& PhoneTable::PackedRow::operator=(PackedRow&& other) noexcept {
  // Without this test, a self-move would delete the block and then keep pointing at it.
  if (this != &other) {
    if (owned_) delete[] block_;
    block_ = std::exchange(other.block_, nullptr);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

PhoneTable::PackedRow::~PackedRow() {
  if (owned_) delete[] block_;
}

// The width byte sets where the texts begin: 59 for two-byte offsets, 117 for four-byte ones.
std::size_t PhoneTable::PackedRow::HeaderSize() const {
  return 1 + static_cast<std::size_t>(block_[0]) * kColumns;
}

std::uint32_t PhoneTable::PackedRow::End(int column) const {
  const std::size_t width = static_cast<std::size_t>(block_[0]);
  const char* at = block_ + 1 + width * static_cast<std::size_t>(column);
  if (width == 4) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
  }
  std::uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

// A cell begins where the one before it ends. With ends 1, 2 and 4, column 2 is the two bytes from
// 2 up to 4.
std::string_view PhoneTable::PackedRow::CellView(int column) const {
  const std::uint32_t begin = column == 0 ? 0 : End(column - 1);
  return std::string_view(block_ + HeaderSize() + begin, End(column) - begin);
}

// Carries each end over as the next begin, so an offset is read once, where CellView for every
// column would read nearly all of them twice.
PhoneTable::RowView PhoneTable::PackedRow::Cells() const {
  RowView cells;
  const std::size_t header = HeaderSize();
  std::uint32_t begin = 0;
  for (int c = 0; c < kColumns; ++c) {
    const std::uint32_t end = End(c);
    cells[static_cast<std::size_t>(c)] = std::string_view(block_ + header + begin, end - begin);
    begin = end;
  }
  return cells;
}

PhoneTable::Row PhoneTable::PackedRow::Unpack() const {
  Row row;
  for (int c = 0; c < kColumns; ++c) row[static_cast<std::size_t>(c)] = CellView(c);
  return row;
}

int PhoneTable::RowCount() const {
  std::shared_lock lock(mutex_);
  return static_cast<int>(rows_.size());
}

bool PhoneTable::Empty() const { return RowCount() == 0; }

void PhoneTable::Clear() {
  {
    // Rows go before the stores they point into. clear() alone would keep the vectors' capacity,
    // so shrink_to_fit asks for that memory back too.
    std::lock_guard lock(mutex_);
    rows_.clear();
    rows_.shrink_to_fit();
    stores_.clear();
    stores_.shrink_to_fit();
  }
  Notify(-1, -1);
}

int PhoneTable::AppendRow(Row row) {
  int index;
  {
    std::lock_guard lock(mutex_);
    // Taken under the same lock as the push, so two threads appending at once get different
    // indexes.
    index = static_cast<int>(rows_.size());
    rows_.push_back(PackedRow::Pack(row));
  }
  Notify(-1, -1);
  return index;
}

void PhoneTable::AppendRows(std::vector<Row> rows) {
  {
    std::lock_guard lock(mutex_);
    rows_.reserve(rows_.size() + rows.size());
    for (const auto& r : rows) rows_.push_back(PackedRow::Pack(r));
  }
  Notify(-1, -1);
}

void PhoneTable::AppendRows(const std::vector<RowView>& rows) {
  {
    std::lock_guard lock(mutex_);
    rows_.reserve(rows_.size() + rows.size());
    for (const auto& r : rows) rows_.push_back(PackedRow::Pack(r));
  }
  Notify(-1, -1);
}

// rowAt runs while the exclusive lock is held, so it must not call the table. A count of zero or
// less adds nothing but still sends the notice.
void PhoneTable::AppendRows(int count, const std::function<RowView(int)>& rowAt) {
  {
    std::lock_guard lock(mutex_);
    rows_.reserve(rows_.size() + static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) rows_.push_back(PackedRow::Pack(rowAt(i)));
  }
  Notify(-1, -1);
}

void PhoneTable::AppendPacked(std::vector<PackedRow> rows, std::vector<RowStore> stores) {
  {
    std::lock_guard lock(mutex_);
    // An empty table takes over the whole vector; otherwise the rows are moved in one by one.
    // Either way only pointers move and no cell text is copied, and the stores' blocks keep their
    // addresses.
    if (rows_.empty()) {
      rows_ = std::move(rows);
    } else {
      rows_.reserve(rows_.size() + rows.size());
      for (auto& r : rows) rows_.push_back(std::move(r));
    }
    for (auto& store : stores) stores_.push_back(std::move(store));
  }
  Notify(-1, -1);
}

void PhoneTable::Read(const std::function<void(const View&)>& read) const {
  std::shared_lock lock(mutex_);
  read(View(rows_));
}

// Returns a copy because a view could dangle once the lock is released and a writer replaces the
// row.
std::string PhoneTable::Cell(int row, int column) const {
  std::shared_lock lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kColumns)
    return {};
  return std::string(rows_[static_cast<std::size_t>(row)].CellView(column));
}

void PhoneTable::VisitColumn(int column, int rows,
                             const std::function<void(int, std::string_view)>& visit) const {
  std::shared_lock lock(mutex_);
  // A column outside the table gives no calls at all, unlike VisitRow, which still visits a
  // missing row once.
  if (column < 0 || column >= kColumns) return;
  const int count = std::min(rows, static_cast<int>(rows_.size()));
  for (int row = 0; row < count; ++row)
    visit(row, rows_[static_cast<std::size_t>(row)].CellView(column));
}

void PhoneTable::VisitRow(int row, const std::function<void(const RowView&)>& visit) const {
  RowView cells{};
  std::shared_lock lock(mutex_);
  if (row >= 0 && row < static_cast<int>(rows_.size()))
    for (int c = 0; c < kColumns; ++c)
      cells[static_cast<std::size_t>(c)] = rows_[static_cast<std::size_t>(row)].CellView(c);
  visit(cells);
}

PhoneTable::Row PhoneTable::GetRow(int row) const {
  std::shared_lock lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return rows_[static_cast<std::size_t>(row)].Unpack();
}

// A cell cannot be changed in place, since its length shifts the later texts and offsets; the row
// is unpacked, changed and packed anew. A write outside the table returns before Notify, so
// listeners hear nothing.
void PhoneTable::SetCell(int row, int column, std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kColumns)
      return;
    PackedRow& packed = rows_[static_cast<std::size_t>(row)];
    Row cells = packed.Unpack();
    cells[static_cast<std::size_t>(column)] = std::move(text);
    // The new block is the row's own even if the old one lay in a store, whose bytes stay taken
    // until Clear.
    packed = PackedRow::Pack(cells);
  }
  Notify(row, column);
}

int PhoneTable::AddListener(Listener listener) {
  std::lock_guard lock(listenerMutex_);
  int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

// An unknown id removes nothing. A Notify that has already copied the list may still call the
// listener after this returns.
void PhoneTable::RemoveListener(int id) {
  std::lock_guard lock(listenerMutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

// Calls a copy of the list with listenerMutex_ released, so a listener may add or remove listeners
// without deadlock. They run in the order they were added.
void PhoneTable::Notify(int row, int column) {
  std::vector<Listener> copy;
  {
    std::lock_guard lock(listenerMutex_);
    for (auto& entry : listeners_) copy.push_back(entry.second);
  }
  for (auto& listener : copy) listener(row, column);
}

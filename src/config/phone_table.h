// PhoneTable: the loaded phones, one row of 29 text cells per phone in file order
// (column = item number - 1). The main window's list shows it; loads and runs write it.
// Thread-safe: every function may be called from any thread. Listeners are told of each
// change on the thread that made it, after the change, without the table's lock held.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/item_table.h"

class PhoneTable {
 public:
  static constexpr int kColumns = kItemCount;
  using Row = std::array<std::string, kColumns>;
  using RowView = std::array<std::string_view, kColumns>;  // cells that live elsewhere
  // row and column of the changed cell; row -1 means rows were added or removed.
  using Listener = std::function<void(int row, int column)>;

  int RowCount() const;
  bool Empty() const;
  void Clear();
  int AppendRow(Row row);                             // the new row's index
  void AppendRows(std::vector<Row> rows);             // one notice for the lot
  void AppendRows(const std::vector<RowView>& rows);  // copies the cells; one notice
  // Appends count rows, the i-th copied from rowAt(i) (the views need live only during that
  // call): no row list is held while the table fills. One notice.
  void AppendRows(int count, const std::function<RowView(int i)>& rowAt);
  // A row or column outside the table reads as the empty text.
  std::string Cell(int row, int column) const;
  Row GetRow(int row) const;
  // Calls visit(row, cell) for rows 0 to rows - 1 (at most the table's) of one column, in row
  // order, under one lock and without copying a cell: the views are valid during the call only,
  // and visit must not call the table.
  void VisitColumn(int column, int rows,
                   const std::function<void(int row, std::string_view cell)>& visit) const;
  // Calls visit with the row's cells under the table's lock, without copying a cell: the
  // views are valid during the call only, and visit must not call the table. A row outside
  // the table is visited as empty cells.
  void VisitRow(int row, const std::function<void(const RowView& cells)>& visit) const;
  // Writes outside the table are ignored.
  void SetCell(int row, int column, std::string text);

  int AddListener(Listener listener);
  void RemoveListener(int id);

 private:
  // A row kept in one block: a width byte, the offset where each cell ends (2 bytes each, or
  // 4 when the row's text is longer than 65,535 bytes), then the cells' texts end to end. A
  // fleet of 1,000,000 phones then costs one small allocation a row, not 29 string objects.
  class PackedRow {
   public:
    template <typename Cells>
    static PackedRow Pack(const Cells& row);
    std::string_view CellView(int column) const;
    Row Unpack() const;

   private:
    std::size_t HeaderSize() const;
    std::uint32_t End(int column) const;
    std::unique_ptr<char[]> block_;
  };
  void Notify(int row, int column);
  mutable std::mutex mutex_;
  std::vector<PackedRow> rows_;
  std::mutex listenerMutex_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 1;
};

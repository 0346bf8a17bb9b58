// PhoneTable: the loaded phones, one row of 29 text cells per phone in file order
// (column = item number - 1). The main window's list shows it; loads and runs write it.
// Thread-safe: every function may be called from any thread, and any number of readers read at
// once (a writer waits for them). Listeners are told of each
// change on the thread that made it, after the change, without the table's lock held.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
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

  // Room for the rows a load packs: blocks of a megabyte, each holding many rows end to end,
  // so that a large fleet costs a few hundred allocations, not one a row. The rows packed into
  // it live as long as it does; the table keeps it with them (AppendPacked).
  class RowStore {
   public:
    char* Take(std::size_t size);  // room for size bytes

   private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
  };

  // A row kept in one block: a width byte, the offset where each cell ends (2 bytes each, or
  // 4 when the row's text is longer than 65,535 bytes), then the cells' texts end to end. A
  // fleet of 1,000,000 phones then costs 29 small texts a row, not 29 string objects. A load
  // packs its rows on its own threads before the table takes them.
  class PackedRow {
   public:
    // cells: up to kColumns texts; the missing ones are empty. A block of the row's own.
    template <typename CellList>
    static PackedRow Pack(const CellList& cells);
    // The block in store, which must outlive the row.
    static PackedRow Pack(const RowView& cells, RowStore& store);
    PackedRow() = default;
    PackedRow(PackedRow&& other) noexcept;
    PackedRow& operator=(PackedRow&& other) noexcept;
    ~PackedRow();
    std::string_view CellView(int column) const;
    RowView Cells() const;
    Row Unpack() const;

   private:
    template <typename CellList>
    static std::size_t BlockSize(const CellList& cells);
    template <typename CellList>
    static void Fill(char* block, const CellList& cells);
    std::size_t HeaderSize() const;
    std::uint32_t End(int column) const;
    const char* block_ = nullptr;
    bool owned_ = false;  // block_ is the row's own (else it lies in a RowStore)
  };
  // Appends the rows, packed into store, as one change (one notice).
  void AppendPacked(std::vector<PackedRow> rows, std::vector<RowStore> stores);

  // The table as one reader sees it while Read holds the lock; its views are valid during the
  // Read call only.
  class View {
   public:
    int Rows() const { return static_cast<int>(rows_.size()); }
    // row and column inside the table.
    std::string_view Cell(int row, int column) const {
      return rows_[static_cast<std::size_t>(row)].CellView(column);
    }
    RowView Cells(int row) const { return rows_[static_cast<std::size_t>(row)].Cells(); }

   private:
    friend class PhoneTable;
    explicit View(const std::vector<PackedRow>& rows) : rows_(rows) {}
    const std::vector<PackedRow>& rows_;
  };
  // Calls read with the table under one read lock: no cell is copied and no lock is taken per
  // cell. read must not call the table's writers; other readers may read at the same time.
  void Read(const std::function<void(const View& table)>& read) const;

 private:
  void Notify(int row, int column);
  mutable std::shared_mutex mutex_;
  std::vector<PackedRow> rows_;
  std::vector<RowStore> stores_;  // where the rows of the loads lie
  std::mutex listenerMutex_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 1;
};

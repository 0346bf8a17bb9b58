// Building the work list of a run: all rows, the rows whose last update failed, or the rows
// selected in the phone table. UI thread (the selected rows come from the list control).
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class PhoneTable;
class UiHost;

enum class RunChoice { kAll, kFailed, kSelected };

// A row is failed unless its lower-cased "Update result" text is "-" or holds "success" or
// "finished", or it is "Same as file" (a compare found nothing to push).
bool IsFailedResult(const std::string& resultText);

// The work list of a run over table: its rows in ascending order. selectedRows is only read for
// kSelected; rows outside the table are ignored. Nothing when the run may not start: an empty
// table stops without a message; no failed or no selected row stops with the user's message.
std::optional<std::vector<int>> BuildWorkList(const PhoneTable& table, RunChoice choice,
                                              const std::vector<int>& selectedRows, UiHost& host);

// The rows whose configuration-file line (rowLines[row]) is one of lines, in row order; all
// rows when lines is empty.
std::vector<int> RowsOnLines(const std::vector<std::int32_t>& rowLines,
                             const std::set<std::int32_t>& lines);

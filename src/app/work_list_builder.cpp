/*
 * Turns a run choice into row numbers of the phone table. Whichever choice is made, BuildWorkList
 * gives ascending rows without duplicates that lie within the table; for the failed rows it asks
 * IsFailedResult about the text in column 0. RowsOnLines selects by line number instead and shows
 * no message.
 */
#include "app/work_list_builder.h"

#include <algorithm>
#include <cctype>

#include "config/phone_table.h"
#include "platform/ui_host.h"

bool IsFailedResult(const std::string& resultText) {
  std::string lowered = resultText;
  // std::tolower is undefined for a negative char value other than EOF, hence the cast to unsigned
  // char first.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered == "-") return false;
  if (lowered.find("success") != std::string::npos) return false;
  if (lowered.find("finished") != std::string::npos) return false;
  // A compare found the phone in line with the file: nothing to push again.
  if (lowered == "same as file") return false;
  // Whatever is left counts as failed, an empty text included.
  return true;
}

std::optional<std::vector<int>> BuildWorkList(const PhoneTable& table, RunChoice choice,
                                              const std::vector<int>& selectedRows, UiHost& host) {
  const int rows = table.RowCount();
  if (rows == 0) return std::nullopt;

  std::vector<int> picked;
  switch (choice) {
    case RunChoice::kAll:
      for (int row = 0; row < rows; ++row) picked.push_back(row);
      break;
    case RunChoice::kFailed:
      for (int row = 0; row < rows; ++row)
        if (IsFailedResult(table.Cell(row, 0))) picked.push_back(row);
      if (picked.empty()) {
        host.ShowMessage("there haven't any failure state phone!", MessageStyle::kPlain);
        return std::nullopt;
      }
      break;
    case RunChoice::kSelected:
      for (int row : selectedRows)
        if (row >= 0 && row < rows) picked.push_back(row);
      // std::unique removes only neighbouring duplicates, so the sort must come first: a selection
      // of 3, 1, 3 becomes 1, 3, 3 and then 1, 3.
      std::sort(picked.begin(), picked.end());
      picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
      if (picked.empty()) {
        host.ShowMessage("you haven't select any phone!", MessageStyle::kPlain);
        return std::nullopt;
      }
      break;
  }
  return picked;
}

std::vector<int> RowsOnLines(const std::vector<std::int32_t>& rowLines,
                             const std::set<std::int32_t>& lines) {
  std::vector<int> rows;
  for (std::size_t row = 0; row < rowLines.size(); ++row)
    if (lines.empty() || lines.count(rowLines[row]) != 0) rows.push_back(static_cast<int>(row));
  return rows;
}

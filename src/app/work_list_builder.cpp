#include "app/work_list_builder.h"

#include <algorithm>
#include <cctype>

#include "app/telvira_globals.h"
#include "platform/ui_host.h"

bool IsFailedResult(const std::string& resultText) {
  std::string lowered = resultText;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered == "-") return false;
  if (lowered.find("success") != std::string::npos) return false;
  if (lowered.find("finished") != std::string::npos) return false;
  // A compare found the phone in line with the file: nothing to push again.
  if (lowered == "same as file") return false;
  return true;
}

bool BuildWorkList(RunChoice choice, const std::vector<int>& selectedRows, UiHost& host) {
  const int rows = phoneTable.RowCount();
  if (rows == 0) return false;

  std::vector<int> picked;
  switch (choice) {
    case RunChoice::kAll:
      for (int row = 0; row < rows; ++row) picked.push_back(row);
      break;
    case RunChoice::kFailed:
      for (int row = 0; row < rows; ++row)
        if (IsFailedResult(phoneTable.Cell(row, 0))) picked.push_back(row);
      if (picked.empty()) {
        host.ShowMessage("there haven't any failure state phone!", MessageStyle::kPlain);
        return false;
      }
      break;
    case RunChoice::kSelected:
      for (int row : selectedRows)
        if (row >= 0 && row < rows) picked.push_back(row);
      std::sort(picked.begin(), picked.end());
      picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
      if (picked.empty()) {
        host.ShowMessage("you haven't select any phone!", MessageStyle::kPlain);
        return false;
      }
      break;
  }

  SetWorkList(picked);
  return true;
}

std::vector<int> RowsOnLines(const std::vector<std::int32_t>& rowLines,
                             const std::set<std::int32_t>& lines) {
  std::vector<int> rows;
  for (std::size_t row = 0; row < rowLines.size(); ++row)
    if (lines.empty() || lines.count(rowLines[row]) != 0) rows.push_back(static_cast<int>(row));
  return rows;
}

void SetWorkList(const std::vector<int>& rows) {
  // Each load makes room for its rows; a table filled some other way still gets room here.
  const std::size_t needed = std::max(rows.size(), static_cast<std::size_t>(phoneTable.RowCount()));
  if (workList.size() < needed + 1) workList.resize(needed + 1);
  workList[0] = static_cast<int>(rows.size());
  std::copy(rows.begin(), rows.end(), workList.begin() + 1);
}

#include "cli/cli_retry.h"

#include <cctype>
#include <string_view>

#include "app/work_list_builder.h"
#include "config/config_file_text.h"
#include "config/item_table.h"
#include "config/phone_table.h"
#include "config/sheet_file.h"
#include "platform/input_file.h"

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The two status texts of a phone in progress hold a comma of their own; a table written before
// cells were quoted has them as two cells.
constexpr std::string_view kStatusesWithComma[] = {"setting,updating...", "firmware,updating..."};

// The status and the MAC address of a results-table row.
bool SplitRow(const SheetRecord& record, std::string& status, std::string& mac) {
  std::size_t at = 0;
  status = record.cells.empty() ? std::string() : record.cells[0];
  if (record.cells.size() > 1)
    for (std::string_view s : kStatusesWithComma)
      if (status + "," + record.cells[1] == s) {
        status = std::string(s);
        at = 1;
      }
  if (record.cells.size() < at + 3) return false;
  mac = record.cells[at + 2];
  return true;
}

}  // namespace

std::string ReadRetryTable(const std::string& path, RetryTable& table, EncodingChoice chosen) {
  // Only the status and the MAC address are read, and both are ASCII: the bytes are taken as
  // they are unless an encoding was chosen (a byte-order mark is no part of the first cell).
  const EncodingChoice choice = chosen == EncodingChoice::kAuto ? EncodingChoice::kCp932 : chosen;
  // A FIFO or a device is refused before it is opened; a table larger than any configuration
  // file is not read.
  if (const std::string problem = InputFileProblem(path, kConfigFileLimit); !problem.empty())
    return "the results table '" + path + "' " + problem;
  SheetSource source;
  std::string problem;
  switch (OpenSheetFile(path, choice, source, problem)) {
    case SheetOpen::kRead:
      break;
    case SheetOpen::kNotReadable:
    case SheetOpen::kAmbiguous:
      return "cannot read the results table '" + path + "': " + problem;
    default:
      return "cannot read the results table '" + path + "'";
  }
  SheetRecord record;
  bool numbers = source.Next(record);
  if (numbers && !record.cells.empty() && record.cells[0].rfind(kUtf8ByteOrderMark, 0) == 0)
    record.cells[0].erase(0, kUtf8ByteOrderMark.size());
  numbers = numbers && record.Joined() == NumberLineText();
  const bool heading = numbers && source.Next(record) && record.Joined() == ResultsHeadingText();
  if (!heading) return "'" + path + "' is not a results table (its first two lines differ)";
  while (source.Next(record)) {
    if (record.IsBlank()) continue;
    std::string status, mac;
    if (!record.problem.empty() || !SplitRow(record, status, mac))
      return "line " + std::to_string(record.line) + " of '" + path + "' is not a results row";
    table.macs.insert(Upper(mac));
    if (IsFailedResult(status)) table.failedMacs.insert(Upper(mac));
  }
  return {};
}

std::vector<int> RowsToRetry(const PhoneTable& phones, const std::vector<int>& rows,
                             const RetryTable& table, bool& matched) {
  matched = false;
  std::vector<int> retry;
  for (int row : rows) {
    const std::string mac = Upper(phones.Cell(row, col::kMac));
    if (table.macs.count(mac)) matched = true;
    if (table.failedMacs.count(mac)) retry.push_back(row);
  }
  return retry;
}

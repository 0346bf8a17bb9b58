#include "cli/cli_retry.h"

#include <cctype>
#include <string_view>

#include "app/telvira_globals.h"
#include "app/work_list_builder.h"
#include "config/item_table.h"
#include "platform/text_file.h"

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The two status texts of a phone in progress hold a comma of their own.
constexpr std::string_view kStatusesWithComma[] = {"setting,updating...", "firmware,updating..."};

// Splits off the status, the time and the MAC address of a results-table row.
bool SplitRow(std::string_view line, std::string& status, std::string& mac) {
  std::size_t at = std::string_view::npos;
  for (std::string_view s : kStatusesWithComma)
    if (line.substr(0, s.size()) == s && line.size() > s.size() && line[s.size()] == ',')
      at = s.size();
  if (at == std::string_view::npos) at = line.find(',');
  if (at == std::string_view::npos) return false;
  status = std::string(line.substr(0, at));
  const std::size_t timeEnd = line.find(',', at + 1);
  if (timeEnd == std::string_view::npos) return false;
  const std::size_t macEnd = line.find(',', timeEnd + 1);
  if (macEnd == std::string_view::npos) return false;
  mac = std::string(line.substr(timeEnd + 1, macEnd - timeEnd - 1));
  return true;
}

}  // namespace

std::string ReadRetryTable(const std::string& path, RetryTable& table) {
  TextFileReader reader;
  if (!reader.Open(path)) return "cannot read the results table '" + path + "'";
  std::string line;
  const bool numbers = reader.ReadLine(line) == TextFileReader::kLine && line == NumberLineText();
  const bool heading =
      numbers && reader.ReadLine(line) == TextFileReader::kLine && line == ResultsHeadingText();
  if (!heading) return "'" + path + "' is not a results table (its first two lines differ)";
  int lineNumber = 2;
  for (TextFileReader::Result r; (r = reader.ReadLine(line)) != TextFileReader::kEnd;) {
    ++lineNumber;
    if (r == TextFileReader::kError) return "cannot read the results table '" + path + "'";
    if (line.empty()) continue;
    std::string status, mac;
    if (!SplitRow(line, status, mac))
      return "line " + std::to_string(lineNumber) + " of '" + path + "' is not a results row";
    table.macs.insert(Upper(mac));
    if (IsFailedResult(status)) table.failedMacs.insert(Upper(mac));
  }
  return {};
}

std::vector<int> RowsToRetry(const std::vector<int>& rows, const RetryTable& table, bool& matched) {
  matched = false;
  std::vector<int> retry;
  for (int row : rows) {
    const std::string mac = Upper(phoneTable.Cell(row, col::kMac));
    if (table.macs.count(mac)) matched = true;
    if (table.failedMacs.count(mac)) retry.push_back(row);
  }
  return retry;
}

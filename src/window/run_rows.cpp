/*
 * Overwrites two cells of each row, puts them back where the placeholder survived, and finds rows
 * by scanning from the top. Mark must come before RestoreUnreached, which works from the list Mark
 * fills and then empties it.
 */
#include "window/run_rows.h"

#include <cctype>

#include "config/item_table.h"
#include "window/result_class.h"

namespace {
bool SameTextAnyCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

void WaitingRows::Mark(const std::vector<int>& rows) {
  saved_.clear();
  for (int row : rows) {
    // A row listed twice is saved twice, the second time with the waiting text; the restore
    // applies the first entry, then skips the second.
    saved_.push_back(
        {row, table_.Cell(row, col::kUpdateResult), table_.Cell(row, col::kUpdateTime)});
    table_.SetCell(row, col::kUpdateResult, kWaitingText);
    table_.SetCell(row, col::kUpdateTime, "-");
  }
}

void WaitingRows::RestoreUnreached() {
  for (const Saved& s : saved_)
    if (table_.Cell(s.row, col::kUpdateResult) == kWaitingText) {
      table_.SetCell(s.row, col::kUpdateResult, s.result);
      table_.SetCell(s.row, col::kUpdateTime, s.time);
    }
  saved_.clear();
}

int RowOfPhone(const PhoneTable& phoneTable, const std::string& mac, const std::string& address) {
  const int rows = phoneTable.RowCount();
  for (int row = 0; row < rows; ++row)
    if (phoneTable.Cell(row, col::kIpAddress) == address &&
        SameTextAnyCase(phoneTable.Cell(row, col::kMac), mac))
      return row;
  return -1;
}

int RowOfPhoneName(const PhoneTable& table, const std::string& phone) {
  const std::size_t at = phone.find(" at ");
  if (at == std::string::npos) return -1;
  return RowOfPhone(table, phone.substr(0, at), phone.substr(at + 4));
}

std::vector<ConfirmPhone> PhonesOfRows(const PhoneTable& phoneTable, const std::vector<int>& rows) {
  std::vector<ConfirmPhone> phones;
  for (int row : rows)
    phones.push_back({phoneTable.Cell(row, col::kMac), phoneTable.Cell(row, col::kIpAddress)});
  return phones;
}

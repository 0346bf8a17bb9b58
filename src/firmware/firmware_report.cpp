#include "firmware/firmware_report.h"

#include "config/config_state.h"
#include "config/item_table.h"

bool IsFirmwareSuccess(const std::string& status) {
  return status.find("finished") != std::string::npos;
}

std::string FirmwarePhoneEntry(int row) {
  return phoneTable.Cell(row, 1) + "\nPhone(" + phoneTable.Cell(row, col::kMac) + ") " +
         phoneTable.Cell(row, 0) + "\n\n";
}

std::string FirmwareReportText(const std::vector<int>& rows, const std::string& endTime) {
  std::string text = "\n\n==================== Update Firmware Report =====================\n";
  int successes = 0;
  for (int row : rows) {
    text += FirmwarePhoneEntry(row);
    if (IsFirmwareSuccess(phoneTable.Cell(row, 0))) ++successes;
  }
  const int count = static_cast<int>(rows.size());
  text += endTime + "\n";
  text += std::to_string(count) + " phones on CSVFile together.\n" + std::to_string(successes) +
          " update success!\n" + std::to_string(count - successes) +
          " Failed!\nPlease check update firmware Log file!\n\n";
  return text;
}

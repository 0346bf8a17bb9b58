/*
 * Turns the values of a setting run into the texts it reports, and checks or packs a phone's
 * address. Each function works from its arguments alone and keeps no state.
 */
#include "push/setting_report.h"

#include <array>

#include "config/validators.h"
#include "push/phone_exchange.h"

std::string PartLabel(bool config, bool phoneBook, bool fdb) {
  std::string label;
  auto add = [&label](const char* part) {
    if (!label.empty()) label += '&';
    label += part;
  };
  if (config) add("Config");
  if (phoneBook) add("PhoneBook");
  if (fdb) add("FDB");
  return label;
}

// Any result without a case of its own falls to the default and reads as a failure of the chosen
// parts.
std::string StatusText(int result, const std::string& partLabel) {
  switch (result) {
    case kExchangeSuccess:
      return "Success: " + partLabel;
    case kExchangeUnchanged:
      return "Success: " + partLabel + " (unchanged)";
    case kExchangeNothingToDo:
      return "-";
    case kExchangeConfigError:
      return "Fail: config error";
    case kExchangeLogError:
      return "Fail: log file error";
    default:
      return "Fail: " + partLabel;
  }
}

std::uint32_t PeerAddressValue(const std::string& text) {
  std::array<int, 4> n{};
  if (!ParseDottedQuad(text, &n)) return 0xFFFFFFFFu;
  return (static_cast<std::uint32_t>(n[0]) << 24) | (static_cast<std::uint32_t>(n[1]) << 16) |
         (static_cast<std::uint32_t>(n[2]) << 8) | static_cast<std::uint32_t>(n[3]);
}

bool IsContactableAddress(const std::string& text) {
  std::array<int, 4> n{};
  return ParseDottedQuad(text, &n) && n[0] != 0 && n[0] < 224;
}

std::string SettingRunSummary(int phones, int successes) {
  return std::to_string(phones) + " phones on CSVFile together.\n" + std::to_string(successes) +
         " update success!\n" + std::to_string(phones - successes) +
         " Failed!\nPlease check update Log file!";
}

// The item value checks of one phone-table row; see check_phone_row.h.
#include "config/check_phone_row.h"

#include <string>
#include <string_view>

#include "config/update_log_file.h"
#include "config/validators.h"
#include "globals/telvira_globals.h"
#include "platform/time_format.h"

namespace {

bool IsOneOf(std::string_view cell, std::initializer_list<std::string_view> keywords) {
  std::string upper = UpperCopy(cell);
  for (std::string_view k : keywords)
    if (upper == k) return true;
  return false;
}

bool IsEnableDisable(std::string_view cell) { return IsOneOf(cell, {"ENABLE", "DISABLE"}); }
bool IsYesNo(std::string_view cell) { return IsOneOf(cell, {"YES", "NO"}); }

bool IsDnsServer(std::string_view cell) {
  return cell.empty() || IsOneOf(cell, {"NULL"}) || CheckHostAddress(cell) ||
         IsOneOf(cell, {"0.0.0.0"});
}

bool IsPort(std::string_view cell) { return CheckPortNumber(DecimalValue(cell)); }

bool IsRingTone(std::string_view cell) {
  std::string upper = UpperCopy(cell);
  if (upper.compare(0, 4, "TONE") != 0) return false;
  std::string_view number = std::string_view(upper).substr(4);
  return CheckDigits(number, 3) && CheckRange(number, 1, 13);
}

// The message of the first failing item of the row, or nullptr when all pass.
const char* FirstFault(const PhoneTable::Row& r) {
  if (!CheckHostAddress(r[3])) return "IP address(item4) parameter error!";
  if (!CheckSubnetMask(r[7])) return "Subnet mask(item8) parameter error!";
  if (!CheckHostAddress(r[8])) return "Gateway IP address(item9) parameter error!";
  if (!IsDnsServer(r[9])) return "Primary DNS(item10) parameter error!";
  if (!IsDnsServer(r[10])) return "Secondary DNS(item11) parameter error!";
  if (!IsEnableDisable(r[11])) return "Use SIP server(item12) parameter error!";
  if (!IsOneOf(r[14], {"PASSTHROUGH", "PASS THROUGH", "RFC2833", "RFC 2833"}))
    return "DTMF relay(item15) parameter error!";
  if (!IsPort(r[15])) return "SIP dest port#(item16) parameter error!";
  if (!IsPort(r[16])) return "SIP listen port#(item17) parameter error!";
  if (!IsPort(r[17])) return "RTP port#(item18) parameter error!";
  if (!(CheckDigits(r[18], 3) && CheckAtMost(r[18], 255)))
    return "RTP tos(item19) parameter error! The range is 0-255.";
  if (!IsRingTone(r[19])) return "Ring tone(item20) parameter error! The range is Tone1-Tone13.";
  if (!IsOneOf(r[20], {"G.711U", "G.711A", "AUTO"}))
    return "Audio type(item21) parameter error! Only support: G.711U\\G.711A\\AUTO.";
  if (!(CheckDigits(r[21], -1) && CheckRange(r[21], 3, 33)))
    return "Handset volume(item22) parameter error! The range is 3-33.";
  if (!(CheckDigits(r[22], -1) && CheckRange(r[22], 1, 15)))
    return "Speaker volume(item23) parameter error! The range is 1-15.";
  if (!IsEnableDisable(r[23])) return "VAD(item24) parameter error!";
  if (!IsEnableDisable(r[24])) return "AEC(item25) parameter error!";
  if (!(r[25].empty() || IsOneOf(r[25], {"NULL"}) || CheckDottedQuad(r[25])))
    return "NTP server address(item26) parameter error!";
  // The loader leaves the time-zone cell empty exactly when the file's value was no zone.
  if (r[26].empty()) return "Time zone(item27) parameter error!The range is 1-74.";
  if (!IsYesNo(r[27])) return "Use FDB(item28) parameter error!";
  if (!IsYesNo(r[28])) return "Update firmware(item29) parameter error!";
  return nullptr;
}

}  // namespace

bool CheckPhoneRow(int row) {
  const char* fault = FirstFault(phoneTable.GetRow(row));
  if (!fault) return true;
  std::int32_t line = row >= 0 && static_cast<std::size_t>(row) < lineNumbers.size()
                          ? lineNumbers[static_cast<std::size_t>(row)]
                          : 0;
  UpdateLogFile().Write(FormatLocalTime(kReportTimeFormat) + " Syntax Error\nline" +
                        std::to_string(line) + ": " + fault + "\n\n");
  return false;
}

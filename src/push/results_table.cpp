// WriteResultsTable: one line per work-list row, written as bytes (the line ends are "\r\n").
#include "push/results_table.h"

#include "globals/telvira_globals.h"
#include "platform/new_file.h"

namespace {

constexpr const char* kNumberLine =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29\r\n";
// The heading differs from the configuration file's in four item names.
constexpr const char* kResultsHeading =
    "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,"
    "Digest Authentication Password,Subnet mask,Router IP,Primary DNS server IP,"
    "Secondary DNS server IP,SIP server,SIP server IP address,SIP domain name,DTMF Relay,"
    "SIP Port#,Register Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,Speaker volume,"
    "VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware\r\n";

constexpr int kPasswordColumn = 6;
constexpr int kTimeZoneColumn = 26;
// The table is a file anyone may read: the password never goes into it.
constexpr const char* kHiddenPassword = "******";

}  // namespace

std::string ResultsTableText(const std::vector<int>& rows) {
  std::string text = kNumberLine;
  text += kResultsHeading;
  for (int index : rows) {
    const PhoneTable::Row row = phoneTable.GetRow(index);
    for (int column = 0; column < PhoneTable::kColumns; ++column) {
      if (column > 0) text += ',';
      if (column == kTimeZoneColumn) {
        text += '"' + row[column] + '"';
      } else if (column == kPasswordColumn && !row[column].empty()) {
        text += kHiddenPassword;
      } else {
        text += row[column];
      }
    }
    text += "\r\n";
  }
  return text;
}

std::optional<std::string> WriteResultsTable(const std::string& dir, const std::string& stem,
                                             const std::vector<int>& rows) {
  return WriteNewBinaryFile(dir, stem, ".csv", ResultsTableText(rows));
}

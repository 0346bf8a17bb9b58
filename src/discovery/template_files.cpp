#include "discovery/template_files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "config/file_encoding.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "platform/time_format.h"

namespace {

constexpr const char* kNumberLine =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29\n";
constexpr const char* kHeadingLine =
    "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,Digest "
    "Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,Secondary DNS "
    "server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,SIP Dest "
    "Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,Speaker "
    "volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware\n";
// Items 8 to 29 of every template row.
constexpr const char* kFixedItems =
    "255.255.255.0,192.168.1.0,192.168.1.1,192.168.1.2,enable,192.168.1.20,null,Pass "
    "Through,5060,5060,5000,0,Tone1,G.711u,23,11,disable,enable,0.0.0.0,61,no,yes\n";

std::string TemplateRow(const std::string& mac, const std::string& ip, const std::string& number,
                        int digestId, const std::string& password) {
  return "-,-," + mac + "," + ip + "," + number + "," + std::to_string(digestId) + ".qelm4," +
         password + "," + kFixedItems;
}

}  // namespace

std::string TemplatePassword() {
  return Profile::GetString(kTemplateSection, kTemplatePasswordEntry, kDefaultTemplatePassword);
}

std::string ConfigTemplateText(const std::vector<PhoneRow>& rows, const std::string& password) {
  std::string text = std::string(kNumberLine) + kHeadingLine;
  if (rows.empty()) {
    for (int n = 1; n <= 4; ++n) {
      const std::string last = std::to_string(n);
      text += TemplateRow("00-09-45-00-00-0" + last, "192.168.1.10" + last, "100" + last, 1000 + n,
                          password);
    }
    return text;
  }
  for (std::size_t i = 0; i < rows.size(); ++i)
    text += TemplateRow(rows[i].mac, rows[i].ipAddress, rows[i].phoneNumber,
                        1000 + static_cast<int>(i), password);
  return text;
}

std::string AddressTemplateText() {
  return "VoIP_FDB,,,,,,,,,,,ADDRESS,\n"
         "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
         "Name,Phone#\n"
         "1002,192.168.1.1,,,,,,,,,,Tanaka,1234\n"
         "1003,192.168.1.2,,,,,,,,,,Suzuki,1357\n"
         "1004,192.168.1.3,,,,,,,,,,Sato,2468\n";
}

std::string VersionReportText(const std::vector<PhoneRow>& rows, std::time_t now) {
  std::string text = "Orvo VOIP phone version check tool report:\n";
  text += "===================================================\n";
  text += "Report create date:" + FormatLocalTime(kReportTimeFormat, now) + "\n";
  text += "Online Phone Number:" + std::to_string(rows.size()) + "\n\n";
  text += "Detail Phone Info:\n";
  for (const PhoneRow& row : rows)
    text += "No.:" + row.phoneNumber + "\tIP:" + row.ipAddress + "\tMac:" + row.mac +
            "\tVer:" + row.typeVersion + "\n";
  return text;
}

bool WriteTemplateFile(const std::string& path, const std::string& text) {
  // Written beside the target under another name and then renamed over it, so that a full
  // disk never leaves a cut file where the administrator's old one was.
  const std::string temp = path + ".tmp-" + std::to_string(getpid());
  TextFileWriter file;
  if (!file.Open(temp, TextFileWriter::kCreate)) return false;
  // In the encoding the loaded configuration file came in, so the spreadsheet that saved the
  // fleet opens the templates the same way.
  const bool written = file.Write(FileToWrite(text));
  if (!file.Close() || !written) {
    std::remove(temp.c_str());
    return false;
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

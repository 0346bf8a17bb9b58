// The fleet the load benchmarks read: a configuration file of many phones, every 1000th
// repeating an earlier address, every 997th with a bad codec, every 1499th with a MAC address
// that is too long (the line is refused). Header-only.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline const char* kNumberLine =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29";
inline const char* kHeadingLine =
    "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,"
    "Digest Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,"
    "Secondary DNS server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,"
    "SIP Dest Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,"
    "Speaker volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware";

inline std::string LoadFleetAddress(int i) {
  return "10." + std::to_string((i >> 16) & 255) + "." + std::to_string((i >> 8) & 255) + "." +
         std::to_string(i & 255);
}

// Writes a fleet of `phones` phones to path.
inline void WriteLoadFleet(const std::filesystem::path& path, int phones) {
  std::string text = std::string(kNumberLine) + "\r\n" + kHeadingLine + "\r\n";
  char mac[32];
  for (int i = 1; i <= phones; ++i) {
    std::snprintf(mac, sizeof mac, "00:1f:c6:%02x:%02x:%02x", (i >> 16) & 255, (i >> 8) & 255,
                  i & 255);
    std::string row = "-,-,";
    row += mac;
    if (i % 1499 == 0) row += "0";
    row += "," + LoadFleetAddress(i % 1000 == 0 ? i - 500 : i) + "," + std::to_string(100000 + i) +
           ",user" + std::to_string(i) + ",Secr3t" + std::to_string(i * 7) +
           ",255.0.0.0,10.0.0.1,10.0.0.2,NULL,ENABLE,sip.example.lan,example.lan,RFC2833,5060,"
           "5060,10000,184,Tone" +
           std::to_string(1 + i % 13) + (i % 997 == 0 ? ",G.729" : ",G.711U") +
           ",20,8,DISABLE,ENABLE,10.0.0.3," + std::to_string(1 + i % 74) + ",NO,NO\r\n";
    text += row;
  }
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace bench

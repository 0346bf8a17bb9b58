// The 29 items of a phone row: headings, column titles, widths and field limits.
#include "config/item_table.h"

const ItemInfo kItems[kItemCount] = {
    {"Update result", "Update result", 170, 1, false},
    {"Update time", "Update time", 120, 1, false},
    {"MAC address", "MAC address", 120, 17, true},
    {"IP address", "IP address", 100, 15, false},
    {"Phone#", "Phone#", 80, 15, false},
    {"Digest Authentication ID", "Digest Authentic ID", 160, 32, false},
    {"Digest Authentication Password", "Digest Authentic Password", 160, 32, false},
    {"Subnet mask", "Subnet mask", 100, 15, false},
    {"Default gateway", "Default gateway", 110, 15, false},
    {"Primary DNS server IP", "Primary DNS", 100, 15, true},
    {"Secondary DNS server IP", "Secondary DNS", 100, 15, true},
    {"Use SIP server", "Use SIP server", 100, 12, false},
    {"SIP server IP address", "SIP server IP address", 160, 40, true},
    {"SIP domain name", "SIP domain name", 160, 32, true},
    {"DTMF Relay", "DTMF Relay", 100, 12, false},
    {"SIP Dest Port#", "SIP Dest Port#", 90, 5, false},
    {"SIP Listen Port#", "SIP Listen Port#", 90, 5, false},
    {"RTP Port#", "RTP Port#", 80, 5, false},
    {"RTP TOS", "RTP TOS", 80, 5, false},
    {"Ring Tone", "Ring Tone", 80, 12, false},
    {"Codec", "Codec", 80, 12, false},
    {"Handset volume", "Handset volume", 100, 5, false},
    {"Speaker volume", "Speaker volume", 100, 5, false},
    {"VAD", "VAD", 80, 12, false},
    {"AEC", "AEC", 80, 12, false},
    {"NTP server address", "NTP server address", 100, 15, true},
    {"Time zone", "Time zone", 200, 5, false},
    {"Use FDB", "Use FDB", 60, 12, false},
    {"Update firmware", "Update firmware", 100, 12, false},
};

const char* const kNumberLineText =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29";

const char* const kHeadingLineText =
    "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,"
    "Digest Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,"
    "Secondary DNS server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,"
    "SIP Dest Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,"
    "Speaker volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware";

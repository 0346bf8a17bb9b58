// The 29 items of a phone row and what follows from them; see item_table.h.
#include "config/item_table.h"

#include "config/time_zones.h"
#include "config/validators.h"

namespace {

// The value checks of the items. Keywords are compared as if upper-cased; nothing is
// trimmed.

bool IsHostAddress(const ItemInfo&, std::string_view cell) { return CheckHostAddress(cell); }

bool IsSubnetMask(const ItemInfo&, std::string_view cell) { return CheckSubnetMask(cell); }

bool IsKeyword(const ItemInfo& item, std::string_view cell) {
  // Code 0 is a valid match ("DISABLE", "NO"), so only a negative result means the word is
  // unknown.
  return KeywordCode(item.keywords, cell) >= 0;
}

// No server at all is written as empty, "NULL" or "0.0.0.0".
bool IsDnsServer(const ItemInfo&, std::string_view cell) {
  return cell.empty() || UpperEquals(cell, "NULL") || CheckHostAddress(cell) ||
         cell == "0.0.0.0";
}

bool IsNtpServer(const ItemInfo&, std::string_view cell) {
  // Empty and "NULL" pass as for the DNS items, but an address is tested as a dotted quad, not as
  // a host address.
  return cell.empty() || UpperEquals(cell, "NULL") || CheckDottedQuad(cell);
}

// Ports are read as the decimal value of the cell, so "5060a" is port 5060.
bool IsPort(const ItemInfo& item, std::string_view cell) {
  // No CheckDigits comes first, unlike in IsVolume. Adding one would refuse cells such as "5060a"
  // that pass now.
  return CheckRange(cell, item.range.low, item.range.high);
}

bool IsRtpTos(const ItemInfo& item, std::string_view cell) {
  // A cell of digits only has no sign, so nothing can fall below 0 and range.low needs no test:
  // "255" passes, "256" fails.
  return CheckDigits(cell, 3) && CheckAtMost(cell, item.range.high);
}

bool IsRingTone(const ItemInfo& item, std::string_view cell) {
  // This test must come before the substr below, which would throw on a cell shorter than the
  // prefix. "Tone13" leaves "13" and passes; "Tone14" leaves "14" and is out of range.
  if (!UpperStartsWith(cell, kRingTonePrefix)) return false;
  // Upper case changes no digit, and the number must be digits only.
  const std::string_view number = cell.substr(kRingTonePrefix.size());
  return CheckDigits(number, 3) && CheckRange(number, item.range.low, item.range.high);
}

bool IsVolume(const ItemInfo& item, std::string_view cell) {
  // Both volume items share this check and differ only in their range: "2" is too low for the
  // handset (3 to 33) but fits the speaker (1 to 15).
  return CheckDigits(cell, -1) && CheckRange(cell, item.range.low, item.range.high);
}

// The load leaves the time-zone cell empty exactly when the file's value was no zone.
bool IsTimeZone(const ItemInfo&, std::string_view cell) { return !cell.empty(); }

// A filler for items whose check reads no range. Given to CheckRange it would not mean "no limit":
// it would leave 0 as the one value in range.
constexpr ValueRange kNoRange{0, 0};
constexpr ValueRange kPortRange{1, 65535};
// KeywordCode finds nothing in an empty list, so an item pairing this with IsKeyword would refuse
// every cell.
constexpr std::span<const Keyword> kNoKeywords{};

}  // namespace

// The values follow the field order of ItemInfo. Headings are also what ConfigHeaderRows searches
// for, so rewording one stops files with the old heading line from being recognised by it. Ranges
// named in the messages ("The range is 3-33.") are plain text and must be changed together with
// the range beside them. The extern declaration in the header gives this constexpr array external
// linkage.
constexpr ItemInfo kItems[kItemCount] = {
    {col::kUpdateResult, "Update result", "Update result", "Update result", 170, 1, false, kNoRange,
     kNoKeywords, nullptr, nullptr, 0},
    {col::kUpdateTime, "Update time", "Update time", "Update time", 120, 1, false, kNoRange,
     kNoKeywords, nullptr, nullptr, 0},
    {col::kMac, "MAC address", "MAC address", "MAC address", 120, 17, true, kNoRange, kNoKeywords,
     nullptr, nullptr, 0},
    {col::kIpAddress, "IP address", "IP address", "IP address", 100, 15, false, kNoRange,
     kNoKeywords, IsHostAddress, "IP address(item4) parameter error!", 1},
    {col::kPhoneNumber, "Phone#", "Phone#", "Phone#", 80, 15, false, kNoRange, kNoKeywords, nullptr,
     nullptr, 2},
    {col::kDigestId, "Digest Authentication ID", "Digest Authentication ID", "Digest Authentic ID",
     160, 32, false, kNoRange, kNoKeywords, nullptr, nullptr, 3},
    {col::kDigestPassword, "Digest Authentication Password", "Digest Authentication Password",
     "Digest Authentic Password", 160, 32, false, kNoRange, kNoKeywords, nullptr, nullptr, 4},
    {col::kSubnetMask, "Subnet mask", "Subnet mask", "Subnet mask", 100, 15, false, kNoRange,
     kNoKeywords, IsSubnetMask, "Subnet mask(item8) parameter error!", 5},
    {col::kDefaultGateway, "Default gateway", "Router IP", "Default gateway", 110, 15, false,
     kNoRange, kNoKeywords, IsHostAddress, "Gateway IP address(item9) parameter error!", 6},
    {col::kPrimaryDns, "Primary DNS server IP", "Primary DNS server IP", "Primary DNS", 100, 15,
     true, kNoRange, kNoKeywords, IsDnsServer, "Primary DNS(item10) parameter error!", 7},
    {col::kSecondaryDns, "Secondary DNS server IP", "Secondary DNS server IP", "Secondary DNS", 100,
     15, true, kNoRange, kNoKeywords, IsDnsServer, "Secondary DNS(item11) parameter error!", 8},
    {col::kUseSipServer, "Use SIP server", "SIP server", "Use SIP server", 100, 12, false, kNoRange,
     kEnableDisable, IsKeyword, "Use SIP server(item12) parameter error!", 9},
    {col::kSipServerAddress, "SIP server IP address", "SIP server IP address",
     "SIP server IP address", 160, 40, true, kNoRange, kNoKeywords, nullptr, nullptr, 10},
    {col::kSipDomainName, "SIP domain name", "SIP domain name", "SIP domain name", 160, 32, true,
     kNoRange, kNoKeywords, nullptr, nullptr, 11},
    {col::kDtmfRelay, "DTMF Relay", "DTMF Relay", "DTMF Relay", 100, 12, false, kNoRange,
     kDtmfModes, IsKeyword, "DTMF relay(item15) parameter error!", 12},
    {col::kSipDestPort, "SIP Dest Port#", "SIP Port#", "SIP Dest Port#", 90, 5, false, kPortRange,
     kNoKeywords, IsPort, "SIP dest port#(item16) parameter error!", 13},
    {col::kSipListenPort, "SIP Listen Port#", "Register Port#", "SIP Listen Port#", 90, 5, false,
     kPortRange, kNoKeywords, IsPort, "SIP listen port#(item17) parameter error!", 14},
    {col::kRtpPort, "RTP Port#", "RTP Port#", "RTP Port#", 80, 5, false, kPortRange, kNoKeywords,
     IsPort, "RTP port#(item18) parameter error!", 15},
    {col::kRtpTos,
     "RTP TOS",
     "RTP TOS",
     "RTP TOS",
     80,
     5,
     false,
     {0, 255},
     kNoKeywords,
     IsRtpTos,
     "RTP tos(item19) parameter error! The range is 0-255.",
     16},
    {col::kRingTone,
     "Ring Tone",
     "Ring Tone",
     "Ring Tone",
     80,
     12,
     false,
     {1, 13},
     kNoKeywords,
     IsRingTone,
     "Ring tone(item20) parameter error! The range is Tone1-Tone13.",
     17},
    {col::kCodec, "Codec", "Codec", "Codec", 80, 12, false, kNoRange, kCodecs, IsKeyword,
     "Audio type(item21) parameter error! Only support: G.711U\\G.711A\\AUTO.", 18},
    {col::kHandsetVolume,
     "Handset volume",
     "Handset volume",
     "Handset volume",
     100,
     5,
     false,
     {3, 33},
     kNoKeywords,
     IsVolume,
     "Handset volume(item22) parameter error! The range is 3-33.",
     19},
    {col::kSpeakerVolume,
     "Speaker volume",
     "Speaker volume",
     "Speaker volume",
     100,
     5,
     false,
     {1, 15},
     kNoKeywords,
     IsVolume,
     "Speaker volume(item23) parameter error! The range is 1-15.",
     20},
    {col::kVad, "VAD", "VAD", "VAD", 80, 12, false, kNoRange, kEnableDisable, IsKeyword,
     "VAD(item24) parameter error!", 21},
    {col::kAec, "AEC", "AEC", "AEC", 80, 12, false, kNoRange, kEnableDisable, IsKeyword,
     "AEC(item25) parameter error!", 22},
    {col::kNtpServer, "NTP server address", "NTP server address", "NTP server address", 100, 15,
     true, kNoRange, kNoKeywords, IsNtpServer, "NTP server address(item26) parameter error!", 23},
    {col::kTimeZone,
     "Time zone",
     "Time zone",
     "Time zone",
     200,
     5,
     false,
     {1, kTimeZoneCount},
     kNoKeywords,
     IsTimeZone,
     "Time zone(item27) parameter error!The range is 1-74.",
     24},
    {col::kUseFdb, "Use FDB", "Use FDB", "Use FDB", 60, 12, false, kNoRange, kYesNo, IsKeyword,
     "Use FDB(item28) parameter error!", 25},
    {col::kUpdateFirmware, "Update firmware", "Update firmware", "Update firmware", 100, 12, false,
     kNoRange, kYesNo, IsKeyword, "Update firmware(item29) parameter error!", 0},
};

// Each entry sits in its own column, so a column constant always finds its item.
static_assert([] {
  // Checked while compiling, so swapped entries stop the build. A forgotten one does too: with 28
  // entries the last element would be zero-filled, and its column 0 is not 28.
  for (int c = 0; c < kItemCount; ++c)
    if (kItems[c].column != c) return false;
  return true;
}());

int KeywordCode(std::span<const Keyword> keywords, std::string_view cell) {
  // The first match wins. Spellings that mean the same share a code, so "pass through" and
  // "PASSTHROUGH" both give 0.
  for (const Keyword& k : keywords)
    if (UpperEquals(cell, k.text)) return k.code;
  return -1;
}

bool ItemValueOk(int column, std::string_view cell) {
  // Must stand before kItems is indexed. A column outside the table has no check to fail, so it
  // counts as passing.
  if (column < 0 || column >= kItemCount) return true;
  const ItemInfo& item = kItems[column];
  // The item is handed to its own check so that one function can serve several items with
  // different ranges or keywords. Neither emptyAllowed nor maxLength is looked at here: a MAC cell
  // of any length passes, since that item has no value check.
  return item.valueCheck == nullptr || item.valueCheck(item, cell);
}

namespace {
// A template because the callers' lambdas return different types, std::string for the numbers and
// const char* for the headings.
template <typename Text>
std::string JoinItems(Text text) {
  std::string line;
  for (const ItemInfo& item : kItems) {
    // The comma depends on the line so far being non-empty, which works because the first item's
    // text is never empty. An empty first text would lose its comma and shift the later items by
    // one.
    if (!line.empty()) line += ',';
    line += text(item);
  }
  return line;
}
}  // namespace

const std::string& NumberLineText() {
  // Built on the first call, which C++ makes safe across threads, and kept until the program ends,
  // so callers may hold views of it.
  static const std::string line =
      JoinItems([](const ItemInfo& item) { return std::to_string(item.column + 1); });
  return line;
}

const std::string& HeadingLineText() {
  // Matched as one exact string by the header scan, so the items' order and the bare commas count
  // as much as the words.
  static const std::string line = JoinItems([](const ItemInfo& item) { return item.heading; });
  return line;
}

const std::string& ResultsHeadingText() {
  // Differs from HeadingLineText in items 9, 12, 16 and 17 ("Router IP" for "Default gateway"), so
  // a search for one line does not find the other.
  static const std::string line =
      JoinItems([](const ItemInfo& item) { return item.resultsHeading; });
  return line;
}

std::string ShownCellText(int column, std::string_view text) {
  // The mask has six characters whatever the password's length, so the length does not show
  // either. An empty password stays empty, so a missing one can still be seen.
  if (column == col::kDigestPassword && !text.empty()) return "******";
  return std::string(text);
}

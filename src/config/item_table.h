// The 29 items of a phone row, stated once: column, heading texts, column title and width,
// field limits, the value check the load and the block encoder share, and the keyword
// tables of the keyword items. Also the header-line texts and how a cell is shown.
// Everything here is constant; the functions keep no state and may be called from any thread.
#pragma once
#include <span>
#include <string>
#include <string_view>

inline constexpr int kItemCount = 29;

// The phone-table column of each item (item n is column n - 1).
namespace col {
inline constexpr int kUpdateResult = 0;
inline constexpr int kUpdateTime = 1;
inline constexpr int kMac = 2;
inline constexpr int kIpAddress = 3;
inline constexpr int kPhoneNumber = 4;
inline constexpr int kDigestId = 5;
inline constexpr int kDigestPassword = 6;
inline constexpr int kSubnetMask = 7;
inline constexpr int kDefaultGateway = 8;
inline constexpr int kPrimaryDns = 9;
inline constexpr int kSecondaryDns = 10;
inline constexpr int kUseSipServer = 11;
inline constexpr int kSipServerAddress = 12;
inline constexpr int kSipDomainName = 13;
inline constexpr int kDtmfRelay = 14;
inline constexpr int kSipDestPort = 15;
inline constexpr int kSipListenPort = 16;
inline constexpr int kRtpPort = 17;
inline constexpr int kRtpTos = 18;
inline constexpr int kRingTone = 19;
inline constexpr int kCodec = 20;
inline constexpr int kHandsetVolume = 21;
inline constexpr int kSpeakerVolume = 22;
inline constexpr int kVad = 23;
inline constexpr int kAec = 24;
inline constexpr int kNtpServer = 25;
inline constexpr int kTimeZone = 26;
inline constexpr int kUseFdb = 27;
inline constexpr int kUpdateFirmware = 28;
}  // namespace col

// A keyword an item accepts (compared with the upper-case copy of the cell) and the code
// the block encoder writes for it.
struct Keyword {
  const char* text;
  int code;
};

inline constexpr Keyword kEnableDisable[] = {{"ENABLE", 1}, {"DISABLE", 0}};
inline constexpr Keyword kYesNo[] = {{"YES", 1}, {"NO", 0}};
inline constexpr Keyword kDtmfModes[] = {
    {"PASSTHROUGH", 0}, {"PASS THROUGH", 0}, {"RFC2833", 1}, {"RFC 2833", 1}};
// The codecs the load check admits.
inline constexpr Keyword kCodecs[] = {{"G.711U", 3}, {"G.711A", 4}, {"AUTO", 5}};
// The encoder also takes G.729, which the load check reports: a row that failed its check
// stays in the table, and the phone understands this codec.
inline constexpr Keyword kEncoderOnlyCodec = {"G.729", 1};
// A ring tone is this prefix and the tone's number (1 to 3 digits).
inline constexpr std::string_view kRingTonePrefix = "TONE";

// The code of the keyword the cell's upper-case copy equals; -1 when it is none of them.
int KeywordCode(std::span<const Keyword> keywords, std::string_view cell);

// Values from low to high, both included.
struct ValueRange {
  long long low;
  long long high;
};

struct ItemInfo {
  int column;                  // phone-table column; item number - 1
  const char* heading;         // the item's text in a configuration file's heading line
  const char* resultsHeading;  // the item's text in a results table's heading line
  const char* title;           // phone-table column title; names the item in messages
  int width;                   // phone-table column width in pixels
  int maxLength;               // longest value the field checks accept (items 1, 2: "-")
  bool emptyAllowed;
  ValueRange range;                   // the numeric items' values; {0, 0} for the others
  std::span<const Keyword> keywords;  // the keyword items' words; empty for the others
  // The value check of the load (after the field checks), which the block encoder repeats;
  // nullptr for items whose only rule is their field limits.
  bool (*valueCheck)(const ItemInfo& item, std::string_view cell);
  const char* checkMessage;  // the load's report text when valueCheck fails
  // The step of EncodeConfigRow that checks the item again and writes it into the block
  // (steps run in column order); 0: the item never reaches the phone.
  int encoderStep;
};

// kItems[c] describes the item shown in phone-table column c.
extern const ItemInfo kItems[kItemCount];

// True when the item in this column has no value check or its cell passes it.
bool ItemValueOk(int column, std::string_view cell);

// "1,2,3,...,29": the number line of a configuration file and of a results table.
const std::string& NumberLineText();
// The items' headings joined by ",": the heading line of a configuration file.
const std::string& HeadingLineText();
// The items' results headings joined by ",": a results table's heading line.
const std::string& ResultsHeadingText();

// A cell as the window, the CLI's table and the results table show it: the digest password
// reads "******" unless it is empty; every other cell is its text. The table keeps the real
// password for the phone.
std::string ShownCellText(int column, std::string_view text);

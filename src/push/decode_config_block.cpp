// The block decoder: each settings field in the templates' words, then the load and the
// encoder run over the result to prove that the file says what the phone holds.
#include "push/decode_config_block.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "config/insert_phone_row.h"
#include "config/item_table.h"
#include "config/split_config_line.h"
#include "config/time_zones.h"
#include "push/block_diff.h"
#include "push/block_values.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"
#include "push/patch_block.h"

namespace {

// The keywords as the templates write them, by the code the block holds.
struct FileKeyword {
  long code;
  const char* text;
};
constexpr FileKeyword kEnableDisableWords[] = {{1, "enable"}, {0, "disable"}};
constexpr FileKeyword kYesNoWords[] = {{1, "yes"}, {0, "no"}};
constexpr FileKeyword kDtmfWords[] = {{0, "Pass Through"}, {1, "RFC 2833"}};
// G.729 is written as what it is: the load's check refuses it, and that is the problem named.
constexpr FileKeyword kCodecWords[] = {
    {3, "G.711u"}, {4, "G.711a"}, {5, "auto"}, {kEncoderOnlyCodec.code, kEncoderOnlyCodec.text}};

// A code no keyword has is written as its number, which the item's check refuses.
template <std::size_t N>
std::string Word(const FileKeyword (&words)[N], long code) {
  for (const FileKeyword& w : words)
    if (w.code == code) return w.text;
  return std::to_string(code);
}

std::string ItemText(const std::uint8_t* block, int column) {
  const BlockField& field = *ItemBlockField(column);
  const long number = BlockItemNumber(block, column);
  switch (column) {
    case col::kIpAddress:
    case col::kSubnetMask:
    case col::kDefaultGateway:
      return BlockQuadText(block, field);
    case col::kPrimaryDns:
    case col::kSecondaryDns:
    case col::kNtpServer:
      return BlockQuadIsZero(block, field) ? "NULL" : BlockQuadText(block, field);
    case col::kSipDomainName: {
      const std::string text = BlockText(block, field);
      return text.empty() ? "null" : text;
    }
    case col::kUseSipServer:
    case col::kVad:
    case col::kAec:
      return Word(kEnableDisableWords, number);
    case col::kUseFdb:
      return Word(kYesNoWords, number);
    case col::kDtmfRelay:
      return Word(kDtmfWords, number);
    case col::kCodec:
      return Word(kCodecWords, number);
    case col::kRingTone:
      return "Tone" + std::to_string(number);
    default:
      break;
  }
  if (field.encoding == FieldEncoding::kText) return BlockText(block, field);
  return std::to_string(number);
}

constexpr int kFirstSetting = col::kIpAddress;  // item 4
constexpr int kLastSetting = col::kUseFdb;      // item 28

std::string ItemName(int column) {
  return "item " + std::to_string(column + 1) + " (" + kItems[column].title + ")";
}

// Control bytes (a line end among them) are nothing an administrator types into a cell, and a
// file that held them would not read as the rows it was written as in every spreadsheet.
bool HoldsControlByte(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Why the file cannot say what the phone holds; empty when it can.
std::string Problem(const std::uint8_t* block, const PhoneTable::Row& items) {
  for (int c = kFirstSetting; c <= kLastSetting; ++c)
    if (HoldsControlByte(items[c]))
      return ItemName(c) + " holds a character a configuration file cannot hold";

  // The load: the row's field checks, then the row as the table would hold it.
  std::vector<std::string> cells(items.begin(), items.end());
  cells[col::kUpdateResult] = cells[col::kUpdateTime] = "-";
  cells[col::kUpdateFirmware] = "no";
  std::vector<PhoneRecord> records;
  std::string message;
  if (SplitConfigCells(cells, records, message, 1) != 0)
    return "a load would reject the row: " + message;
  const PhoneTable::Row row = MakePhoneRow(records.front());
  for (int c = kFirstSetting; c <= kLastSetting; ++c) {
    if (ItemValueOk(c, row[c])) continue;
    if (c == col::kDigestPassword) return ItemName(c) + " does not pass the load's check";
    return ItemName(c) + " holds " + items[c] + ", which the load's check refuses";
  }

  // The push: the encoder must write back exactly what the phone holds.
  std::vector<std::uint8_t> pushed(block, block + kConfigBlockSize);
  int refused = -1;
  if (!EncodeConfigRow(pushed.data(), row, &refused)) return EncoderRefusalReason(refused);
  const BlockDiff diff = CompareBlocks(block, pushed.data(), {true, false, false});
  if (!diff.Same()) return "a push of the row would change the phone: " + diff.lines.front();
  return {};
}

}  // namespace

DecodedSettings DecodeConfigBlock(const std::uint8_t* block) {
  DecodedSettings decoded;
  for (int c = kFirstSetting; c <= kLastSetting; ++c) decoded.items[c] = ItemText(block, c);
  decoded.problem = Problem(block, decoded.items);
  return decoded;
}

PhoneTable::Row FileItemsOfTableRow(PhoneTable::Row row) {
  if (!row[col::kTimeZone].empty()) {
    const int zone = TimeZoneNumber(row[col::kTimeZone]);
    row[col::kTimeZone] = zone > 0 ? std::to_string(zone) : "";
  }
  return row;
}

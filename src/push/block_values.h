// What each settings item's field of a configuration block holds, read back the way the
// encoder wrote it: the one place that knows which field an item goes into and the arithmetic
// between an item's value and its byte (tone number - 1, speaker volume + 18, zone number - 1,
// the VAD and AEC bits of one byte). The compare's lines and the pull's rows are both written
// from these values. Pure functions; any thread.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "push/config_block.h"

// The field the item of this phone-table column goes into; nullptr for the items the block has
// no field for (update result, update time, MAC address, update firmware).
const BlockField* ItemBlockField(int column);

// The four numbers of an address field, first number first.
std::array<int, 4> BlockQuad(const std::uint8_t* block, const BlockField& field);
// An address field as dotted text ("192.168.1.1").
std::string BlockQuadText(const std::uint8_t* block, const BlockField& field);
// Four zero bytes: no such server.
bool BlockQuadIsZero(const std::uint8_t* block, const BlockField& field);
// A text field's bytes up to its first zero byte (all of them when it has none).
std::string BlockText(const std::uint8_t* block, const BlockField& field);

// The number an item's field means, for the items that are numbers or keywords: a port, the
// TOS, a volume, the ring tone's number (1 for Tone1), the time zone's number (1 to 74 for a
// zone the table knows), the code of a keyword item (VAD and AEC: 1 enabled, 0 not). Only
// meaningful for those items; 0 for the others.
long BlockItemNumber(const std::uint8_t* block, int column);

// The bits of the VAD and AEC byte that are neither; the encoder writes them as zero.
unsigned OtherVoiceBits(const std::uint8_t* block);

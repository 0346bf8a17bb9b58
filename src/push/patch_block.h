// The patch of a push: a phone's block as read, with the parts the run writes put in (the row
// through the encoder, the phone-book and FDB buffers). The push and the compare share it, so
// a compare sees exactly what the push would write. Runs on a run's worker thread; it only
// reads the run's own copy of the parts and buffers.
#pragma once
#include <cstdint>
#include <string>

#include "config/phone_table.h"
#include "push/push_state.h"

// Patches the 8192-byte block for the phone-table row `row` with the chosen parts of push. False
// when the configuration part is chosen and the encoder refused the row (refusedColumn, if
// given, is then the item's column, or -1); the block must then not be sent.
bool PatchConfigBlock(std::uint8_t* block, const PhoneTable::Row& row, const PushState& push,
                      int* refusedColumn = nullptr);

// Why the encoder refused a row, from the column PatchConfigBlock gave back: "the row's item 18
// (RTP Port#) refused by the encoder"; for -1 "the row refused by the encoder".
std::string EncoderRefusalReason(int refusedColumn);

// The patch of a push: a phone's block as read, with the parts the run writes put in (the row
// through the encoder, the phone-book and FDB buffers). The push and the compare share it, so
// a compare sees exactly what the push would write. Runs on a run's worker thread; it only
// reads the process-wide buffers, which nothing changes while a run is active.
#pragma once
#include <cstdint>
#include <string>

#include "push/block_diff.h"

// The three update-part flags of the run.
UpdateParts ChosenParts();

// Patches the 8192-byte block for phone-table row `row`. False when the configuration part is
// chosen and the encoder refused the row (refusedColumn, if given, is then the item's column,
// or -1); the block must then not be sent.
bool PatchConfigBlock(std::uint8_t* block, int row, const UpdateParts& parts,
                      int* refusedColumn = nullptr);

// Why the encoder refused a row, from the column PatchConfigBlock gave back: "the row's item 18
// (RTP Port#) refused by the encoder"; for -1 "the row refused by the encoder".
std::string EncoderRefusalReason(int refusedColumn);

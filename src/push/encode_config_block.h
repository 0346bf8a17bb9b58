// The block encoder: turns one phone's row of the phone table into the settings fields of
// its configuration block. Runs on the setting run's worker thread, between the read and the
// write of one phone; it shows nothing and logs nothing (the exchange does both).
#pragma once
#include <cstdint>

#include "config/phone_table.h"

// Writes every settings field of block (8192 bytes, as just read from the phone) from the
// cells of a phone-table row. Each item's value is checked again before it is converted; the
// first item that fails ends the encoding with false, with the fields before it already
// written, and the caller must not send the block then; refusedColumn (if given) is then that
// item's column (item number - 1), and -1 otherwise.
bool EncodeConfigRow(std::uint8_t* block, const PhoneTable::Row& row, int* refusedColumn = nullptr);

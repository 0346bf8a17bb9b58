// CheckPhoneRow: the item value checks of one phone-table row (addresses, masks, ports,
// ranges, keywords). The first failing item of the row is reported into the update log
// file with the row's configuration-file line number. Runs on the pass-2 worker thread.
#pragma once
#include <cstdint>
#include <vector>

#include "config/phone_table.h"

struct ConfigState;
struct ItemInfo;
struct LoadProblem;
class TextFileWriter;

// The first item of the row whose value check fails, items in ascending order; nullptr when
// every item passes. A row outside the table is checked as empty cells.
const ItemInfo* FirstFaultyItem(const PhoneTable::View& table, int row);

// Writes the report of a row whose item failed into log (and problems, when given).
void WriteFaultyRow(std::int32_t line, int row, const ItemInfo& fault, TextFileWriter& log,
                    std::vector<LoadProblem>* problems);

// row: phone-table row index (0 = first row) of config; the report goes into log. True when
// every item passes. A failing row is also added to problems when given.
bool CheckPhoneRow(const ConfigState& config, int row, TextFileWriter& log,
                   std::vector<LoadProblem>* problems = nullptr);

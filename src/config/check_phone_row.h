// CheckPhoneRow: the item value checks of one phone-table row (addresses, masks, ports,
// ranges, keywords). The first failing item of the row is reported into the update log
// file with the row's configuration-file line number. Runs on the pass-2 worker thread.
#pragma once
#include <vector>

struct ConfigState;
struct LoadProblem;
class TextFileWriter;

// row: phone-table row index (0 = first row) of config; the report goes into log. True when
// every item passes. A failing row is also added to problems when given.
bool CheckPhoneRow(const ConfigState& config, int row, TextFileWriter& log,
                   std::vector<LoadProblem>* problems = nullptr);

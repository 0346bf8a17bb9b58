// CheckUniqueColumn: finds values that occur in more than one row of one phone-table column
// and reports every group of equal values into the update log file, groups in the order of
// their first rows, each group's rows in file order. Runs on the pass-2 worker thread.
#pragma once
#include <vector>

struct ConfigState;
struct LoadProblem;
class TextFileWriter;

// rows: the row count; column: the column of config's phone table; the report goes into log.
// True when no value occurs twice. Each row of a group is also added to problems when given,
// with its group's report line.
bool CheckUniqueColumn(const ConfigState& config, int rows, int column, TextFileWriter& log,
                       std::vector<LoadProblem>* problems = nullptr);

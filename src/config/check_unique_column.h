// CheckUniqueColumn: finds values that occur in more than one row of one phone-table column
// and reports every group of equal values into the update log file, groups in the order of
// their first rows, each group's rows in file order. Runs on the pass-2 worker thread.
#pragma once
#include <vector>

struct LoadProblem;

// rows: the row count; column: the phone-table column. True when no value occurs twice. Each
// row of a group is also added to problems when given, with its group's report line.
bool CheckUniqueColumn(int rows, int column, std::vector<LoadProblem>* problems = nullptr);

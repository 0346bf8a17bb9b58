// CheckUniqueColumn: finds values that occur in more than one row of one phone-table column
// and reports every group of equal values into the update log file, groups in the order of
// their first rows, each group's rows in file order. Runs on the pass-2 worker thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "config/phone_table.h"
#include "platform/text_encoding.h"

struct ConfigState;
struct LoadProblem;
class TextFileWriter;

// The groups of equal values of one column: report holds one line per group ("\r\n" after
// each), empty when no value occurs twice; problems one entry per row of a group, group by
// group. Reads only table; lineNumbers gives each row's file line (0 past its end), encoding
// the form the report's values take.
struct DuplicateGroups {
  std::string report;
  std::vector<LoadProblem> problems;
};
DuplicateGroups FindDuplicates(const PhoneTable::View& table, int rows, int column,
                               const std::vector<std::int32_t>& lineNumbers, TextEncoding encoding);

// Writes a column's groups into log as one "Uniqueness Error" block; true (nothing written)
// when there are none.
bool WriteDuplicates(const DuplicateGroups& groups, TextFileWriter& log);

// rows: the row count; column: the column of config's phone table; the report goes into log.
// True when no value occurs twice. Each row of a group is also added to problems when given,
// with its group's report line.
bool CheckUniqueColumn(const ConfigState& config, int rows, int column, TextFileWriter& log,
                       std::vector<LoadProblem>* problems = nullptr);

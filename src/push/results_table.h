// WriteResultsTable: the comma-separated table of a run's phones that a setting or firmware run
// writes into the start directory when it ends. Called on the run's thread.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "config/phone_table.h"
#include "platform/text_encoding.h"

// One phone of a run as its line of the table shows it: the phone-table row it stands for, and
// the status and time the run gave it (the line's first two cells).
struct ResultsLine {
  int row = -1;
  std::string status;
  std::string time;
};

// The table's bytes: the number line, the results heading and one line per phone in the given
// order, each ending "\r\n"; the cells after the first two are the row's in table. A cell
// holding a comma, a quote or a line break is quoted (CsvCell), as a zone name always is; the
// digest password is "******".
std::string ResultsTableText(const PhoneTable& table, const std::vector<ResultsLine>& phones);
// Writes the table, in encoding (that of the configuration file, see file_encoding.h), into a
// new file "<stem>.csv" in dir (or "<stem>-2.csv", ... when that name is taken; see
// new_file.h). Shows nothing; the name used, or nothing when it could not be written.
std::optional<std::string> WriteResultsTable(const std::string& dir, const std::string& stem,
                                             TextEncoding encoding, const PhoneTable& table,
                                             const std::vector<ResultsLine>& phones);

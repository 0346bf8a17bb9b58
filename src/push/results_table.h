// WriteResultsTable: the comma-separated table of a run's work-list rows that a setting or
// firmware run writes into the start directory when it ends. Called on the run's thread.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The table's bytes for the given phone-table rows: the number line, the results heading and one
// line per row in the given order, each ending "\r\n". A cell holding a comma, a quote or a line
// break is quoted (CsvCell), as a zone name always is; the digest password is "******".
std::string ResultsTableText(const std::vector<int>& rows);
// Writes the table, in the configuration file's encoding (file_encoding.h), into a new file
// "<stem>.csv" in dir (or "<stem>-2.csv", ... when that name is taken; see new_file.h). Shows
// nothing; the name used, or nothing when it could not be written.
std::optional<std::string> WriteResultsTable(const std::string& dir, const std::string& stem,
                                             const std::vector<int>& rows);

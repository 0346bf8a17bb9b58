// WriteResultsTable: the comma-separated table of the work list's rows that a setting or
// firmware run writes into the start directory when it ends. Called on the run's thread.
#pragma once
#include <string>

// Writes strStartDir + fileName (replacing a file of that name): the number line, the results
// heading and one line per work-list row in work-list order, each ending "\r\n". The time zone
// is written in double quotes (its names hold commas) and the digest password as "******".
// Shows nothing; a file that cannot be written is simply not there.
void WriteResultsTable(const std::string& fileName);

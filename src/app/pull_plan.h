// The rows a pull writes, as the front ends build its plan: the phones discovery found, or a
// loaded configuration file's rows, with the file's rejected rows kept as they stood so that a
// refresh of a file loses none of its rows. UI thread (they read the phone table).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "config/phone_table.h"

struct ConfigState;
struct LoadOutcome;
struct PhoneRow;

// One row of the file a pull writes.
struct PullRow {
  PhoneTable::Row items;  // as a configuration file writes them (the time zone as its number)
  bool read = true;       // false: written as it is; its phone is not asked
  int tableRow = -1;      // the phone-table row whose Update result shows the read; -1: none
  // A row of the loaded file that its load rejected, written as it stood (items unused).
  bool keptRow = false;
  std::vector<std::string> cells;
};

// A phone that answered discovery: its MAC and address from the reply, "-" in items 1 and 2,
// item 29 as the templates write it; items 5 to 28 come from the phone.
PullRow PullRowOfReply(const PhoneRow& reply);
// Row `row` of the loaded phone table: its items as the file wrote them, "-" in items 1 and 2
// (whatever a run showed there since).
PullRow PullRowOfTable(const PhoneTable& table, int row, bool read);

// Every phone-table row of the load of path (those in readRows to be read) and every row the
// load rejected, in the file's order. The rejected rows are read from the file again; when it
// no longer holds the loaded rows where they were, they are left out and note says so.
// config: the session's loaded configuration (its table and the loads' encoding choice).
std::vector<PullRow> PullRowsOfLoadedFile(const ConfigState& config, const std::string& path,
                                          const LoadOutcome& load, const std::set<int>& readRows,
                                          std::string& note);

// --retry RESULTS.csv: the phones that a results table of an earlier run lists as failed,
// matched to the loaded phones by MAC address. Main thread.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "sheets/sheet_source.h"

class PhoneTable;

struct RetryTable {
  std::set<std::string> macs;        // every phone the table lists (MAC in upper case)
  std::set<std::string> failedMacs;  // those whose "Update result" reads as failed
};

// Reads a results table; empty when it is one, otherwise why not. Reads only, so it is found
// before anything is loaded or written.
std::string ReadRetryTable(const std::string& path, RetryTable& table, EncodingChoice choice);

// Of rows (phone-table rows), those whose phone the table lists as failed, in the same order.
// matched tells whether the table lists any phone of the table at all.
std::vector<int> RowsToRetry(const PhoneTable& phones, const std::vector<int>& rows,
                             const RetryTable& table, bool& matched);

// What `push` and `firmware` share around their runs: the phones of FILE they take (all, or
// those on --lines), the lines that can hold no phone, the rejected lines that count as phones
// not updated, and the one line per phone as it ends. Main thread.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/run_events.h"
#include "config/config_load.h"

class CliUiHost;
class RunBase;
class Session;
struct RetryTable;

// The --lines that no load of file could take as a phone (header, empty lines, past the end),
// as "3,99"; empty when every line may hold one. Reads only: a usage error found before
// anything is loaded or written.
std::string LinesWithoutPhone(const std::string& file, const std::set<std::int32_t>& lines,
                              EncodingChoice choice);

// What a run over a loaded file is to take.
struct RunRows {
  std::vector<int> rows;  // phone-table rows in row order; empty: no run
  int rejected = 0;       // rejected lines the run would have covered
  int status = -1;        // the exit status when there is no run; -1 when there is one
};
struct RunRowsRequest {
  const char* command;  // "push", "firmware"
  std::string file;
  std::set<std::int32_t> lines;
  bool force = false;
  bool needsPassedChecks = false;     // refused when the load's checks failed (a push)
  const char* refused = "";           // what the checks' refusal says was not done
  const char* nothing = "";           // what is said when no phone is left to run over
  const RetryTable* retry = nullptr;  // --retry: only the phones it lists as failed
  std::string retryPath;
};
// Prints each rejected line the run would have covered ("line N  not updated: ..."), then
// refuses without a run when the file gave no phone, when the run needs passed checks and the
// load's checks failed (unless force), or when no phone is on the lines; with a retry table,
// refuses a table that lists no phone of the file and takes only the phones it lists as
// failed (none: status 0, nothing to do); otherwise gives the rows to run over.
RunRows ChooseRunRows(const RunRowsRequest& request, const Session& session,
                      const LoadOutcome& load);

// Writes the line to stdout at once.
void PrintLine(const std::string& line);
// "address  MAC  status", and "  (reason)" after the status of a phone that failed.
std::string PhoneDoneLine(const PhoneOutcome& phone);
// The one place where a run's events reach the terminal: drains them on the calling thread
// until the run has ended (then finishes it), printing each phone's line on stdout as it ends
// and, when stderr is a terminal, the progress as the last line of stderr, redrawn at least
// once a second. Nothing extra is printed when stderr is not a terminal.
void FollowRun(RunBase& run, CliUiHost& host, int phones);

/*
 * Turns a loaded configuration file into the phone rows a run covers, then reports that run phone
 * by phone. The --lines check reads the file by itself, so it can come before a load. The row
 * choice works on the load's outcome and the session's phone table, narrowing the rows step by
 * step and ending either with rows or with an exit status. Once a run has started, its events are
 * drained on the calling thread, which prints one line for each finished phone and closes the run
 * at its end event.
 */
#include "cli/cli_run_rows.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/run_base.h"
#include "app/run_progress.h"
#include "app/session.h"
#include "app/work_list_builder.h"
#include "cli/cli_options.h"
#include "cli/cli_retry.h"
#include "cli/cli_ui_host.h"
#include "platform/text_encoding.h"

std::string LinesWithoutPhone(const std::string& file, const std::set<std::int32_t>& lines,
                              EncodingChoice choice) {
  if (lines.empty()) return {};
  const auto phoneLines = PhoneLineNumbers(file, choice);
  if (!phoneLines) return {};  // the load will say what is wrong with the file
  const std::set<std::int32_t> present(phoneLines->begin(), phoneLines->end());
  std::string missing;
  for (std::int32_t line : lines)
    if (present.count(line) == 0) missing += (missing.empty() ? "" : ",") + std::to_string(line);
  return missing;
}

// The order of the refusals decides which message and status the user gets, and status stays -1
// only on the path that reaches the last return.
RunRows ChooseRunRows(const RunRowsRequest& request, const Session& session,
                      const LoadOutcome& load) {
  RunRows chosen;
  for (std::int32_t line : load.rejectedLineNumbers) {
    if (!request.lines.empty() && request.lines.count(line) == 0) continue;
    PrintLine("line " + std::to_string(line) + "  not updated: the line was rejected (see " +
              load.logPath + ")\n");
    ++chosen.rejected;
  }
  if (session.phoneTable.Empty()) {
    // Rejected lines were already printed above, so they give a plain status 1; the message and
    // status 2 are for a file that gave neither a phone nor a rejected line in the request.
    chosen.status = chosen.rejected > 0
                        ? 1
                        : Fail(request.command, 2, "no phone was loaded from " + request.file);
    return chosen;
  }
  if (request.needsPassedChecks && load.checksFailed && !request.force) {
    chosen.status = Fail(request.command, 1,
                         "the checks of " + request.file + " found errors (see " +
                             session.strLogFileName + "); " + request.refused);
    return chosen;
  }
  chosen.rows = RowsOnLines(load.rowLines, request.lines);
  if (request.retry) {
    bool matched = false;
    // Matches the table against the whole file, with no line filter, and only to learn matched: a
    // table that fits the file but not the chosen --lines must not be refused as belonging to
    // another file.
    RowsToRetry(session.phoneTable, RowsOnLines(load.rowLines, {}), *request.retry, matched);
    if (!matched) {
      chosen.status = Fail(request.command, 2,
                           "the results table " + request.retryPath + " lists no phone of " +
                               request.file + " (no MAC address matches); nothing was run");
      return chosen;
    }
    chosen.rows = RowsToRetry(session.phoneTable, chosen.rows, *request.retry, matched);
    if (chosen.rows.empty()) {
      std::fprintf(stderr, "telvira-cli %s: no phone of %s failed in %s; nothing to retry\n",
                   request.command, request.file.c_str(), request.retryPath.c_str());
      chosen.status = chosen.rejected > 0 ? 1 : 0;
      return chosen;
    }
  }
  if (chosen.rows.empty()) {
    chosen.status = chosen.rejected > 0 ? 1 : Fail(request.command, 1, request.nothing);
    return chosen;
  }
  return chosen;
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

std::string PhoneDoneLine(const PhoneOutcome& phone) {
  std::string line =
      Cp932ToUtf8(phone.address) + "  " + Cp932ToUtf8(phone.mac) + "  " + Cp932ToUtf8(phone.status);
  if (!phone.success && !phone.reason.empty()) line += "  (" + Cp932ToUtf8(phone.reason) + ")";
  return line + "\n";
}

// A run that never started is left at once, as the loop below ends only when the run is finished.
void FollowRun(RunBase& run, CliUiHost& host, int phones) {
  if (!run.Started()) return;
  const bool terminal = isatty(STDERR_FILENO) == 1;
  RunProgress progress(phones, RunProgress::Clock::now());
  while (!run.Finished()) {
    // The timeout lets the loop come round without events, so the progress text keeps moving with
    // the clock while phones are slow to answer.
    run.Events().WaitForEvent(terminal ? 500 : 1000);
    for (const RunEvent& event : run.Events().TakeAll()) {
      progress.OnEvent(event);
      if (event.kind == RunEvent::Kind::kPhoneDone) host.PrintOut(PhoneDoneLine(event.phone));
      if (event.kind == RunEvent::Kind::kRunEnded) {
        if (terminal) host.SetStatusLine({});
        run.Finish();
      }
    }
    // Finished is asked again because the end event may just have cleared the status line, and
    // drawing here would bring it back.
    if (terminal && !run.Finished()) host.SetStatusLine(progress.Text(RunProgress::Clock::now()));
  }
}

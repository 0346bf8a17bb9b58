// telvira-cli push: loads a configuration file as `check` does, then runs the window's setting
// run over its phones (all of them, or those of the given lines), printing each phone as it
// finishes. Only the options and the printing are this file's; the run is the app layer's.
#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/setting_run.h"
#include "app/work_list_builder.h"
#include "cli/cli_commands.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_options.h"
#include "cli/cli_retry.h"
#include "cli/cli_run_args.h"
#include "cli/cli_run_rows.h"
#include "cli/cli_setting_parts.h"
#include "firmware/firmware_options.h"
#include "platform/ui_host.h"
#include "push/update_setting_options.h"

namespace {

constexpr const char* kPushCommand = "push";
constexpr const char* kPushUsage =
    "usage: telvira-cli push [--parts LIST] [--address ADDRFILE] [--lines N,N,...] [--force]\n"
    "                        [--parallel N] [--retry RESULTS.csv] [--output-dir DIR]\n"
    "                        [--encoding auto|cp932|utf-8]\n"
    "                        [--skip-unchanged] [--phone-timeout SECONDS] FILE\n"
    "\n"
    "Loads FILE as `telvira-cli check` does (update log file in the current directory), then\n"
    "pushes the chosen parts to its phones, as Tools > Update Setting does.\n"
    "  --parts LIST         comma list of config, phonebook, fdb (default: config)\n"
    "  --address ADDRFILE   the address file for the phonebook and fdb parts, loaded as the\n"
    "                       Open Address CSV File button loads it\n"
    "  --lines N,N,...      only the phones on these lines of FILE\n"
    "  --force              push even when the checks of FILE found errors\n"
    "  --parallel N         update up to N phones at once, 1 to 100 (default 1: one after\n"
    "                       another)\n"
    "  --retry RESULTS.csv  only the phones that this results table of an earlier run lists\n"
    "                       as failed (matched by MAC address)\n"
    "  --output-dir DIR     write the update log file and the results table into DIR\n"
    "  --encoding E         how a CSV FILE (and ADDRFILE, RESULTS.csv) is read: auto (the\n"
    "                       default: UTF-8 when marked or valid as such, else CP932; a file\n"
    "                       that reads both ways is refused), cp932 or utf-8\n"
    "  --skip-unchanged     write no phone whose block already holds what the push would\n"
    "                       write; its status reads \"Success: <parts> (unchanged)\"\n"
    "  --phone-timeout S    end one phone's whole exchange (read, write, commit) after S\n"
    "                       seconds, however its replies come (default 60)\n"
    "Each phone written has its block as read kept first in a folder Backup<time> beside the\n"
    "update log file (see `telvira-cli restore`).\n"
    "Prints one line per phone as it finishes (address, MAC, status, and why a phone failed)\n"
    "and one per rejected line of FILE, then one line of counts with the update log file, and\n"
    "the results table. Message boxes go to stderr (the run's summary among them) and are\n"
    "answered at once; a phone's box starts with the phone. On a terminal, stderr shows the\n"
    "progress. The first Ctrl-C stops the run: the phones in flight finish, the others are\n"
    "not updated, and the files are written; a second Ctrl-C ends at once (status 130).\n"
    "Exit status: 0 every phone succeeded; 1 a phone failed or a line of FILE was rejected, or\n"
    "the checks of FILE failed and --force was not given, or the run was stopped; 2 FILE,\n"
    "ADDRFILE or RESULTS.csv could not be loaded or RESULTS.csv names no phone of FILE; 64\n"
    "usage error.\n";

struct PushArgs : RunArgs {
  bool skipUnchanged = false;
};

// -1 when the arguments are good; otherwise the exit status (0 after --help).
int ParseArgs(int argc, char** argv, PushArgs& args) {
  static const option kOptions[] = {
      kPartsOption,        kAddressOption,
      kLinesOption,        kForceOption,
      kParallelOption,     kRetryOption,
      kPhoneTimeoutOption, kOutputDirOption,
      kEncodingOption,     {"skip-unchanged", no_argument, nullptr, 's'},
      kHelpOption,         kEndOfOptions};
  return ParseRunArgs(argc, argv, kOptions, kPushCommand, kPushUsage, args, [&args](int, const char*) {
    args.skipUnchanged = true;  // the one option of push's own
    return -1;
  });
}

// After the load: the run over the chosen phones, or why there is none. ran tells whether the
// run's counts (which name the update log file) were printed.
int PushLoaded(const PushArgs& args, const RetryTable* retry, CliUiHost& host, Session& session,
               const LoadOutcome& load, bool& ran) {
  if (load.result != LoadOutcome::kLoaded || !load.logProblem.empty()) return 2;
  const RunRows chosen = ChooseRunRows(
      {kPushCommand, args.file, args.lines, args.force, true,
       "nothing was pushed (--force pushes anyway)", "no phone to push", retry, args.retryTable},
      session, load);
  if (chosen.status >= 0) return chosen.status;
  const int rejected = chosen.rejected;

  int dialogStatus = 0;
  SettingRun run(session, host);
  // Stops the run, never this program: a second Ctrl-C does that.
  StopOnInterrupt interrupt(AnnounceAndStop(run, host, "the phones in flight"));
  std::optional<RunPlan> plan = AskSettingPlan(
      session, host,
      [&](UpdateSettingOptions& o) {
        // For this run only: the window's remembered choice never steers a script.
        o.nSkipUnchanged = args.skipUnchanged ? 1 : 0;
        return FillSettingOptions(kPushCommand, args.parts, o, dialogStatus);
      },
      chosen.rows, args.parallel);
  if (!plan || !run.Start(std::move(*plan)))
    return dialogStatus != 0 ? dialogStatus : Fail(kPushCommand, 1, "the setting run did not start");
  FollowRun(run, host, static_cast<int>(chosen.rows.size()));

  const RunResult& result = run.Result();
  // A run that could not open the update log file contacted no phone and wrote no table.
  if (!result.reachedPhones)
    return Fail(kPushCommand, result.fileProblems.empty() ? 1 : 2,
                "the setting run stopped before the first phone");
  ran = true;
  // The run's summary box has gone to stderr word for word; stdout gets the counts once, with
  // where to look for the reasons, so a terminal does not show the summary twice.
  const int phones = static_cast<int>(result.phones.size());
  std::printf("%d phones: %d succeeded, %d failed (update log: %s)\n", phones, result.successes,
              result.failures, result.logPath.c_str());
  if (result.stopped) std::printf("The run was stopped: not every phone was updated\n");
  if (!result.resultsTablePath.empty())
    std::printf("Results table: %s\n", result.resultsTablePath.c_str());
  if (!result.backupPath.empty()) std::printf("Backup: %s\n", result.backupPath.c_str());
  std::fflush(stdout);
  // A file it promised is cut or missing (the error box has said which): never a success.
  if (!result.fileProblems.empty()) return 2;
  return result.failures == 0 && rejected == 0 ? 0 : 1;
}

int Push(const PushArgs& args, const RetryTable* retry, CliUiHost& host, CliSession& session) {
  const LoadOutcome& load = session.Load(args.file);
  bool ran = false;
  const int status = PushLoaded(args, retry, host, session.State(), load, ran);
  if (!ran && !load.logPath.empty()) std::printf("Update log: %s\n", load.logPath.c_str());
  return status;
}

}  // namespace

int RunPushCommand(int argc, char** argv) {
  PushArgs args;
  if (const int status = ParseArgs(argc, argv, args); status >= 0) return status;
  RetryTable retry;
  if (const int status = CheckRunFile(args, kPushCommand, kPushUsage, retry); status >= 0) return status;

  CliUiHost host;
  CliSession session(host, args);
  if (!session.Started()) return 2;
  return Push(args, args.retryTable.empty() ? nullptr : &retry, host, session);
}

// telvira-cli restore: writes the blocks of a backup folder back to their phones, as File >
// Restore from Backup... does. Only the options and the printing are this file's; the run is
// the app layer's.
#include <cstdio>
#include <set>
#include <string>

#include "app/restore_run.h"
#include "cli/cli_commands.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_options.h"
#include "cli/cli_run_args.h"
#include "cli/cli_run_rows.h"
#include "platform/ui_host.h"

namespace {

constexpr const char* kRestoreCommand = "restore";
constexpr const char* kRestoreUsage =
    "usage: telvira-cli restore [--lines N,N,...] [--parallel N] [--force] [--output-dir DIR]\n"
    "                           [--phone-timeout SECONDS] BACKUPDIR\n"
    "\n"
    "Writes each block that the backup folder BACKUPDIR holds (a Backup<time> folder that a\n"
    "push left beside its update log file) back to the phone at the address its index names,\n"
    "with write and commit as push does. A block is written only when its file matches the\n"
    "index (8192 bytes, SHA-256) and the phone still holds the block that push wrote; a phone\n"
    "that already holds the stored block is left alone, any other is refused as changed since\n"
    "the run and receives nothing. Each block a restore overwrites is kept first in a\n"
    "Backup<time> folder of its own, so a restore can be undone the same way.\n"
    "  --lines N,N,...  only the phones on these lines of BACKUPDIR/index.txt\n"
    "  --parallel N     restore up to N phones at once, 1 to 100 (default 1)\n"
    "  --force          also write phones whose block changed since the run\n"
    "  --phone-timeout S end one phone's whole exchange (read, write, commit) after S seconds,\n"
    "                   1 to 3600 (default 60)\n"
    "  --output-dir DIR write the update log file and the results table into DIR\n"
    "Prints one line per phone as it finishes (address, MAC, status, reason), then the counts,\n"
    "the update log file and the results table (Restore<time>.csv) it wrote in the current\n"
    "directory. The first Ctrl-C stops the run (phones in flight finish); a second ends at once.\n"
    "Exit status: 0 every phone was restored; 1 a phone failed or was refused; 2 BACKUPDIR is\n"
    "not a backup folder or no phone of it is on the lines; 64 usage error.\n";

// -1 when the arguments are good; otherwise the exit status (0 after --help). The backup
// folder is the one argument.
int ParseArgs(int argc, char** argv, RunArgs& args) {
  // This table alone decides what restore accepts. The shared parser also knows --parts,
  // --address, --retry and --encoding, but getopt_long reports them as unknown options because
  // they are not listed here.
  static const option kOptions[] = {kLinesOption,        kParallelOption,  kForceOption,
                                    kPhoneTimeoutOption, kOutputDirOption, kHelpOption,
                                    kEndOfOptions};
  // No handler for options of its own is passed, as each entry above is a shared option or --help.
  // The backup folder ends up in args.file, the field that holds the configuration file for push.
  return ParseRunArgs(argc, argv, kOptions, kRestoreCommand, kRestoreUsage, args);
}

}  // namespace

// Parses, sets up the run, follows it to its end and reports. Unlike push it does not call
// CheckRunFile, because its argument is a folder, and a folder that will not do is found by Start.
int RunRestoreCommand(int argc, char** argv) {
  RunArgs args;
  if (const int status = ParseArgs(argc, argv, args); status >= 0) return status;

  CliUiHost host;
  CliSession session(host, args);
  if (!session.Started()) return 2;
  RestoreRun run(session.State(), host);
  // Both settings are made before Start, so they are in place when the first phone is taken up.
  run.SetPhonesAtOnce(args.parallel);
  run.SetForce(args.force);
  const std::set<int> lines(args.lines.begin(), args.lines.end());
  // Set up before Start, so a Ctrl-C that comes while the run is starting already goes to the run.
  // Being declared after run, it is also destroyed before it.
  StopOnInterrupt interrupt(AnnounceAndStop(run, host, "the phones in flight"));
  if (!run.Start(args.file, lines)) return 2;  // the box has said why
  // The phone count is asked for only now, since it depends on the index and the chosen lines that
  // were handed to Start.
  FollowRun(run, host, static_cast<int>(run.Phones()));

  const RunResult& result = run.Result();
  // Without a phone reached there are no counts worth printing, so the command ends with 2 before
  // the summary rather than showing zeros that could pass for success.
  if (!result.reachedPhones) return Fail(kRestoreCommand, 2, "the restore stopped before the first phone");
  std::printf("%d phones: %d restored, %d failed (update log: %s)\n",
              static_cast<int>(result.phones.size()), result.successes, result.failures,
              result.logPath.c_str());
  if (!result.resultsTablePath.empty())
    std::printf("Results table: %s\n", result.resultsTablePath.c_str());
  if (!result.backupPath.empty()) std::printf("Backup: %s\n", result.backupPath.c_str());
  std::fflush(stdout);
  // A problem with a file outranks the counts: 5 restored and 0 failed still gives 2 if the
  // results table was cut short. Without one, 4 restored and 1 failed gives 1.
  if (!result.fileProblems.empty()) return 2;
  return result.failures == 0 ? 0 : 1;
}

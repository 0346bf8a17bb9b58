// telvira-cli restore: writes the blocks of a backup folder back to their phones, as File >
// Restore from Backup... does. Only the options and the printing are this file's; the run is
// the app layer's.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "app/restore_run.h"
#include "cli/cli_commands.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_options.h"
#include "cli/cli_run_rows.h"
#include "firmware/firmware_options.h"
#include "platform/ui_host.h"
#include "push/update_setting_options.h"

namespace {

constexpr const char* kCommand = "restore";
constexpr const char* kUsage =
    "usage: telvira-cli restore [--lines N,N,...] [--parallel N] [--output-dir DIR] BACKUPDIR\n"
    "\n"
    "Writes each block that the backup folder BACKUPDIR holds (a Backup<time> folder that a\n"
    "push left beside its update log file) back to the phone at the address its index names,\n"
    "with write and commit as push does. A block is written only when its file matches the\n"
    "index (8192 bytes, SHA-256, MAC address) and the phone answers with the same MAC address\n"
    "in its block; otherwise the phone is refused with the reason and receives nothing.\n"
    "  --lines N,N,...  only the phones on these lines of BACKUPDIR/index.txt\n"
    "  --parallel N     restore up to N phones at once, 1 to 20 (default 1)\n"
    "  --output-dir DIR write the update log file and the results table into DIR\n"
    "Prints one line per phone as it finishes (address, MAC, status, reason), then the counts,\n"
    "the update log file and the results table (Restore<time>.csv) it wrote in the current\n"
    "directory. The first Ctrl-C stops the run (phones in flight finish); a second ends at once.\n"
    "Exit status: 0 every phone was restored; 1 a phone failed or was refused; 2 BACKUPDIR is\n"
    "not a backup folder or no phone of it is on the lines; 64 usage error.\n";

struct RestoreArgs {
  std::set<std::int32_t> lines;
  int parallel = 1;
  std::string outputDir;
  std::string folder;
};

int ParseArgs(int argc, char** argv, RestoreArgs& args) {
  static const option kOptions[] = {{"lines", required_argument, nullptr, 'l'},
                                    {"parallel", required_argument, nullptr, 'j'},
                                    {"output-dir", required_argument, nullptr, 'o'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  optind = 0;
  opterr = 0;
  std::string error;
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'l':
        if (!ParseLineNumbers(optarg, args.lines, error))
          return UsageError(kCommand, error, kUsage);
        break;
      case 'j': {
        const std::optional<int> n = IntegerFieldValue(optarg);
        if (!n || *n < UpdateSettingOptions::kMinPhonesAtOnce ||
            *n > UpdateSettingOptions::kMaxPhonesAtOnce)
          return UsageError(kCommand, std::string("bad --parallel '") + optarg + "' (1 to 20)",
                            kUsage);
        args.parallel = *n;
        break;
      }
      case 'o':
        if (const std::string problem = OutputDirProblem(optarg); !problem.empty())
          return UsageError(kCommand, problem, kUsage);
        args.outputDir = optarg;
        break;
      default:
        return HelpOrOptionError(c, argv, kCommand, kUsage);
    }
  }
  return TakeTheOneFile(argc, argv, kCommand, kUsage, args.folder);
}

}  // namespace

int RunRestoreCommand(int argc, char** argv) {
  RestoreArgs args;
  if (const int status = ParseArgs(argc, argv, args); status >= 0) return status;

  CliUiHost host;
  CliSession session(host, args.outputDir);
  if (!session.Started()) return 2;
  RestoreRun run(host);
  run.SetPhonesAtOnce(args.parallel);
  const std::set<int> lines(args.lines.begin(), args.lines.end());
  StopOnInterrupt interrupt([&run, &host] {
    host.ShowMessage("Stopping: the phones in flight finish; Ctrl-C again ends at once",
                     MessageStyle::kPlain);
    run.RequestStop();
  });
  if (!run.Start(args.folder, lines)) return 2;  // the box has said why
  FollowRun(run, host, static_cast<int>(run.Phones()));

  const RunResult& result = run.Result();
  if (!result.reachedPhones) return Fail(kCommand, 2, "the restore stopped before the first phone");
  std::printf("%d phones: %d restored, %d failed (update log: %s)\n",
              static_cast<int>(result.phones.size()), result.successes, result.failures,
              result.logPath.c_str());
  if (!result.resultsTablePath.empty())
    std::printf("Results table: %s\n", result.resultsTablePath.c_str());
  std::fflush(stdout);
  return result.failures == 0 ? 0 : 1;
}

// telvira-cli push: loads a configuration file as `check` does, then runs the window's setting
// run over its phones (all of them, or those of the given lines), printing each phone as it
// finishes. Only the options and the printing are this file's; the run is the app layer's.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/setting_run.h"
#include "app/telvira_globals.h"
#include "app/work_list_builder.h"
#include "cli/cli_commands.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_options.h"
#include "cli/cli_retry.h"
#include "cli/cli_run_rows.h"
#include "config/command_numbers.h"
#include "firmware/firmware_options.h"
#include "platform/comma_list.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"
#include "push/update_setting_options.h"

namespace {

constexpr const char* kCommand = "push";
constexpr const char* kUsage =
    "usage: telvira-cli push [--parts LIST] [--address ADDRFILE] [--lines N,N,...] [--force]\n"
    "                        [--parallel N] [--retry RESULTS.csv] [--output-dir DIR] FILE\n"
    "\n"
    "Loads FILE as `telvira-cli check` does (update log file in the current directory), then\n"
    "pushes the chosen parts to its phones, as Tools > Update Setting does.\n"
    "  --parts LIST         comma list of config, phonebook, fdb (default: config)\n"
    "  --address ADDRFILE   the address file for the phonebook and fdb parts, loaded as the\n"
    "                       Open Address CSV File button loads it\n"
    "  --lines N,N,...      only the phones on these lines of FILE\n"
    "  --force              push even when the checks of FILE found errors\n"
    "  --parallel N         update up to N phones at once, 1 to 20 (default 1: one after\n"
    "                       another)\n"
    "  --retry RESULTS.csv  only the phones that this results table of an earlier run lists\n"
    "                       as failed (matched by MAC address)\n"
    "  --output-dir DIR     write the update log file and the results table into DIR\n"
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

struct PushArgs {
  bool config = true, phoneBook = false, fdb = false;
  std::string addressFile;
  std::set<std::int32_t> lines;
  bool force = false;
  int parallel = 1;
  std::string retryTable;
  std::string outputDir;
  std::string file;
};

bool ParseParts(std::string_view text, PushArgs& args, std::string& error) {
  args.config = args.phoneBook = args.fdb = false;
  for (std::string_view part : SplitCommaList(text)) {
    if (part == "config") {
      args.config = true;
    } else if (part == "phonebook") {
      args.phoneBook = true;
    } else if (part == "fdb") {
      args.fdb = true;
    } else {
      error = "unknown part '" + std::string(part) + "' (config, phonebook or fdb)";
      return false;
    }
  }
  return true;
}

// -1 when the arguments are good; otherwise the exit status (0 after --help).
int ParseArgs(int argc, char** argv, PushArgs& args) {
  static const option kOptions[] = {{"parts", required_argument, nullptr, 'p'},
                                    {"address", required_argument, nullptr, 'a'},
                                    {"lines", required_argument, nullptr, 'l'},
                                    {"force", no_argument, nullptr, 'f'},
                                    {"parallel", required_argument, nullptr, 'j'},
                                    {"retry", required_argument, nullptr, 'r'},
                                    {"output-dir", required_argument, nullptr, 'o'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  optind = 0;
  opterr = 0;
  std::string error;
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'p':
        if (!ParseParts(optarg, args, error)) return UsageError(kCommand, error, kUsage);
        break;
      case 'a':
        if (*optarg == '\0') return UsageError(kCommand, "--address needs an ADDRFILE", kUsage);
        args.addressFile = optarg;
        break;
      case 'l':
        if (!ParseLineNumbers(optarg, args.lines, error))
          return UsageError(kCommand, error, kUsage);
        break;
      case 'f':
        args.force = true;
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
      case 'r':
        if (*optarg == '\0') return UsageError(kCommand, "--retry needs a RESULTS.csv", kUsage);
        args.retryTable = optarg;
        break;
      case 'o':
        if (const std::string problem = OutputDirProblem(optarg); !problem.empty())
          return UsageError(kCommand, problem, kUsage);
        args.outputDir = optarg;
        break;
      default:  // --help, a missing value, an unknown option
        return HelpOrOptionError(c, argv, kCommand, kUsage);
    }
  }
  if (const int status = TakeTheOneFile(argc, argv, kCommand, kUsage, args.file); status >= 0)
    return status;
  if ((args.phoneBook || args.fdb) && args.addressFile.empty())
    return UsageError(kCommand, "the phonebook and fdb parts need --address ADDRFILE", kUsage);
  return -1;
}

// The Update Setting Option dialog as a user who loads the address file and ticks the parts
// would fill it. status is set when the dialog is left with Cancel for a reason to report.
bool FillOptions(const PushArgs& args, CliUiHost& host, UpdateSettingOptions& options,
                 int& status) {
  if (!args.addressFile.empty()) {
    const std::string file = args.addressFile;
    if (const std::string problem = ChosenFileProblem(file); !problem.empty()) {
      status = Fail(kCommand, 2, "cannot open address file '" + file + "'");
      return false;
    }
    host.SetNextOpenFile(file);
    options.OnOpenAddressFile();
    // A failed load leaves no path; one over the limits, or without entries, leaves both
    // parts disabled.
    if (options.AddressPath().empty()) {
      status = Fail(kCommand, 2, "the address file " + file + " could not be loaded");
      return false;
    }
    if (!options.IsPhoneBookEnabled() && !options.IsFdbEnabled()) {
      status = Fail(kCommand, 2,
                    "the address file " + file + " gives no phone-book or FDB entries to push");
      return false;
    }
    const bool noBook = args.phoneBook && !options.IsPhoneBookEnabled();
    if (noBook || (args.fdb && !options.IsFdbEnabled())) {
      status = Fail(
          kCommand, 2,
          "the address file " + file + " holds no " + (noBook ? "phone-book" : "FDB") + " entries");
      return false;
    }
  }
  options.nUpdateConfig = args.config ? 1 : 0;
  options.nUpdatePhoneBook = args.phoneBook ? 1 : 0;
  options.nUpdateFdb = args.fdb ? 1 : 0;
  return options.OnButtonOk();
}

// After the load: the run over the chosen phones, or why there is none. ran tells whether the
// run's counts (which name the update log file) were printed.
int PushLoaded(const PushArgs& args, const RetryTable* retry, CliUiHost& host,
               const LoadOutcome& load, bool& ran) {
  if (load.result != LoadOutcome::kLoaded) return 2;
  const RunRows chosen = ChooseRunRows(
      {kCommand, args.file, args.lines, args.force, cmd::kUpdateSetting,
       "nothing was pushed (--force pushes anyway)", "no phone to push", retry, args.retryTable},
      host, load);
  if (chosen.status >= 0) return chosen.status;
  const int rejected = chosen.rejected;

  int dialogStatus = 0;
  SettingRun run(host);
  run.SetPhonesAtOnce(args.parallel);
  // Stops the run, never this program: a second Ctrl-C does that.
  StopOnInterrupt interrupt([&run, &host] {
    host.ShowMessage("Stopping: the phones in flight finish; Ctrl-C again ends at once",
                     MessageStyle::kPlain);
    run.RequestStop();
  });
  if (!run.Start([&](UpdateSettingOptions& o) { return FillOptions(args, host, o, dialogStatus); }))
    return dialogStatus != 0 ? dialogStatus : Fail(kCommand, 1, "the setting run did not start");
  FollowRun(run, host, static_cast<int>(chosen.rows.size()));

  const RunResult& result = run.Result();
  // A run that could not open the update log file contacted no phone and wrote no table.
  if (!result.reachedPhones)
    return Fail(kCommand, 1, "the setting run stopped before the first phone");
  ran = true;
  // The run's summary box has gone to stderr word for word; stdout gets the counts once, with
  // where to look for the reasons, so a terminal does not show the summary twice.
  const int phones = static_cast<int>(result.phones.size());
  std::printf("%d phones: %d succeeded, %d failed (update log: %s)\n", phones, result.successes,
              result.failures, result.logPath.c_str());
  if (result.stopped) std::printf("The run was stopped: not every phone was updated\n");
  if (!result.resultsTablePath.empty())
    std::printf("Results table: %s\n", result.resultsTablePath.c_str());
  std::fflush(stdout);
  return result.failures == 0 && rejected == 0 ? 0 : 1;
}

int Push(const PushArgs& args, const RetryTable* retry, CliUiHost& host, CliSession& session) {
  const LoadOutcome& load = session.Load(args.file);
  bool ran = false;
  const int status = PushLoaded(args, retry, host, load, ran);
  if (!ran && !load.logPath.empty()) std::printf("Update log: %s\n", load.logPath.c_str());
  return status;
}

}  // namespace

int RunPushCommand(int argc, char** argv) {
  PushArgs args;
  if (const int status = ParseArgs(argc, argv, args); status >= 0) return status;
  if (const std::string problem = ChosenFileProblem(args.file); !problem.empty()) {
    std::fprintf(stderr, "telvira-cli: %s\n", problem.c_str());
    return 2;
  }
  if (const std::string missing = LinesWithoutPhone(args.file, args.lines); !missing.empty())
    return UsageError(kCommand, "no phone of " + args.file + " is on line " + missing, kUsage);
  RetryTable retry;
  if (!args.retryTable.empty()) {
    if (const std::string problem = ReadRetryTable(args.retryTable, retry); !problem.empty())
      return Fail(kCommand, 2, problem);
  }

  CliUiHost host;
  CliSession session(host, args.outputDir);
  if (!session.Started()) return 2;
  return Push(args, args.retryTable.empty() ? nullptr : &retry, host, session);
}

// telvira-cli diff: loads a configuration file as `check` does, then compares each phone's block
// with what `push` would write, printing per phone which settings would change. Nothing is
// written to any phone. Only the options and the printing are this file's; the run is the app
// layer's.
#include <cstdio>
#include <set>
#include <string>

#include "app/compare_run.h"
#include "app/session.h"
#include "cli/cli_commands.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_options.h"
#include "cli/cli_run_args.h"
#include "cli/cli_run_rows.h"
#include "cli/cli_setting_parts.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"
#include "push/update_setting_options.h"

namespace {

constexpr const char* kDiffCommand = "diff";
constexpr const char* kDiffUsage =
    "usage: telvira-cli diff [--parts LIST] [--address ADDRFILE] [--lines N,N,...]\n"
    "                        [--parallel N] [--phone-timeout SECONDS] [--output-dir DIR]\n"
    "                        [--encoding auto|cp932|utf-8] FILE\n"
    "\n"
    "Loads FILE as `telvira-cli check` does (update log file in the current directory), then\n"
    "reads each phone's configuration block over one read link, patches a copy as `push` would,\n"
    "and reports which settings would change. Nothing is written to any phone.\n"
    "  --parts LIST        comma list of config, phonebook, fdb (default: config)\n"
    "  --address ADDRFILE  the address file for the phonebook and fdb parts\n"
    "  --lines N,N,...     only the phones on these lines of FILE\n"
    "  --parallel N        read up to N phones at once, 1 to 100 (default 1)\n"
    "  --phone-timeout S   end one phone's whole read after S seconds, 1 to 3600 (default 60)\n"
    "  --output-dir DIR    write the update log file and the diff report into DIR\n"
    "  --encoding E        how a CSV FILE (and ADDRFILE, RESULTS.csv) is read: auto (the\n"
    "                      default: UTF-8 when marked or valid as such, else CP932; a file\n"
    "                      that reads both ways is refused), cp932 or utf-8\n"
    "Prints per phone its address, MAC and \"Same as file\" or \"Differs: N settings\", then one\n"
    "line per setting that would change (the digest password only as \"would change\"), and\n"
    "writes the same into a diff report file (Diff<time>.txt) beside the update log file.\n"
    "Exit status: 0 no phone would change; 1 some phone would; 2 a phone could not be read or\n"
    "compared (or a line of FILE was rejected), or FILE or ADDRFILE could not be loaded; 64\n"
    "usage error.\n";

// -1 when the arguments are good; otherwise the exit status (0 after --help).
int ParseArgs(int argc, char** argv, RunArgs& args) {
  // This table is what limits diff to its own options, since the parsing itself is left to
  // ParseRunArgs.
  static const option kOptions[] = {kPartsOption,        kAddressOption,   kLinesOption,
                                    kParallelOption,     kOutputDirOption, kEncodingOption,
                                    kPhoneTimeoutOption, kHelpOption,      kEndOfOptions};
  return ParseRunArgs(argc, argv, kOptions, kDiffCommand, kDiffUsage, args);
}

// The two lists run in parallel: entry i of each belongs to the same phone. The loop stops at the
// end of the shorter one, so neither is read past its end.
void PrintCompares(const CompareRun& run) {
  const RunResult& result = run.Result();
  const std::vector<PhoneCompare>& compares = run.Compares();
  for (std::size_t i = 0; i < result.phones.size() && i < compares.size(); ++i) {
    const PhoneOutcome& phone = result.phones[i];
    // The run's texts are in CP932 and are turned into UTF-8 only here, for printing.
    std::string line = Cp932ToUtf8(phone.address) + "  " + Cp932ToUtf8(phone.mac) + "  " +
                       Cp932ToUtf8(phone.status);
    if (!phone.reason.empty()) line += " (" + Cp932ToUtf8(phone.reason) + ")";
    PrintLine(line + "\n");
    // A phone without differences has no lines here, so just its status line appears.
    for (const std::string& change : compares[i].diff.lines)
      PrintLine("    " + Cp932ToUtf8(change) + "\n");
  }
}

// Goes from the loaded file to the exit status: it chooses the rows, gets a plan with the command
// line's options in place of the dialog, runs the compare to its end and prints what it found.
int DiffLoaded(const RunArgs& args, CliUiHost& host, Session& session, const LoadOutcome& load) {
  // A problem with the update log file ends the command here too, even when the phones themselves
  // were loaded.
  if (load.result != LoadOutcome::kLoaded || !load.logProblem.empty()) return 2;
  // Reading changes nothing, so a file whose checks found errors is compared all the same.
  const RunRows chosen = ChooseRunRows(
      {kDiffCommand, args.file, args.lines, true, false, "", "no phone to compare", nullptr, ""},
      session, load);
  // A status of 0 or more means there is nothing to run. Since a rejected line counts as 2 for
  // diff, a status of 1 is raised to 2 when there were any; other statuses pass unchanged.
  if (chosen.status >= 0) return chosen.status == 1 && chosen.rejected > 0 ? 2 : chosen.status;

  // The dialog callback can only return true or false, so FillSettingOptions leaves its exit
  // status here for the test after AskSettingPlan.
  int dialogStatus = 0;
  CompareRun run(session, host);
  // The callback fills the options where the window would show its dialog. A false from it counts
  // as Cancel and yields no plan.
  std::optional<RunPlan> plan = AskSettingPlan(
      session, host,
      [&](UpdateSettingOptions& o) {
        return FillSettingOptions(kDiffCommand, args.parts, o, dialogStatus);
      },
      chosen.rows, args.parallel);
  // Start is reached only with a plan in hand. A nonzero dialogStatus means the options were
  // refused, and that status is returned; 0 means the plan or the start was refused for another
  // reason, such as an active run, and gives 2.
  if (!plan || !run.Start(std::move(*plan)))
    return dialogStatus != 0 ? dialogStatus : Fail(kDiffCommand, 2, "the compare did not start");
  // Declared after run, so it stays in force while the run is followed and is destroyed before the
  // run its stop action was made from.
  StopOnInterrupt interrupt(AnnounceAndStop(run, host, "the phones in flight"));
  // The phones' lines as they end; their changes follow, in work-list order, once all are read.
  FollowRun(run, host, static_cast<int>(chosen.rows.size()));
  PrintLine("\n");
  // Must stay behind FollowRun, because the result and the compares are whole only when the run
  // has ended.
  PrintCompares(run);

  const RunResult& result = run.Result();
  std::printf("%s\n", CompareSummary(run.Compares()).c_str());
  if (!run.ReportPath().empty()) std::printf("Diff report: %s\n", run.ReportPath().c_str());
  std::fflush(stdout);
  // Trouble outranks differences: if 3 phones differ and 1 could not be read, the status is 2 and
  // not 1. A rejected line or a problem with a file counts in the same way, even when each phone
  // that was read matches.
  if (result.failures > 0 || chosen.rejected > 0 || !result.fileProblems.empty()) return 2;
  return run.DifferingRows().empty() ? 0 : 1;
}

}  // namespace

int RunDiffCommand(int argc, char** argv) {
  RunArgs args;
  // A status of 0 or more is final, so --help ends here with 0; a negative one means the arguments
  // are good.
  if (const int status = ParseArgs(argc, argv, args); status >= 0) return status;
  RetryTable noRetry;  // diff takes no --retry
  if (const int status = CheckRunFile(args, kDiffCommand, kDiffUsage, noRetry); status >= 0) return status;

  CliUiHost host;
  CliSession session(host, args);
  // Without a started session nothing is loaded and no log path is printed.
  if (!session.Started()) return 2;
  const LoadOutcome& load = session.Load(args.file);
  // The status is kept until the log path has been printed, so that line comes last whether the
  // compare ran, failed or never started.
  const int status = DiffLoaded(args, host, session.State(), load);
  if (!load.logPath.empty()) std::printf("Update log: %s\n", load.logPath.c_str());
  return status;
}

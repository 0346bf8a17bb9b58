// telvira-cli check: loads a configuration file as File > Open would and says how it went.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/cli_run_args.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kCheckCommand = "check";
constexpr const char* kCheckUsage =
    "usage: telvira-cli check [--print-table] [--output-dir DIR]\n"
    "                          [--encoding auto|cp932|utf-8] FILE\n"
    "\n"
    "Loads FILE as File > Open does (update log file in the current directory), showing each\n"
    "message on stderr, then one summary line and the update log file on stdout.\n"
    "  --print-table     also print the phone table, one row per line, cells separated by\n"
    "                    tabs\n"
    "  --output-dir DIR  write the update log file into DIR\n"
    "  --encoding E      how a CSV FILE is read: auto (the default: UTF-8 when marked or\n"
    "                    valid as such, else CP932; a file that reads both ways is refused),\n"
    "                    cp932 or utf-8\n"
    "Exit status: 0 all phones loaded and passed; 1 a line was rejected, a check failed or no\n"
    "phone was loaded; 2 FILE could not be opened, has no header, or the update log file\n"
    "could not be created; 64 usage error.\n";

void PrintTable(const PhoneTable& phoneTable) {
  const int rows = phoneTable.RowCount();
  std::string line;
  for (int r = 0; r < rows; ++r) {
    const PhoneTable::Row row = phoneTable.GetRow(r);
    line.clear();
    for (int c = 0; c < PhoneTable::kColumns; ++c) {
      if (c > 0) line += '\t';
      // Shown as the window shows it: never the digest password.
      line += Cp932ToUtf8(ShownCellText(c, row[static_cast<std::size_t>(c)]));
    }
    line += '\n';
    // Written by length, so a '%' in a cell is printed as it stands and not read as a format.
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

// The cases for 2 are tested first, so a problem with the update log file gives 2 even when lines
// were rejected as well. A loaded file with 10 accepted lines and 1 rejected line gives 1.
int ExitStatus(const LoadOutcome& outcome) {
  if (outcome.result != LoadOutcome::kLoaded || !outcome.logProblem.empty()) return 2;
  if (outcome.acceptedLines == 0 || outcome.rejectedLines > 0 || outcome.checksFailed) return 1;
  return 0;
}

}  // namespace

// Argument errors return before the session is created. Once the session has started, the exit
// status comes from ExitStatus alone.
int RunCheckCommand(int argc, char** argv) {
  static const option kOptions[] = {{"print-table", no_argument, nullptr, 't'},
                                    {"output-dir", required_argument, nullptr, 'o'},
                                    kEncodingOption,
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  bool printTable = false;
  std::string outputDir;
  EncodingChoice encoding = EncodingChoice::kAuto;
  // With optind at 0, glibc's getopt_long forgets an earlier scan and begins anew with this argv.
  // With opterr at 0 it prints nothing itself, which leaves the wording to HelpOrOptionError.
  optind = 0;
  opterr = 0;
  // The leading colon in ":h" makes getopt_long return ':' for a missing value and '?' for an
  // unknown option, so the default branch can tell the two apart.
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 't':
        printTable = true;
        break;
      case 'o':
        // The folder is checked while the options are parsed, so a bad one ends as a usage error
        // and no file is looked at.
        if (const std::string problem = OutputDirProblem(optarg); !problem.empty())
          return UsageError(kCheckCommand, problem, kCheckUsage);
        outputDir = optarg;
        break;
      case 'e':
        if (const std::string problem = TakeEncodingOption(optarg, encoding); !problem.empty())
          return UsageError(kCheckCommand, problem, kCheckUsage);
        break;
      default:  // --help, a missing value, an unknown option
        return HelpOrOptionError(c, argv, kCheckCommand, kCheckUsage);
    }
  }
  std::string file;
  // A status of 0 or more ends the command with that exit status; a negative one means go on with
  // file.
  if (const int status = TakeTheOneFile(argc, argv, kCheckCommand, kCheckUsage, file); status >= 0)
    return status;
  // This path returns before a session exists, so it prints its own summary line with a count of
  // 0. No "Update log" line follows it.
  if (const std::string problem = ChosenFileProblem(file); !problem.empty()) {
    std::fprintf(stderr, "telvira-cli: %s\n", problem.c_str());
    std::puts("0 phones loaded, Update Setting disabled");
    return 2;
  }

  CliUiHost host;
  CliSession session(host, outputDir, encoding);
  if (!session.Started()) return 2;
  const LoadOutcome& outcome = session.Load(file);
  const PhoneTable& phoneTable = session.State().phoneTable;
  // The rows go out before the summary, so a reader of stdout finds the phone count and the log
  // path after the table.
  if (printTable) PrintTable(phoneTable);
  const int phones = phoneTable.RowCount();
  // The plural ending is dropped for exactly one phone: "0 phones", "1 phone", "2 phones". Whether
  // a run may start depends on the load outcome as well as on the count.
  std::printf("%d phone%s loaded, Update Setting %s\n", phones, phones == 1 ? "" : "s",
              SettingRunMayStart(outcome, phones) ? "enabled" : "disabled");
  if (!outcome.logPath.empty()) std::printf("Update log: %s\n", outcome.logPath.c_str());
  std::fflush(stdout);
  return ExitStatus(outcome);
}

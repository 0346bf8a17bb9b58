// telvira-cli check: loads a configuration file as File > Open would and says how it went.
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/cli_commands.h"
#include "cli/cli_display.h"
#include "cli/cli_load.h"
#include "globals/telvira_globals.h"

namespace {

constexpr const char* kUsage =
    "usage: telvira-cli check [--print-table] FILE\n"
    "\n"
    "Loads FILE as File > Open does (update log file in the current directory), showing each\n"
    "message on stderr and one summary line on stdout.\n"
    "  --print-table  also print the phone table, one row per line, cells separated by tabs\n"
    "Exit status: 0 all phones loaded and passed; 1 a line was rejected, a check failed or no\n"
    "phone was loaded; 2 FILE could not be opened, has no header, or the update log file\n"
    "could not be created; 64 usage error.\n";

void PrintTable() {
  const int rows = phoneTable.RowCount();
  std::string line;
  for (int r = 0; r < rows; ++r) {
    const PhoneTable::Row row = phoneTable.GetRow(r);
    line.clear();
    for (int c = 0; c < PhoneTable::kColumns; ++c) {
      if (c > 0) line += '\t';
      // Shown as the window shows it: never the digest password.
      line += DisplayText(ShownCellText(c, row[static_cast<std::size_t>(c)]));
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

int UsageError(const char* problem) {
  std::fprintf(stderr, "telvira-cli check: %s\n%s", problem, kUsage);
  return 64;
}

}  // namespace

int RunCheckCommand(int argc, char** argv) {
  bool printTable = false;
  bool optionsDone = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!optionsDone && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!optionsDone && arg == "--print-table") {
      printTable = true;
    } else if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
      return UsageError(("unknown option " + std::string(arg)).c_str());
    } else if (file) {
      return UsageError("only one FILE may be given");
    } else {
      file = argv[i];
    }
  }
  if (!file) return UsageError("FILE is missing");

  CliUiHost host;
  const CliLoadResult result = LoadConfigFileForCli(file, host);
  if (printTable) PrintTable();
  std::printf("%d phone%s loaded, Update Setting %s\n", result.phones,
              result.phones == 1 ? "" : "s", result.updateSettingEnabled ? "enabled" : "disabled");
  std::fflush(stdout);
  return result.exitStatus;
}

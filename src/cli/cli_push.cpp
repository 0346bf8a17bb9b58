// telvira-cli push: loads a configuration file as `check` does, then runs a setting run over
// its phones (all of them, or those of the given lines), printing each phone as it finishes.
// The run itself is the window's: the same start, the same option logic, the same reports.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_display.h"
#include "cli/cli_load.h"
#include "config/config_load.h"
#include "globals/telvira_globals.h"
#include "link/rj45_thread.h"
#include "link/winsock_init.h"
#include "push/setting_run.h"
#include "push/update_setting_options.h"

namespace {

constexpr const char* kUsage =
    "usage: telvira-cli push [--parts LIST] [--address ADDRFILE] [--lines N,N,...] [--force] "
    "FILE\n"
    "\n"
    "Loads FILE as `telvira-cli check` does (update log file in the current directory), then\n"
    "pushes the chosen parts to its phones, one after another, as Tools > Update Setting does.\n"
    "  --parts LIST        comma list of config, phonebook, fdb (default: config)\n"
    "  --address ADDRFILE  the address file for the phonebook and fdb parts, loaded as the\n"
    "                      Open Address CSV File button loads it\n"
    "  --lines N,N,...     only the phones on these lines of FILE\n"
    "  --force             push even when the checks of FILE found errors\n"
    "Prints one line per phone as it finishes (address, MAC, status), then one line of counts\n"
    "with the update log file, and the results table. Message boxes go to stderr (the run's\n"
    "summary among them) and are answered at once.\n"
    "Exit status: 0 every phone succeeded; 1 a phone failed, or the checks of FILE failed and\n"
    "--force was not given; 2 FILE or ADDRFILE could not be loaded; 64 usage error.\n";

struct PushArgs {
  bool config = false, phoneBook = false, fdb = false;
  std::string addressFile;
  std::set<long> lines;
  bool force = false;
  std::string file;
};

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "telvira-cli push: %s\n%s", problem.c_str(), kUsage);
  return 64;
}

int Fail(int status, const std::string& problem) {
  std::fprintf(stderr, "telvira-cli push: %s\n", problem.c_str());
  return status;
}

std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    items.emplace_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

bool ParseParts(std::string_view text, PushArgs& args, std::string& error) {
  args.config = args.phoneBook = args.fdb = false;
  for (const std::string& part : SplitCommas(text)) {
    if (part == "config") {
      args.config = true;
    } else if (part == "phonebook") {
      args.phoneBook = true;
    } else if (part == "fdb") {
      args.fdb = true;
    } else {
      error = "unknown part '" + part + "' (config, phonebook or fdb)";
      return false;
    }
  }
  return true;
}

bool ParseLines(std::string_view text, PushArgs& args, std::string& error) {
  for (const std::string& item : SplitCommas(text)) {
    long value = 0;
    bool ok = !item.empty() && item.size() <= 9;
    for (char c : item) {
      ok = ok && c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    if (!ok || value < 1) {
      error = "bad line number '" + item + "'";
      return false;
    }
    args.lines.insert(value);
  }
  return true;
}

// 0 when the arguments are good; otherwise the exit status (0 is also --help, via `help`).
int ParseArgs(int argc, char** argv, PushArgs& args, bool& help) {
  args.config = true;
  bool optionsDone = false;
  std::string error;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
      if (!args.file.empty()) return UsageError("only one FILE may be given");
      args.file = arg;
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
      return 0;
    } else if (arg == "--force") {
      args.force = true;
    } else if (arg == "--parts") {
      if (!value(v)) return UsageError("--parts needs a LIST");
      if (!ParseParts(v, args, error)) return UsageError(error);
    } else if (arg == "--address") {
      if (!value(v) || v.empty()) return UsageError("--address needs an ADDRFILE");
      args.addressFile = v;
    } else if (arg == "--lines") {
      if (!value(v)) return UsageError("--lines needs line numbers");
      if (!ParseLines(v, args, error)) return UsageError(error);
    } else {
      return UsageError("unknown option " + std::string(arg));
    }
  }
  if (args.file.empty()) return UsageError("FILE is missing");
  if ((args.phoneBook || args.fdb) && args.addressFile.empty()) {
    return UsageError("the phonebook and fdb parts need --address ADDRFILE");
  }
  return 0;
}

// Entry 0 the count, then the rows to push in row order; lines that hold no loaded phone are
// named in missing.
std::vector<int> BuildWorkList(const PushArgs& args, const LoadOutcome& outcome,
                               std::vector<long>& missing) {
  std::vector<int> list{0};
  std::set<long> found;
  const int rows = phoneTable.RowCount();
  for (int row = 0; row < rows; ++row) {
    const long line = row < static_cast<int>(outcome.rowLines.size()) ? outcome.rowLines[row] : 0;
    if (!args.lines.empty() && args.lines.count(line) == 0) continue;
    found.insert(line);
    list.push_back(row);
  }
  for (long line : args.lines) {
    if (found.count(line) == 0) missing.push_back(line);
  }
  list[0] = static_cast<int>(list.size()) - 1;
  return list;
}

// What is left to do after the load; the caller has the link up.
int Push(const PushArgs& args, CliUiHost& host) {
  const CliLoadResult load = LoadConfigFileForCli(args.file, host);
  if (load.exitStatus == 2) return 2;
  if (load.phones == 0) return Fail(2, "no phone was loaded from " + args.file);
  if (!load.updateSettingEnabled && !args.force) {
    return Fail(1, "the checks of " + args.file + " found errors (see " + strLogFileName +
                       "); nothing was pushed (--force pushes anyway)");
  }

  std::vector<long> missing;
  std::vector<int> list = BuildWorkList(args, LastLoadOutcome(), missing);
  if (!missing.empty()) {
    std::string text;
    for (long line : missing) text += (text.empty() ? "" : ",") + std::to_string(line);
    return UsageError("no phone of " + args.file + " is on line " + text);
  }
  workList = list;

  // The dialog's part, as a user who loads the address file and ticks the parts would do it.
  int dialogStatus = 0;
  const bool started = StartSettingRun(host, [&](UpdateSettingOptions& options) {
    if (!args.addressFile.empty()) {
      if (!std::filesystem::is_regular_file(args.addressFile)) {
        dialogStatus = Fail(2, "cannot open address file '" + args.addressFile + "'");
        return false;
      }
      host.SetNextOpenFile(args.addressFile);
      options.OnOpenAddressFile();
      // A failed load leaves no path; one over the limits, or without entries, leaves both
      // parts disabled.
      if (options.AddressPath().empty()) {
        dialogStatus = Fail(2, "the address file " + args.addressFile + " could not be loaded");
        return false;
      }
      if (!options.IsPhoneBookEnabled() && !options.IsFdbEnabled()) {
        dialogStatus = Fail(2, "the address file " + args.addressFile +
                                   " gives no phone-book or FDB entries to push");
        return false;
      }
      if ((args.phoneBook && !options.IsPhoneBookEnabled()) ||
          (args.fdb && !options.IsFdbEnabled())) {
        dialogStatus =
            Fail(2, "the address file " + args.addressFile + " holds no " +
                        (args.phoneBook && !options.IsPhoneBookEnabled() ? "phone-book" : "FDB") +
                        " entries");
        return false;
      }
    }
    options.nUpdateConfig = args.config ? 1 : 0;
    options.nUpdatePhoneBook = args.phoneBook ? 1 : 0;
    options.nUpdateFdb = args.fdb ? 1 : 0;
    return options.OnButtonOk();
  });
  if (!started) return dialogStatus != 0 ? dialogStatus : Fail(1, "the setting run did not start");
  WaitForSettingRun();

  // A run that could not open the update log file contacted no phone and wrote no table.
  const std::string table = LastResultsTablePath();
  if (table.empty()) return Fail(1, "the setting run stopped before the first phone");

  int successes = 0;
  for (int i = 1; i <= list[0]; ++i) {
    if (phoneTable.Cell(list[i], 0).rfind("Success: ", 0) == 0) ++successes;
  }
  // The run's summary box has gone to stderr word for word; stdout gets the counts once, with
  // where to look for the reasons, so a terminal does not show the summary twice.
  std::printf("%d phones: %d succeeded, %d failed (update log: %s)\n", list[0], successes,
              list[0] - successes, strLogFilePath.c_str());
  if (std::filesystem::exists(table)) std::printf("Results table: %s\n", table.c_str());
  std::fflush(stdout);
  return successes == list[0] ? 0 : 1;
}

}  // namespace

int RunPushCommand(int argc, char** argv) {
  PushArgs args;
  bool help = false;
  if (const int status = ParseArgs(argc, argv, args, help); status != 0) return status;
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  CliUiHost host;
  pUiHost = &host;
  if (!WinSock2Init()) {
    host.ShowMessage("Winsock 2.0 failed", MessageStyle::kError);
    return 2;
  }
  if (!CreateLinkEvents()) {
    WinSock2Free();
    return Fail(2, "cannot create the link events");
  }
  // One line per phone as it finishes: the run writes the time cell right after the status.
  const int listener = phoneTable.AddListener([](int row, int column) {
    if (row < 0 || column != 1) return;
    const std::string line = DisplayText(phoneTable.Cell(row, col::kIpAddress)) + "  " +
                             DisplayText(phoneTable.Cell(row, col::kMac)) + "  " +
                             DisplayText(phoneTable.Cell(row, 0)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  });
  const int status = Push(args, host);
  phoneTable.RemoveListener(listener);
  CloseLinkEvents();
  WinSock2Free();
  pUiHost = nullptr;
  return status;
}

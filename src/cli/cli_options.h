// What the subcommands share: the usage-error exit, comma lists of line numbers, the start of a
// session (network layer, link events, start directory) and the load of FILE. Main thread.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "app/session.h"
#include "cli/cli_ui_host.h"
#include "config/config_load.h"

inline constexpr int kUsageStatus = 64;

// Prints "telvira-cli <command>: <problem>; see `telvira-cli <command> --help`" to stderr;
// returns 64. usage is what --help prints; the error does not repeat it.
int UsageError(const char* command, const std::string& problem, const char* usage);
// The end of every subcommand's getopt_long switch (option string starting with ':'): 'h'
// prints the usage on stdout and gives 0; ':' (a value missing) and anything else are usage
// errors naming the option.
int HelpOrOptionError(int option, char** argv, const char* command, const char* usage);
// After the options: exactly one FILE must be left. -1 with file set; otherwise the usage error.
int TakeTheOneFile(int argc, char** argv, const char* command, const char* usage,
                   std::string& file);
// Prints "telvira-cli <command>: <problem>" to stderr; returns status.
int Fail(const char* command, int status, const std::string& problem);

// "3,7,12": each a line number from 1; false (with the reason) for anything else.
bool ParseLineNumbers(std::string_view text, std::set<std::int32_t>& lines, std::string& error);

// A file named on the command line must exist and not be a folder, as the file dialog demands.
// Empty when it may be loaded; otherwise why not.
std::string ChosenFileProblem(const std::string& path);

// --output-dir DIR must be a folder that exists. Empty when it is; otherwise why not.
std::string OutputDirProblem(const std::string& dir);

// The program's start-up for the CLI, as the window's: program name, network layer, link
// events, the settings warning, and the one Session of the program with its start directory
// (outputDir when given: the update log and the results tables go there instead of the current
// folder). Its destructor stops them again.
struct RunArgs;

class CliSession {
 public:
  // encoding: how the loads read a CSV file (--encoding).
  explicit CliSession(CliUiHost& host, const std::string& outputDir = {},
                      EncodingChoice encoding = EncodingChoice::kAuto);
  // A run subcommand's session: --output-dir, --encoding and --phone-timeout as args says.
  CliSession(CliUiHost& host, const RunArgs& args);
  ~CliSession();
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;
  bool Started() const { return started_; }

  // Loads path as File > Open does with it chosen; both passes have ended on return. Then, as
  // the window does, names the journals killed firmware runs left beside the new update log
  // (on stderr), unless nameLeftJournals is false (a firmware run that names them itself).
  const LoadOutcome& Load(const std::string& path, bool nameLeftJournals = true);

  Session& State() { return state_; }

 private:
  CliUiHost& host_;
  bool started_ = false;
  Session state_;
  ConfigLoad load_{state_};
};

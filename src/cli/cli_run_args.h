// What the run subcommands (push, diff, firmware, restore) share on their command lines: the
// options they have in common, parsed alike, the one FILE after them, and the checks of FILE
// that come before a session starts. Main thread.
#pragma once
#include <getopt.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "cli/cli_retry.h"
#include "cli/cli_setting_parts.h"

// The options in common, for the getopt_long tables; each subcommand lists those it takes.
inline constexpr option kPartsOption{"parts", required_argument, nullptr, 'p'};
inline constexpr option kAddressOption{"address", required_argument, nullptr, 'a'};
inline constexpr option kLinesOption{"lines", required_argument, nullptr, 'l'};
inline constexpr option kForceOption{"force", no_argument, nullptr, 'f'};
inline constexpr option kParallelOption{"parallel", required_argument, nullptr, 'j'};
inline constexpr option kRetryOption{"retry", required_argument, nullptr, 'r'};
inline constexpr option kOutputDirOption{"output-dir", required_argument, nullptr, 'o'};
inline constexpr option kEncodingOption{"encoding", required_argument, nullptr, 'e'};
// --phone-timeout SECONDS: the bound of one phone's whole exchange for this run.
inline constexpr option kPhoneTimeoutOption{"phone-timeout", required_argument, nullptr, 'T'};
inline constexpr option kHelpOption{"help", no_argument, nullptr, 'h'};
inline constexpr option kEndOfOptions{nullptr, 0, nullptr, 0};

// --encoding E: how the loads of this run read a CSV file, into choice. Empty when E is one of
// auto, cp932, utf-8; otherwise the problem.
std::string TakeEncodingOption(const char* value, EncodingChoice& choice);
// --phone-timeout's value in seconds into phoneTimeoutMs; empty, or the usage error's text.
std::string TakePhoneTimeoutOption(const char* value, int& phoneTimeoutMs);

struct RunArgs {
  SettingParts parts;  // --parts, --address
  std::set<std::int32_t> lines;
  bool force = false;
  int parallel = 1;
  std::string retryTable;
  std::string outputDir;
  EncodingChoice encoding = EncodingChoice::kAuto;  // --encoding
  int phoneTimeoutMs = 0;                           // --phone-timeout; 0: the default bound
  std::string file;                                 // the one argument after the options
};

// A subcommand's own option (one of its table not in common) with its value: -1 when it is
// good, otherwise the exit status.
using OwnOption = std::function<int(int option, const char* value)>;

// getopt_long over argv with options (ending with kHelpOption and kEndOfOptions): the options in
// common go into args, the others to own; then exactly one FILE, and --address when the parts
// need one. -1 when the arguments are good; otherwise the exit status (0 after --help).
int ParseRunArgs(int argc, char** argv, const option* options, const char* command,
                 const char* usage, RunArgs& args, const OwnOption& own = {});

// Before the session: FILE must be a file, each of --lines must hold a phone of it, and the
// --retry table (when given) must be one; it is read into retry. -1 when all holds; otherwise
// the exit status, with the reason on stderr.
int CheckRunFile(const RunArgs& args, const char* command, const char* usage, RetryTable& retry);

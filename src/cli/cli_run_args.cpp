/*
 * Turns command-line words into RunArgs for the commands that share options, and checks the files
 * those arguments name. ParseRunArgs offers each option letter to TakeCommonOption first and
 * passes what that does not know to the command's own handler. CheckRunFile needs the finished
 * arguments, so it comes after parsing. In both, -1 means carry on and zero or more is an exit
 * status to return at once, which leaves 0 free for --help.
 */
#include "cli/cli_run_args.h"

#include <cstdio>
#include <optional>

#include "cli/cli_options.h"
#include "cli/cli_run_rows.h"
#include "config/sheet_file.h"
#include "firmware/firmware_options.h"
#include "push/phone_exchange.h"
#include "push/update_setting_options.h"

namespace {

// One option in common: true when c is one; status is then -1, or the usage error's status.
bool TakeCommonOption(int c, const char* value, const char* command, const char* usage,
                      RunArgs& args, int& status) {
  std::string error;
  status = -1;
  switch (c) {
    case 'p':
      if (!ParseSettingParts(value, args.parts, error)) status = UsageError(command, error, usage);
      return true;
    case 'a':
      // An empty name is refused because ParseRunArgs later reads an empty addressFile as
      // --address not given.
      if (*value == '\0')
        status = UsageError(command, "--address needs an ADDRFILE", usage);
      else
        args.parts.addressFile = value;
      return true;
    case 'l':
      if (!ParseLineNumbers(value, args.lines, error)) status = UsageError(command, error, usage);
      return true;
    case 'f':
      args.force = true;
      return true;
    case 'j': {
      const std::optional<int> n = IntegerFieldValue(value);
      if (!n || *n < UpdateSettingOptions::kMinPhonesAtOnce ||
          *n > UpdateSettingOptions::kMaxPhonesAtOnce)
        status =
            UsageError(command, std::string("bad --parallel '") + value + "' (1 to 100)", usage);
      else
        args.parallel = *n;
      return true;
    }
    case 'r':
      // Likewise an empty retryTable stands for no --retry in CheckRunFile, so an empty value
      // would quietly widen the run to all phones.
      if (*value == '\0')
        status = UsageError(command, "--retry needs a RESULTS.csv", usage);
      else
        args.retryTable = value;
      return true;
    case 'T':
      if (const std::string problem = TakePhoneTimeoutOption(value, args.phoneTimeoutMs);
          !problem.empty())
        status = UsageError(command, problem, usage);
      return true;
    case 'e':
      if (const std::string problem = TakeEncodingOption(value, args.encoding); !problem.empty())
        status = UsageError(command, problem, usage);
      return true;
    case 'o':
      if (const std::string problem = OutputDirProblem(value); !problem.empty())
        status = UsageError(command, problem, usage);
      else
        args.outputDir = value;
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string TakePhoneTimeoutOption(const char* value, int& phoneTimeoutMs) {
  const std::optional<int> seconds = IntegerFieldValue(value);
  if (!seconds || *seconds < 1 || *seconds > 3600)
    return std::string("bad --phone-timeout '") + value + "' (1 to 3600 seconds)";
  // Converted to milliseconds only after the range test, so the largest value is 3600 * 1000 =
  // 3600000, well within an int. On a bad value the caller's number is left as it was.
  phoneTimeoutMs = *seconds * 1000;
  return {};
}

std::string TakeEncodingOption(const char* value, EncodingChoice& choice) {
  const std::optional<EncodingChoice> parsed = ParseEncodingChoice(value);
  if (!parsed) return std::string("bad --encoding '") + value + "' (auto, cp932 or utf-8)";
  choice = *parsed;
  return {};
}

int ParseRunArgs(int argc, char** argv, const option* options, const char* command,
                 const char* usage, RunArgs& args, const OwnOption& own) {
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    // --help, a missing value, an unknown option
    if (c == 'h' || c == ':' || c == '?') return HelpOrOptionError(c, argv, command, usage);
    int status = -1;
    // The shared letters win, so a command's own option must use a letter that TakeCommonOption
    // does not handle, as push does with 's'.
    if (!TakeCommonOption(c, optarg, command, usage, args, status))
      status = own ? own(c, optarg) : HelpOrOptionError(c, argv, command, usage);
    if (status >= 0) return status;
  }
  if (const int status = TakeTheOneFile(argc, argv, command, usage, args.file); status >= 0)
    return status;
  // Tested after the loop because --address may follow --parts on the command line.
  if ((args.parts.phoneBook || args.parts.fdb) && args.parts.addressFile.empty())
    return UsageError(command, "the phonebook and fdb parts need --address ADDRFILE", usage);
  return -1;
}

int CheckRunFile(const RunArgs& args, const char* command, const char* usage, RetryTable& retry) {
  if (const std::string problem = ChosenFileProblem(args.file); !problem.empty()) {
    std::fprintf(stderr, "telvira-cli: %s\n", problem.c_str());
    return 2;
  }
  // Lines that name no phone are a usage error, while an unusable FILE or results table gives 2.
  if (const std::string missing = LinesWithoutPhone(args.file, args.lines, args.encoding);
      !missing.empty())
    return UsageError(command, "no phone of " + args.file + " is on line " + missing, usage);
  if (!args.retryTable.empty()) {
    if (const std::string problem = ReadRetryTable(args.retryTable, retry, args.encoding);
        !problem.empty())
      return Fail(command, 2, problem);
  }
  return -1;
}

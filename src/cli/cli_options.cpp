/*
 * Gives the subcommands their common ground: error lines tied to an exit status, checks of option
 * values and paths, and the session that loads FILE. TakeTheOneFile answers -1 and the path checks
 * an empty string for good input, so a caller can pass on anything else as it stands. CliSession
 * starts the program, settles the start directory and waits for each load to end; callers test
 * Started() before they use it.
 */
#include "cli/cli_options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/firmware_run.h"
#include "app/main_window_life.h"
#include "app/program_life.h"
#include "app/settings_warning.h"
#include "cli/cli_run_args.h"
#include "platform/comma_list.h"

int UsageError(const char* command, const std::string& problem, const char* /*usage*/) {
  // One line that says what is wrong and where the options are told; the whole help would push
  // the problem off the screen.
  std::fprintf(stderr, "telvira-cli %s: %s; see `telvira-cli %s --help`\n", command,
               problem.c_str(), command);
  return kUsageStatus;
}

int HelpOrOptionError(int option, char** argv, const char* command, const char* usage) {
  if (option == 'h') {
    std::fputs(usage, stdout);
    return 0;
  }
  // getopt has already moved optind past the option, so the element before it is the one to name:
  // a final "--wait" gives "--wait needs a value".
  const std::string name = argv[optind - 1];
  return UsageError(command, option == ':' ? name + " needs a value" : "unknown option " + name,
                    usage);
}

int TakeTheOneFile(int argc, char** argv, const char* command, const char* usage,
                   std::string& file) {
  if (optind >= argc) return UsageError(command, "FILE is missing", usage);
  if (optind + 1 < argc) return UsageError(command, "only one FILE may be given", usage);
  file = argv[optind];
  return -1;
}

int Fail(const char* command, int status, const std::string& problem) {
  std::fprintf(stderr, "telvira-cli %s: %s\n", command, problem.c_str());
  return status;
}

bool ParseLineNumbers(std::string_view text, std::set<std::int32_t>& lines, std::string& error) {
  for (std::string_view item : SplitCommaList(text)) {
    std::int32_t value = 0;
    // Nine digits give at most 999999999, which fits in 32 bits, so the sum below cannot overflow.
    // Longer items are refused even when they are only padded with zeros.
    bool ok = !item.empty() && item.size() <= 9;
    for (char c : item) {
      ok = ok && c >= '0' && c <= '9';
      if (ok) value = value * 10 + (c - '0');
    }
    if (!ok || value < 1) {
      error = "bad line number '" + std::string(item) + "'";
      return false;
    }
    // Repeated numbers collapse: "3,12,3" gives 3 and 12. When a later item is bad, the numbers
    // before it stay in lines, so use the set only after true.
    lines.insert(value);
  }
  return true;
}

std::string ChosenFileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "cannot open '" + path + "': " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "cannot open '" + path + "': " + std::strerror(EISDIR);
  // A FIFO would hang the read, a device never ends.
  if (!S_ISREG(st.st_mode))
    return "cannot open '" + path + "': it is not a regular file (a FIFO, a device or a socket)";
  return {};
}

std::string OutputDirProblem(const std::string& dir) {
  struct stat st {};
  if (dir.empty()) return "--output-dir needs a DIR";
  if (::stat(dir.c_str(), &st) != 0)
    return "cannot use output folder '" + dir + "': " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "the output folder '" + dir + "' is not a folder";
  return {};
}

CliSession::CliSession(CliUiHost& host, const std::string& outputDir, EncodingChoice encoding)
    : host_(host) {
  state_.fileEncodingChoice = encoding;
  // started_ stays false on this path, and the destructor then leaves out StopTelvira.
  if (!StartTelvira(host)) return;
  WarnWhenSettingsCannotBeSaved(&host);
  std::string& startDir = state_.strStartDir;
  startDir = CurrentDirectoryWithSlash();
  if (!outputDir.empty()) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(outputDir, ec);
    // With an error code absolute() does not throw for a path it cannot resolve; the folder is
    // then used as it was given.
    startDir = (ec ? std::filesystem::path(outputDir) : absolute).string();
    if (startDir.back() != '/') startDir += '/';
  }
  started_ = true;
}

CliSession::CliSession(CliUiHost& host, const RunArgs& args)
    : CliSession(host, args.outputDir, args.encoding) {
  // Zero or less means no --phone-timeout was given and keeps the default.
  if (args.phoneTimeoutMs > 0) state_.exchangeTimeouts.phoneMs = args.phoneTimeoutMs;
}

CliSession::~CliSession() {
  // A load still running uses state_ and host_, so it must end before anything is stopped or
  // destroyed.
  load_.Wait();
  WarnWhenSettingsCannotBeSaved(nullptr);
  if (started_) StopTelvira();
}

const LoadOutcome& CliSession::Load(const std::string& path, bool nameLeftJournals) {
  // The path is remembered as the window's chooser would give it: whole.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  load_.Open(host_, ec ? path : absolute.string());
  load_.Wait();
  // Needs the path of the new update log, which is read once the load has ended.
  if (nameLeftJournals) NameLeftFirmwareJournals(host_, load_.Outcome().logPath);
  return load_.Outcome();
}

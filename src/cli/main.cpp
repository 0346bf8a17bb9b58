// telvira-cli: the Telvira core without windows, for scripts and cron.
#include <cstdio>
#include <string_view>

#include "cli/cli_commands.h"

namespace {
// Ends with its own newline, as it is written with fputs, which adds none.
constexpr const char* kUsage =
    "usage: telvira-cli COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  check FILE                   load a configuration file as File > Open does and report\n"
    "                               the checks\n"
    "  push FILE                    load a configuration file and push the settings to its\n"
    "                               phones\n"
    "  diff FILE                    compare the phones with FILE: what a push would change\n"
    "  restore BACKUPDIR            write the blocks of a push's backup folder back\n"
    "  firmware FILE --image IMAGE  send a firmware image to the phones of FILE\n"
    "  discover                     list the phones that answer the discovery probe; write\n"
    "                               templates\n"
    "  pull --output OUT [FILE]     read the phones' settings into a configuration file\n"
    "  convert IN OUT               a fleet file between CSV, .xlsx and .ods\n"
    "\n"
    "  telvira-cli COMMAND --help   the command's own options\n"
    "  telvira-cli --version        the version\n";
}  // namespace

// Only the first argument is looked at here, so `push --help` goes to the push command, which
// handles its own options. Each command gets the arguments shifted by one: for `telvira-cli push
// --force a.csv`, argc 4 becomes 3 and the command's argv[0] is "push", the place where
// getopt_long expects a program name and starts reading after it.
int main(int argc, char** argv) {
  // Has to come before argv[1] is read into the string_view, which can't be built from a null
  // pointer. A missing command and an unknown one both end with 64 and a hint on stderr, while
  // requested help goes to stdout with 0.
  if (argc < 2) {
    std::fputs("usage: telvira-cli COMMAND [ARGS]; see `telvira-cli --help`\n", stderr);
    return 64;
  }
  std::string_view command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    // TELVIRA_VERSION must be a string literal, since it is joined to the text before it at
    // compile time.
    std::puts("telvira-cli " TELVIRA_VERSION);
    return 0;
  }
  if (command == "check") return RunCheckCommand(argc - 1, argv + 1);
  if (command == "push") return RunPushCommand(argc - 1, argv + 1);
  if (command == "diff") return RunDiffCommand(argc - 1, argv + 1);
  if (command == "restore") return RunRestoreCommand(argc - 1, argv + 1);
  if (command == "discover") return RunDiscoverCommand(argc - 1, argv + 1);
  if (command == "firmware") return RunFirmwareCommand(argc - 1, argv + 1);
  if (command == "pull") return RunPullCommand(argc - 1, argv + 1);
  if (command == "convert") return RunConvertCommand(argc - 1, argv + 1);
  std::fprintf(stderr, "telvira-cli: unknown command '%s'; see `telvira-cli --help`\n", argv[1]);
  return 64;
}

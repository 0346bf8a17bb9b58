// telvira-cli push: not built yet.
#include <cstdio>

#include "cli/cli_commands.h"

int RunPushCommand(int, char**) {
  std::fputs("telvira-cli push: not available yet\n", stderr);
  return 64;
}

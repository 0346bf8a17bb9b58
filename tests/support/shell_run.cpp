/*
 * Reads a shell command's stdout to its end through popen, then collects the exit status.
 */
#include "support/shell_run.h"

#include <sys/wait.h>

#include <cstdio>

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.out.append(buffer, n);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit status.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

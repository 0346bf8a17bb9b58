// Runs one shell command line (a program under test with its arguments and redirections) and
// hands back its exit status and what it wrote to stdout.
#pragma once
#include <string>

struct ShellRun {
  int status = -1;  // the exit status; -1 when it could not be run or did not exit
  std::string out;  // everything it wrote to stdout
};

ShellRun RunShell(const std::string& command);

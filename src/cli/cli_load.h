// Loading a configuration file from the command line exactly as File > Open does with that
// file chosen in the dialog, and the exit status of `telvira-cli check` for the result.
// Main thread.
#pragma once
#include <string>

#include "cli/cli_ui_host.h"

struct CliLoadResult {
  // 0: phones loaded and nothing rejected or failed; 1: the file was read but a line was
  // rejected, a check failed or no phone was loaded; 2: the file could not be opened, has no
  // header, or the update log file could not be created.
  int exitStatus;
  int phones;                 // rows in the phone table afterwards
  bool updateSettingEnabled;  // Tools > Update Setting after the load
};

// The start directory is the current directory; the update log file is created there. Both
// passes have ended when this returns.
CliLoadResult LoadConfigFileForCli(const std::string& file, CliUiHost& host);

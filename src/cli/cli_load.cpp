// A File > Open from the command line; see cli_load.h.
#include "cli/cli_load.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/config_load.h"
#include "globals/telvira_globals.h"

namespace {

CliLoadResult Result(int status, const CliUiHost& host) {
  return {status, phoneTable.RowCount(), host.IsEnabled(cmd::kUpdateSetting)};
}

void Complain(const std::string& file, const char* reason) {
  std::fprintf(stderr, "telvira-cli: cannot open '%s': %s\n", file.c_str(), reason);
}

}  // namespace

CliLoadResult LoadConfigFileForCli(const std::string& file, CliUiHost& host) {
  // The dialog only lets an existing file be chosen; what it would refuse is refused here,
  // before anything is stored or written.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    Complain(file, std::strerror(errno));
    return Result(2, host);
  }
  if (S_ISDIR(st.st_mode)) {
    Complain(file, std::strerror(EISDIR));
    return Result(2, host);
  }
  std::string cwd(4096, '\0');
  while (!::getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) {
      std::fprintf(stderr, "telvira-cli: cannot find the current directory: %s\n",
                   std::strerror(errno));
      return Result(2, host);
    }
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::strlen(cwd.c_str()));
  strStartDir = cwd == "/" ? cwd : cwd + "/";

  host.SetNextOpenFile(file);
  OnFileOpen(host);
  WaitForPass2();

  const LoadOutcome outcome = LastLoadOutcome();
  switch (outcome.result) {
    case LoadOutcome::kLoaded:
      if (outcome.acceptedLines == 0 || outcome.rejectedLines > 0 || outcome.checksFailed)
        return Result(1, host);
      return Result(0, host);
    default:
      return Result(2, host);
  }
}

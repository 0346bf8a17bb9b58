#include "app/program_life.h"

#include <sys/resource.h>

#include "link/program_start.h"

bool StartTelvira(UiHost& host) {
  // The program holds every phone's digest password in memory: a crash must not leave it in a
  // core file.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  return StartLinkProgram("Telvira", host);
}

void StopTelvira() { StopLinkProgram(); }

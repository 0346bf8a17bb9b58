#include "app/program_life.h"

#include "link/program_start.h"

bool StartTelvira(UiHost& host) { return StartLinkProgram("Telvira", host); }

void StopTelvira() { StopLinkProgram(); }

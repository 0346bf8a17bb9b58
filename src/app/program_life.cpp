#include "app/program_life.h"

#include "link/rj45_thread.h"
#include "link/winsock_init.h"
#include "platform/registry.h"
#include "platform/ui_host.h"

bool StartTelvira(UiHost& host) {
  Profile::SetProgram("Telvira");
  if (!WinSock2Init()) {
    host.ShowMessage("Winsock 2.0 failed", MessageStyle::kPlain);
    return false;
  }
  CreateLinkEvents();
  return true;
}

void StopTelvira() {
  CloseLinkEvents();
  WinSock2Free();
}

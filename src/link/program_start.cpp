/*
 * Sets the profile's program before starting the network layer, so the name stays set even when
 * that start fails.
 */
#include "link/program_start.h"

#include "link/winsock_init.h"
#include "platform/registry.h"
#include "platform/ui_host.h"

bool StartLinkProgram(const std::string& program, UiHost& host) {
  Profile::SetProgram(program);
  if (!WinSock2Init()) {
    host.ShowMessage("Winsock 2.0 failed", MessageStyle::kPlain);
    return false;
  }
  return true;
}

void StopLinkProgram() { WinSock2Free(); }

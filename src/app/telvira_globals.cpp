/*
 * Holds the shared host pointer and busy flag, and resets them together with the configuration,
 * push and firmware state.
 */
#include "app/telvira_globals.h"

#include "firmware/firmware_state.h"

UiHost* pUiHost = nullptr;
std::atomic<bool> bBusy{false};

void ResetTelviraGlobals() {
  pUiHost = nullptr;
  bBusy = false;
  ResetConfigState();
  ResetPushState();
  ResetFirmwareState();
}

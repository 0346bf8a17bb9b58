// The process-wide state of Telvira, declared in one place: the loaded configuration
// (config_state.h), a setting run's parts (push_state.h), a firmware run's loader count and
// image (firmware/firmware_state.h), and what only the program itself
// holds. ResetTelviraGlobals() puts everything back to the program's start state (tests use it).
#pragma once
#include <atomic>

#include "config/config_state.h"
#include "firmware/firmware_state.h"
#include "push/push_state.h"

class UiHost;

// The host of the message boxes and menu commands: the main window, the CLI or a test.
extern UiHost* pUiHost;

// A setting or firmware run is in progress.
extern std::atomic<bool> bBusy;

void ResetTelviraGlobals();

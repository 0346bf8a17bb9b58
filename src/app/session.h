// Session: what the loads and runs of one front end share. The window and telvira-cli each own
// one; tests build one in a sandbox. It is the loaded configuration (ConfigState: the phone
// table and its line numbers, the file's name and encoding, the update log, the start folder),
// the last choice of the Update Setting Option dialog (PushState: the parts, the address file's
// buffers) and of the Update Firmware Option dialog (FirmwareState), and whether a run is
// active. A run never reads the parts, buffers or choice from here while it runs: it takes a
// RunPlan (run_plan.h) when it starts.
//
// Threads: the front end's thread writes it; a run's workers write only the phone table's cells
// of their own rows; bBusy and bPass2Running may be read from any thread.
#pragma once
#include <atomic>

#include "config/config_state.h"
#include "firmware/firmware_state.h"
#include "push/phone_exchange.h"
#include "push/push_state.h"

class Session : public ConfigState, public PushState, public FirmwareState {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A setting, compare, restore or firmware run is in progress: set when it starts, cleared by
  // its Finish on the front end's thread.
  std::atomic<bool> bBusy{false};

  // How long the runs' exchanges wait for a phone (the connection, each reply).
  PhoneExchange::Timeouts exchangeTimeouts;

  // What may happen now: a run may start when no run and no pass 2 is active; a load likewise.
  bool Idle() const { return !bBusy && !bPass2Running; }
};

// PhonesimRunner: the phonesim program as a child process, for tests and benchmarks. Start
// runs it on the given phones and returns once every listener is up (phonesim writes its ready
// file then) or phonesim has ended; the object stops it with SIGTERM when it goes.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "phonesim/session_record.h"
#include "support/temp_dir.h"

struct PhonesimOptions {
  std::string exe;                     // the phonesim program
  std::string phones;                  // --phones: "A", "A-B", or a list of those
  std::vector<std::string> faults;     // each "ADDR=MODE", one --fault per entry
  int port = 0;                        // --port; 0 leaves phonesim's own default
  std::string stateDir;                // --state; empty: a folder of the runner's own
  std::string logFile;                 // phonesim's stdout and stderr; empty: this process's
  std::vector<std::string> extraArgs;  // appended as they are
};

class PhonesimRunner {
 public:
  static constexpr int kRunning = -1000;

  PhonesimRunner() = default;
  // Starts at once; Ready() tells whether it came up.
  explicit PhonesimRunner(const PhonesimOptions& options) { Start(options); }
  ~PhonesimRunner() { Stop(); }
  PhonesimRunner(const PhonesimRunner&) = delete;
  PhonesimRunner& operator=(const PhonesimRunner&) = delete;

  // Runs phonesim with the options and waits until it listens on every phone. False when it
  // could not be started, ended first (a bad option, an address it cannot bind) or was not up
  // within timeout; it is left to run (or be reaped by WaitExit) in the last two cases.
  bool Start(const PhonesimOptions& options,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Runs exe with exactly args, output to logFile (empty: this process's), without waiting
  // for anything: for tests of the command line itself.
  bool Spawn(const std::string& exe, const std::vector<std::string>& args,
             const std::string& logFile);

  bool Ready() const { return ready_; }
  const std::string& StateDir() const { return stateDir_; }
  const std::string& ReadyFile() const { return readyFile_; }

  // Sends a signal; false when phonesim is not running.
  bool Signal(int signal) const;
  // The exit status once phonesim has ended within timeout, 128 + n when signal n ended it,
  // kRunning while it still runs.
  int WaitExit(std::chrono::milliseconds timeout);
  // Connects to the phone at address and hangs up at once, then waits until phonesim has
  // recorded that marker session. Returns the sessions recorded for the phone before it: a
  // test that expects nothing to have reached the phone checks that this is empty, without
  // guessing how long to wait. Nothing when the marker was not recorded within timeout.
  std::optional<std::vector<phonesim::SessionRecord>> SessionsBeforeMarker(
      const std::string& address, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // SIGTERM, then SIGKILL if it has not ended within 5 s; reaps it. Nothing when not running.
  void Stop();

 private:
  std::unique_ptr<TempDir> work_;  // the ready file and the default state folder
  std::string stateDir_;
  std::string readyFile_;
  int port_ = 0;
  pid_t pid_ = -1;
  int exitStatus_ = kRunning;
  bool ready_ = false;
};

// SessionsBeforeMarker for a phonesim that another program started (the lab's): its state
// folder and port.
std::optional<std::vector<phonesim::SessionRecord>> SessionsBeforeMarkerOf(
    const std::string& stateDir, const std::string& address, int port = 8739,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

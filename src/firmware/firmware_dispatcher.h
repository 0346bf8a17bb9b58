// FirmwareDispatcher: the body of a firmware run's thread. It hands each work-list row to a
// worker thread of its own, keeping at most the loader count running, starts 50 ms apart; each
// worker takes the phone's lock (waiting for another run that holds it), starts one Loadmule
// for its phone, waits for it at most the phone's bound and reads the phone's text back from
// the run's state log key. Rows whose "Update firmware" item is "no" (any case) are skipped.
// Every phone-table cell it writes is the row's own; observer calls come from the dispatcher's
// thread (skipped rows) and from the workers.
#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "firmware/firmware_state.h"
#include "firmware/loader_slots.h"

class LoaderEnvironment;
class PhoneTable;

struct FirmwareJob {
  PhoneTable* phoneTable = nullptr;  // the session's; each worker writes its own row's cells
  std::vector<int> rows;             // phone-table rows, in work-list order
  int loaderMax = kLoaderMaxDefault;
  std::string firmwarePath;
  std::filesystem::path loaderPath;  // the Loadmule to start (tests give a fake one)
  std::string stateLogKey;           // the run's own key; it exists before Run
  // How long one phone's loader may run, and how long a worker waits for a phone another run
  // holds; 0: FirmwarePhoneBoundMs of the image's size.
  int phoneBoundMs = 0;
};

struct FirmwareObserver {
  // A worker has written "firmware,updating..." into the row (position in the work list).
  std::function<void(int position, int row)> onStarted;
  // The row has its final texts (column 0 status, column 1 time).
  std::function<void(int position, int row, const std::string& status, const std::string& time)>
      onDone;
};

class FirmwareDispatcher {
 public:
  FirmwareDispatcher(FirmwareJob job, const LoaderEnvironment& environment,
                     FirmwareObserver observer);

  // Runs the dispatch on the calling thread and returns when every started loader has ended and
  // every worker is joined. The number of positions handled (started or skipped): less than the
  // row count only after RequestStop.
  int Run();
  // The bound each phone of the run has (see FirmwareJob::phoneBoundMs).
  int PhoneBoundMs() const { return phoneBoundMs_; }
  // Any thread: no further position is handled; loaders that run go on to their end, and a
  // worker that waits for a phone another run holds gives it up.
  void RequestStop();

 private:
  void UpdateOnePhone(int position, int row);
  std::string RunLoader(int row, const std::string& address, int slot);

  const FirmwareJob job_;
  const int phoneBoundMs_;  // job_.phoneBoundMs, or the image's
  const LoaderEnvironment& environment_;
  FirmwareObserver observer_;
  LoaderSlots slots_;
  std::atomic<bool> stop_{false};
};

// The text of a state log value as the row shows it: up to the first NUL; nothing when the
// value is missing or does not fit the 100-byte buffer of a read (no loader writes one so long).
std::string StateLogText(const std::optional<std::string>& value);

// Column 28 ("Update firmware") says to leave the phone alone: "NO" in any case.
bool SkipsFirmwareUpdate(const std::string& updateFirmwareCell);

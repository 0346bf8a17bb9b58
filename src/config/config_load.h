// Loading a configuration file (File > Open) in two passes. Pass 1 (OnFileOpen) runs on the
// calling thread, the UI thread in the window: it chooses the file, creates the update log
// file, finds the header, splits and field-checks every data line and fills the phone table.
// Pass 2 (CheckPhoneTable) runs on one worker thread: the duplicate and the item value checks.
// Both reach the user only through the UiHost given to OnFileOpen.
#pragma once
#include <cstdint>
#include <vector>

class UiHost;

// Command 1328. UI thread. Starts pass 2 and returns while it runs (bPass2Running is set
// until it ends); does nothing while an earlier pass 2 is still running.
void OnFileOpen(UiHost& ui);

// Waits until a running pass 2 has ended. UI thread; the window calls it only when no
// message box of pass 2 can be pending (at shutdown, after pass 2 re-enabled File > Open).
void WaitForPass2();

// Pass 2 over the phone table as it stands: banner, duplicate checks of the IP address,
// Phone# and digest ID columns, the item value checks of every row, then the message and the
// command states. Closes the update log file and frees the line-number table. True when
// nothing failed. The body of the pass-2 thread; tests may call it directly.
bool CheckPhoneTable(UiHost& ui);

// How the last load ended, for callers that must tell it apart from the messages (the CLI).
// Read it on the UI thread after WaitForPass2.
struct LoadOutcome {
  enum Result {
    kNotStarted,  // no load yet
    kCancelled,   // the file dialog was cancelled
    kOpenFailed,  // the configuration file could not be opened or read
    kLogFailed,   // the update log file could not be created
    kNoHeader,    // the header was not found
    kLoaded,      // the data lines were read (possibly none accepted)
  };
  Result result = kNotStarted;
  int acceptedLines = 0;
  int rejectedLines = 0;
  bool checksFailed = false;  // pass 2 found a duplicate or a bad value
  // The configuration-file line of each phone-table row, kept after pass 2 frees its table
  // (telvira-cli push --lines picks its phones by them).
  std::vector<std::int32_t> rowLines;
};
LoadOutcome LastLoadOutcome();

// Loadmule's run from start to end, without its windows: the start-up before the main dialog,
// the main dialog's initialisation (which does all the work: the command-line check, the
// transfer and the one state-log value), the end after it. The wx program and the program
// without a display both call these in that order. Main thread.
#pragma once
#include <string>
#include <vector>

#include "loader/firmware_transfer.h"

class TransferProgress;
class UiHost;

// Sets the profile's program to "Loadmule", starts the network layer (on failure tells the
// user "Winsock 2.0 failed" and returns false; nothing else is started) and creates the link
// events.
bool StartLoadmule(UiHost& host);
// After the main dialog: closes the link events and stops the network layer.
void StopLoadmule();

enum class LoaderDialogResult { kBuildInfo, kRefused, kTransferred };

// The main dialog's initialisation, given the arguments after the program name: "/?" shows
// the build information; anything but the launcher token as the first field shows "Pls run
// main program."; otherwise the transfer runs and its outcome goes to the state log (key
// StateLogKey(), value of the item number). The dialog closes afterwards in every case.
LoaderDialogResult RunLoaderDialog(const std::vector<std::string>& arguments, UiHost& host,
                                   TransferProgress& progress, TransferTiming timing = {});

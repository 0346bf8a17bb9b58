// The setting run: pushes the chosen parts to every phone of the work list, one phone after
// another, on a worker thread, and reports into the update log file, the phone table, the
// results table and a summary message box. StartSettingRun and WaitForSettingRun are called
// on the UI thread (or the CLI's main thread); UpdateSettingProc is the worker's body.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "push/results_table.h"

class UiHost;
class UpdateSettingOptions;

// The run body: uses the work list, the update-part flags, the buffers and pUiHost; at its
// end clears bBusy and the flags and enables the six commands again.
void UpdateSettingProc();

// The start of a setting run over the work list the caller has built: clears both buffers
// and the flags, runs the Update Setting Option dialog through runDialog (false = Cancel:
// nothing starts), sets the flags from its values, sets bBusy, grays the six commands and
// starts UpdateSettingProc on a worker thread. True when the run was started.
bool StartSettingRun(UiHost& ui, const std::function<bool(UpdateSettingOptions&)>& runDialog);
// Waits for the worker of the last started run to end (no-op when none is running).
void WaitForSettingRun();

// The path of the results table the last run wrote (strStartDir + its name); empty before the
// first run and when the last run stopped before its table.
std::string LastResultsTablePath();

// The pieces of the run's reports.
// The summary of a run over `phones` phones of which `successes` succeeded.
std::string SettingRunSummary(int phones, int successes);
// The label of the chosen parts: "Config", "PhoneBook", "FDB" joined by "&".
std::string PartLabel(bool config, bool phoneBook, bool fdb);
// The text a phone's "Update result" cell gets for an exchange result.
std::string StatusText(int result, const std::string& partLabel);
// "Peer"/"IPAddress" for an address text: the dotted quad with its first number in the most
// significant byte, or 0xFFFFFFFF for a text that is not a dotted quad.
std::uint32_t PeerAddressValue(const std::string& text);

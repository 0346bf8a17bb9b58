// The texts a firmware run writes into a phone's "Update result" cell, other than the five a
// loader leaves in the state log.
#pragma once

inline constexpr const char* kFirmwareUpdatingText = "firmware,updating...";
inline constexpr const char* kFirmwareSkipText = "Skip update firmware by user configuration";
inline constexpr const char* kNoStateLogText = "Can't get state log!";
inline constexpr const char* kCannotStartLoaderText = "Can not start Loadmule";
// Also a loader's own text; the run gives it to a row it never starts (see the dispatcher).
inline constexpr const char* kCannotConnectText = "Can not connect to IP phone";
inline constexpr const char* kFirmwareFinishedText = "Transfer firmware finished!";
inline constexpr const char* kFirmwareRunEndText = "Update firmware finished!";
// A phone that another run (a push, a restore, another firmware run) held for longer than this
// run's bound, or until this run was stopped: no loader was started for it.
inline constexpr const char* kPhoneBusyText = "Not updated: another run is updating this phone";
// A phone whose lock file could not be made: no loader was started for it.
inline constexpr const char* kPhoneLockFailedText = "Not updated: the phone's lock failed";
// A loader that ran longer than the phone's bound was ended with its process group; the
// bound's whole seconds follow, then " s".
inline constexpr const char* kLoaderOverranPrefix = "Firmware update took longer than ";

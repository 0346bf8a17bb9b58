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

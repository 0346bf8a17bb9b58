// The process-wide state of Telvira that the loads, the runs and the windows share.
// Writers and readers are ordered by the menus (a run or pass 2 grays the commands that could
// disturb it), so only the flags that cross threads while both run are atomic.
// ResetTelviraGlobals() puts everything back to the program's start state (tests use it).
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "config/phone_table.h"

class UiHost;

// The host of the message boxes and menu commands: the main window, the CLI or a test.
extern UiHost* pUiHost;

// A setting or firmware run is in progress.
extern std::atomic<bool> bBusy;
// Pass 2 of a load is running (no run and no context menu then).
extern std::atomic<bool> bPass2Running;

// The current directory when the main window opened, with a trailing "/".
extern std::string strStartDir;

// The loaded phones.
extern PhoneTable phoneTable;

// Set by each load (pass 1): the configuration file's name without folder, the update log
// file's name ("Log%y-%m-%d-%H-%M-%S.txt") and its full path (strStartDir + name).
extern std::string strConfigFileName;
extern std::string strLogFileName;
extern std::string strLogFilePath;

// For each phone-table row, the configuration-file line it came from; filled by pass 1,
// read by pass 2, which frees it at its end.
extern std::vector<std::int32_t> lineNumbers;

// Entry 0: the count n; entries 1..n: phone-table rows in ascending order. Each load makes
// room for rows + 1 entries.
extern std::vector<int> workList;

// What a setting run writes: the phone's settings, the internal phone book, the FDB.
extern bool bUpdateConfig;
extern bool bUpdatePhoneBook;
extern bool bUpdateFdb;

inline constexpr std::size_t kPhoneBookBufferSize = 640;  // 20 entries of 32 bytes
inline constexpr std::size_t kFdbBufferSize = 3200;       // 100 entries of 32 bytes
extern std::array<std::uint8_t, kPhoneBookBufferSize> byPhoneBookBuffer;
extern std::array<std::uint8_t, kFdbBufferSize> byFdbBuffer;
extern int nPhoneBookCount;

void ResetTelviraGlobals();

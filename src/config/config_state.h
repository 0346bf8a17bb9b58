// The process-wide state of the loaded configuration that loads, runs and windows share. Writers
// and readers are ordered by the menus (a run or pass 2 grays the commands that could disturb
// it), so only the flag that crosses threads while both run is atomic.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "config/phone_table.h"
#include "platform/text_encoding.h"

// Pass 2 of a load is running (no run and no context menu then).
extern std::atomic<bool> bPass2Running;

// The current directory when the main window opened, with a trailing "/".
extern std::string strStartDir;

// The loaded phones.
extern PhoneTable phoneTable;

// Set by each load (pass 1): the configuration file's name without folder, the update log
// file's name ("Log%y-%m-%d-%H-%M-%S.txt", or with "-2", ... when another load of the same
// second has that name) and its full path (strStartDir + name).
extern std::string strConfigFileName;
extern std::string strLogFileName;
extern std::string strLogFilePath;

// The encoding the loaded configuration file came in, set by each load (pass 1) once the file
// is read; CP932 before any load. The results tables, templates and the update log follow it
// (see file_encoding.h), so no run reads it back from the file.
extern TextEncoding configFileEncoding;

// For each phone-table row, the configuration-file line it came from; filled by pass 1,
// read by pass 2, which frees it at its end.
extern std::vector<std::int32_t> lineNumbers;

// Entry 0: the count n; entries 1..n: phone-table rows in ascending order. Each load makes
// room for rows + 1 entries.
extern std::vector<int> workList;

void ResetConfigState();

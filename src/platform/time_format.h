// Local-time stamps as the reports and file names use them.
#pragma once
#include <ctime>
#include <string>

inline constexpr const char* kReportTimeFormat = "%y.%m.%d %H:%M:%S";  // in report texts
inline constexpr const char* kFileTimeFormat = "%y-%m-%d-%H-%M-%S";    // in file names

// strftime of the given moment (default: now) in local time.
std::string FormatLocalTime(const char* format, std::time_t when = std::time(nullptr));

// The 74 time zones a phone knows, numbered 1 to 74 as the configuration file writes them.
#pragma once
#include <string_view>

inline constexpr int kTimeZoneCount = 74;

// The name of zone 1..74; nullptr for any other number.
const char* TimeZoneName(int number);
// The number 1..74 of the zone with exactly this name (case-sensitive); 0 when none has it.
int TimeZoneNumber(std::string_view name);

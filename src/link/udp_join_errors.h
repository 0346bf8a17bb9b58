// The texts written after "Could not join multicast session\n", by socket error code, and the
// code that each error of this system's multicast join stands for.
#pragma once
#include <string_view>

// The text for a join error code; empty for a code without one (no second text is written).
std::string_view JoinErrorText(int wsaCode);
// The join error code for an errno of IP_ADD_MEMBERSHIP; 0 when none stands for it.
int JoinErrorCode(int err);

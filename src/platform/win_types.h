// The few Windows-style scalar types that message-passing code keeps in its signatures.
#pragma once
#include <cstdint>

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

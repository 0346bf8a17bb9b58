// The help text resource: code page 932 bytes, converted for the edit control when shown.
#pragma once
#include <cstddef>

extern const unsigned char kHelpText[];
extern const std::size_t kHelpTextSize;

// The help text resources: the Japanese guide in code page 932 bytes and the English one with
// the same outline in UTF-8, both with CR LF line ends; converted for the edit control when
// shown.
#pragma once
#include <cstddef>

extern const unsigned char kHelpText[];
extern const std::size_t kHelpTextSize;
extern const unsigned char kHelpTextEn[];
extern const std::size_t kHelpTextEnSize;

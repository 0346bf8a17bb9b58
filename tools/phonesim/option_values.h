// The values phonesim's options and fault modes take: decimal numbers in a range and comma
// lists.
#pragma once
#include <string>
#include <vector>

namespace phonesim {

// A plain decimal number (no sign, nothing after it) from low to high.
bool ParseNumber(const std::string& text, long long low, long long high, long long& value);
// "a,,b" gives "a", "", "b".
std::vector<std::string> SplitList(const std::string& text);

}  // namespace phonesim

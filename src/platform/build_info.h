// The "/?" switch: the only command-line argument Telvira knows shows the build's date and time.
#pragma once
#include <string>
#include <vector>

// The arguments after the program name, joined by blanks as one command line and cut at its
// first tab; true when that first piece is exactly "/?".
bool IsBuildInfoSwitch(const std::vector<std::string>& arguments);

// "Released info:\n----------------------\nDate:<date>\nTime:<time>".
std::string BuildInfoText(const std::string& date, const std::string& time);
// The text for this build (compiler's __DATE__ and __TIME__, e.g. "Apr 27 2006", "13:22:05").
std::string ThisBuildInfoText();

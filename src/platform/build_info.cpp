/*
 * Matches the "/?" switch against the whole joined command line and composes the build text.
 */
#include "platform/build_info.h"

bool IsBuildInfoSwitch(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i) line += ' ';
    line += arguments[i];
  }
  // Without a tab the whole line is compared, so "/?" followed by "x" fails.
  return line.substr(0, line.find('\t')) == "/?";
}

std::string BuildInfoText(const std::string& date, const std::string& time) {
  return "Released info:\n----------------------\nDate:" + date + "\nTime:" + time;
}

std::string ThisBuildInfoText() { return BuildInfoText(__DATE__, __TIME__); }

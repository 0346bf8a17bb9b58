// The header of both file kinds the tool reads, the configuration file ("1,2,...,29" number
// line, heading line) and the address file ("VoIP_FDB" mark line, "Phone#" line): the header
// ends with a line holding the heading while exactly one mark line has been seen (it may be
// that line itself), or with the second mark line.
#pragma once
#include <string_view>

class HeaderScan {
 public:
  HeaderScan(std::string_view markText, std::string_view headingText)
      : mark_(markText), heading_(headingText) {}

  // Takes the next line; true when the header ends with it.
  bool Feed(std::string_view line) {
    if (line.find(mark_) != std::string_view::npos) ++marks_;
    return (marks_ == 1 && line.find(heading_) != std::string_view::npos) || marks_ == 2;
  }

 private:
  std::string_view mark_;
  std::string_view heading_;
  int marks_ = 0;
};

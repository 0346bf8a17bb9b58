// The header of both file kinds the tool reads, the configuration file ("1,2,...,29" number
// line, heading line) and the address file ("VoIP_FDB" mark line, "Phone#" line): the header
// ends with a line holding the heading while exactly one mark line has been seen (it may be
// that line itself), or with the second mark line.
#pragma once
#include <string_view>

class HeaderScan {
 public:
  HeaderScan(std::string_view markText, std::string_view headingText)
      : m_mark(markText), m_heading(headingText) {}

  // Takes the next line; true when the header ends with it.
  bool Feed(std::string_view line) {
    if (line.find(m_mark) != std::string_view::npos) ++m_marks;
    return (m_marks == 1 && line.find(m_heading) != std::string_view::npos) || m_marks == 2;
  }

 private:
  std::string_view m_mark;
  std::string_view m_heading;
  int m_marks = 0;
};

#include "ui/display_text.h"

#include <wx/strconv.h>

wxString DisplayText(const std::string& bytes) {
  if (bytes.empty()) return wxString();
  wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
  if (!text.empty()) return text;
  return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

std::string PathBytes(const wxString& path) {
  const wxCharBuffer buffer = path.fn_str();
  if (buffer.data() != nullptr && (buffer.length() > 0 || path.empty()))
    return std::string(buffer.data(), buffer.length());
  const wxScopedCharBuffer utf8 = path.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

wxString PathText(const std::string& bytes) {
  wxString text(bytes.c_str(), *wxConvFileName);
  if (text.empty() && !bytes.empty()) return DisplayText(bytes);
  return text;
}

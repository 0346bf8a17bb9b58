/*
 * Converts between the core's byte strings and wxString. The two path functions try the file
 * system's conversion first and fall back to another encoding when it yields nothing.
 */
#include "ui/display_text.h"

#include <wx/strconv.h>

#include "platform/text_encoding.h"

wxString DisplayText(const std::string& bytes) { return wxString::FromUTF8(Cp932ToUtf8(bytes)); }

wxString MessageText(const std::string& bytes) { return wxString::FromUTF8(MessageToUtf8(bytes)); }

std::string PathBytes(const wxString& path) {
  const wxCharBuffer buffer = path.fn_str();
  // Nothing converted from a non-empty path means failure; an empty path returns here as empty.
  if (buffer.data() != nullptr && (buffer.length() > 0 || path.empty()))
    return std::string(buffer.data(), buffer.length());
  const wxScopedCharBuffer utf8 = path.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

wxString PathText(const std::string& bytes) {
  wxString text(bytes.c_str(), *wxConvFileName);
  if (text.empty() && !bytes.empty()) return MessageText(bytes);
  return text;
}

// Texts of the core are the bytes of the files they came from; the windows show them as UTF-8,
// falling back to Latin-1 for a text that is not UTF-8. Nothing changes the stored bytes.
#pragma once
#include <wx/string.h>

#include <string>

wxString DisplayText(const std::string& bytes);
// A path chosen in a file dialog, as the bytes the file system uses.
std::string PathBytes(const wxString& path);
// A path of the core for a file dialog.
wxString PathText(const std::string& bytes);

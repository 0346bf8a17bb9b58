// Texts of the core as the windows show them. Table cells are the phones' CP932 bytes and are
// shown as their characters; messages are shown as UTF-8 where they are UTF-8 (file names on
// this system are) and as CP932 otherwise. Nothing changes the stored bytes.
#pragma once
#include <wx/string.h>

#include <string>

// A cell of the phone table (CP932).
wxString DisplayText(const std::string& bytes);
// A message of the core.
wxString MessageText(const std::string& bytes);
// A path chosen in a file dialog, as the bytes the file system uses.
std::string PathBytes(const wxString& path);
// A path of the core for a file dialog.
wxString PathText(const std::string& bytes);

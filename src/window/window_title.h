// The main window's title: the loaded file's name first, then the program's own title, as
// desktop programs name the document they show.
#pragma once
#include <string>

inline constexpr const char* kMainWindowTitle = "Telvira Version2.2";

// "fleet.csv - Telvira Version2.2"; the program's title alone while no file is loaded.
std::string MainWindowTitle(const std::string& configFileName);

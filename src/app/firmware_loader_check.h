// Where the firmware loader is started from, and whether it is there: the file Loadmule beside
// the running executable (a build tree, or a program copied with its loader), else in the
// installed helper folder, fixed at build time relative to the executable's folder. Never the
// current folder. UI thread.
#pragma once
#include <filesystem>

class UiHost;

inline constexpr const char* kLoaderFileName = "Loadmule";

// The folder of the running executable; empty when /proc/self/exe cannot be read.
std::filesystem::path ExecutableFolder();

// The installed helper folder (lib/telvira of the install) as seen from an executable in
// exeFolder; empty when exeFolder is empty.
std::filesystem::path InstalledHelperFolder(const std::filesystem::path& exeFolder);

// The folder to start Loadmule from: exeFolder when it holds the loader, else the installed
// helper folder when that holds it, else exeFolder (the check then names the missing program).
std::filesystem::path LoaderFolder(const std::filesystem::path& exeFolder = ExecutableFolder());

// Tries to open folder/Loadmule for reading and closes it at once. When that fails, tells the
// user "Can't find program:Loadmule \nPls check if you have correct version tool!" and returns
// false.
bool CheckFirmwareLoader(UiHost& host, const std::filesystem::path& folder = LoaderFolder());

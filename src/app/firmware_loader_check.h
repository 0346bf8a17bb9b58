// Whether the firmware loader can be started: the file Loadmule in the folder of the running
// Telvira executable (never the current folder). UI thread.
#pragma once
#include <filesystem>

class UiHost;

inline constexpr const char* kLoaderFileName = "Loadmule";

// The folder of the running executable; empty when /proc/self/exe cannot be read.
std::filesystem::path ExecutableFolder();

// Tries to open folder/Loadmule for reading and closes it at once. When that fails, tells the
// user "Can't find program:Loadmule \nPls check if you have correct version tool!" and returns
// false.
bool CheckFirmwareLoader(UiHost& host, const std::filesystem::path& folder = ExecutableFolder());

// The questions the main window asks before a run that writes to phones starts: which phones a
// restore will write, and which phones a firmware run sends which image to. Each is a Yes/No
// question; No starts nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ConfirmPhone {
  std::string mac;
  std::string address;
};

// At most this many phones are named; the rest are counted.
inline constexpr int kConfirmPhonesNamed = 10;

// "Restore from Backup writes the stored settings to 3 phones:\n..." with the advice to compare
// first.
std::string RestoreConfirmText(const std::vector<ConfirmPhone>& phones, const std::string& folder);
// "Update FirmWare sends firmware.bin (1.5 MB, 1572864 bytes) to 12 phones:\n...".
// skipped: the rows of the work list whose "Update firmware" item says no.
std::string FirmwareConfirmText(const std::vector<ConfirmPhone>& phones, int skipped,
                                const std::string& imageName, std::uintmax_t imageBytes);
// "1.5 MB", "512 KB", "100 bytes".
std::string SizeText(std::uintmax_t bytes);

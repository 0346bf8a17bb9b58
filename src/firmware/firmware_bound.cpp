/*
 * Turns an image size into a loader's time limit and a limit into its text, both rounded up to
 * whole seconds.
 */
#include "firmware/firmware_bound.h"

#include <algorithm>
#include <climits>

#include "loader/firmware_transfer.h"

int FirmwarePhoneBoundMs(std::uintmax_t imageBytes) {
  const std::uintmax_t bytes = std::min<std::uintmax_t>(imageBytes, kMaxFirmwareImageSize);
  const std::uintmax_t blocks =
      PaddedImageSize(static_cast<std::size_t>(bytes)) / kFirmwareBlockSize;
  // 1 MiB is 8192 blocks: 30000 + 163840 = 193840 ms, which becomes 194 s.
  const std::uintmax_t ms = kFirmwareBoundBaseMs + blocks * kFirmwareBoundPerBlockMs;
  const std::uintmax_t seconds = (ms + 999) / 1000;
  // The cap, 2147483000, is itself a whole number of seconds and fits an int.
  return static_cast<int>(std::min<std::uintmax_t>(seconds * 1000, INT_MAX / 1000 * 1000));
}

std::string FirmwareBoundText(int boundMs) {
  return std::to_string((static_cast<long long>(boundMs) + 999) / 1000) + " s";
}

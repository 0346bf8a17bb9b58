// FirmwareState: what the Update Firmware Option dialog chose: the most loaders at once and the
// image; and how long one phone's loader may run (telvira-cli firmware --phone-timeout). The
// session keeps the last choice; a firmware run takes a copy when it starts.
#pragma once
#include <string>

inline constexpr int kLoaderMaxDefault = 5;
inline constexpr int kLoaderMaxLimit = 20;  // also the number of window slots

struct FirmwareState {
  int nLoaderMax = kLoaderMaxDefault;
  std::string strFirmwarePath;
  int phoneTimeoutMs = 0;  // the bound of one phone's loader; 0: by the image's size
};

// The process-wide state of a firmware run, as the option dialog handed it over: the most
// loaders at once and the image. Set on the UI thread before a run starts; read-only while
// it runs.
#pragma once
#include <string>

inline constexpr int kLoaderMaxDefault = 5;
inline constexpr int kLoaderMaxLimit = 20;  // also the number of window slots

extern int nLoaderMax;
extern std::string strFirmwarePath;

void ResetFirmwareState();

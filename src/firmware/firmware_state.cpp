/*
 * Keeps the loader limit and image path, with their reset.
 */
#include "firmware/firmware_state.h"

int nLoaderMax = kLoaderMaxDefault;
std::string strFirmwarePath;

void ResetFirmwareState() {
  nLoaderMax = kLoaderMaxDefault;
  strFirmwarePath.clear();
}

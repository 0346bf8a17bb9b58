/*
 * Builds the title from its argument alone, keeping no state.
 */
#include "window/window_title.h"

std::string MainWindowTitle(const std::string& configFileName) {
  if (configFileName.empty()) return kMainWindowTitle;
  return configFileName + " - " + kMainWindowTitle;
}

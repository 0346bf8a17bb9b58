// The update log file of the load in progress and the banners of its reports.
#include "config/update_log_file.h"

namespace {
constexpr const char* kLineNumberNote = "[NOTE: Here line number means the Excel's row!]\n\n";
}

TextFileWriter& UpdateLogFile() {
  static TextFileWriter file;
  return file;
}

std::string ErrorReportBanner(const std::string& configFileName) {
  return "============ Phone config file(" + configFileName + ") error report =======\n" +
         kLineNumberNote;
}

std::string ReadErrorReportBanner(const std::string& configFileName) {
  return "================ Read csv file(" + configFileName + ") error report ===========\n" +
         kLineNumberNote;
}

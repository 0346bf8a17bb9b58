// The banners of the update log's reports.
#include "config/update_log_file.h"

namespace {
// Both banners put the file name into a title line unchanged and add this shared note, whose
// second line end leaves the empty line before the entries.
constexpr const char* kLineNumberNote = "[NOTE: Here line number means the Excel's row!]\n\n";
}

std::string ErrorReportBanner(const std::string& configFileName) {
  return "============ Phone config file(" + configFileName + ") error report =======\n" +
         kLineNumberNote;
}

std::string ReadErrorReportBanner(const std::string& configFileName) {
  return "================ Read csv file(" + configFileName + ") error report ===========\n" +
         kLineNumberNote;
}

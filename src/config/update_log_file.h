// The update log file of a load: pass 1 creates it and writes its reports, then pass 2 writes
// its own and closes it; the load holds the file, and only one pass writes it at a time. The
// runs later reopen it by its path (ConfigState::strLogFilePath) to append.
#pragma once
#include <string>

// The two lines that open an error report: the banner naming the configuration file, then
// the note on line numbers and an empty line.
std::string ErrorReportBanner(const std::string& configFileName);
// The banner of the header error report, whose wording differs.
std::string ReadErrorReportBanner(const std::string& configFileName);

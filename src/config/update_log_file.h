// The update log file of the load in progress. Pass 1 creates it and writes its reports,
// then pass 2 writes its own and closes it; only one of them holds it at a time, so it needs
// no lock. The runs later reopen the file by its path (strLogFilePath) to append.
#pragma once
#include <string>

#include "platform/text_file.h"

TextFileWriter& UpdateLogFile();

// The two lines that open an error report: the banner naming the configuration file, then
// the note on line numbers and an empty line.
std::string ErrorReportBanner(const std::string& configFileName);
// The banner of the header error report, whose wording differs.
std::string ReadErrorReportBanner(const std::string& configFileName);

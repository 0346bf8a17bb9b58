/*
 * Keeps the state of a configuration load in namespace-scope variables, which ResetConfigState
 * empties or puts back to their defaults.
 */
#include "config/config_state.h"

#include "config/sheet_file.h"

std::atomic<bool> bPass2Running{false};
std::string strStartDir;
PhoneTable phoneTable;
std::string strConfigFileName;
std::string strLogFileName;
std::string strLogFilePath;
TextEncoding configFileEncoding = TextEncoding::kCp932;
std::vector<std::int32_t> lineNumbers;
std::vector<int> workList;

void ResetConfigState() {
  // Clearing the flag stops no thread, so pass 2 must have ended before the containers below are
  // emptied.
  bPass2Running = false;
  strStartDir.clear();
  phoneTable.Clear();
  strConfigFileName.clear();
  strLogFileName.clear();
  strLogFilePath.clear();
  configFileEncoding = TextEncoding::kCp932;
  fileEncodingChoice = EncodingChoice::kAuto;
  lineNumbers.clear();
  workList.clear();
}

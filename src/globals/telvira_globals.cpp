/*
 * Defines the shared process-wide state and its reset, which names each variable, so one added
 * here needs its line there.
 */
#include "globals/telvira_globals.h"

UiHost* pUiHost = nullptr;
std::atomic<bool> bBusy{false};
std::atomic<bool> bPass2Running{false};
std::string strStartDir;
PhoneTable phoneTable;
std::string strConfigFileName;
std::string strLogFileName;
std::string strLogFilePath;
std::vector<std::int32_t> lineNumbers;
std::vector<int> workList;
bool bUpdateConfig = false;
bool bUpdatePhoneBook = false;
bool bUpdateFdb = false;
std::array<std::uint8_t, kPhoneBookBufferSize> byPhoneBookBuffer{};
std::array<std::uint8_t, kFdbBufferSize> byFdbBuffer{};
int nPhoneBookCount = 0;

void ResetTelviraGlobals() {
  // Only the pointer is dropped; the host itself is not deleted.
  pUiHost = nullptr;
  bBusy = false;
  bPass2Running = false;
  strStartDir.clear();
  phoneTable.Clear();
  strConfigFileName.clear();
  strLogFileName.clear();
  strLogFilePath.clear();
  lineNumbers.clear();
  // This removes entry 0, the count, as well: it must not be read until room is made again.
  workList.clear();
  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = false;
  byPhoneBookBuffer.fill(0);
  byFdbBuffer.fill(0);
  nPhoneBookCount = 0;
}

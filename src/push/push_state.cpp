#include "push/push_state.h"

bool bUpdateConfig = false;
bool bUpdatePhoneBook = false;
bool bUpdateFdb = false;
std::array<std::uint8_t, kPhoneBookBufferSize> byPhoneBookBuffer{};
std::array<std::uint8_t, kFdbBufferSize> byFdbBuffer{};
int nPhoneBookCount = 0;

void ResetPushState() {
  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = false;
  byPhoneBookBuffer.fill(0);
  byFdbBuffer.fill(0);
  nPhoneBookCount = 0;
}

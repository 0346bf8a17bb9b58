/*
 * Holds the part flags and address-file buffers a setting run works from, with one call that
 * returns them all to empty.
 */
#include "push/push_state.h"

bool bUpdateConfig = false;
bool bUpdatePhoneBook = false;
bool bUpdateFdb = false;
bool bSkipUnchanged = false;
std::array<std::uint8_t, kPhoneBookBufferSize> byPhoneBookBuffer{};
std::array<std::uint8_t, kFdbBufferSize> byFdbBuffer{};
int nPhoneBookCount = 0;

void ResetPushState() {
  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = bSkipUnchanged = false;
  byPhoneBookBuffer.fill(0);
  byFdbBuffer.fill(0);
  nPhoneBookCount = 0;
}

// PushState: what a setting run writes: the parts the Update Setting Option dialog ticked and
// the two buffers an address file fills. The session keeps the dialog's last choice; a run
// takes a copy of it when it starts, so nothing changes it while the run's workers read it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "push/block_diff.h"

inline constexpr std::size_t kPhoneBookBufferSize = 640;  // 20 entries of 32 bytes
inline constexpr std::size_t kFdbBufferSize = 3200;       // 100 entries of 32 bytes

struct PushState {
  // What a setting run writes: the phone's settings, the internal phone book, the FDB.
  bool bUpdateConfig = false;
  bool bUpdatePhoneBook = false;
  bool bUpdateFdb = false;
  // "Skip phones already in line": a phone whose patched block equals the block read is not
  // written.
  bool bSkipUnchanged = false;

  std::array<std::uint8_t, kPhoneBookBufferSize> byPhoneBookBuffer{};
  std::array<std::uint8_t, kFdbBufferSize> byFdbBuffer{};
  int nPhoneBookCount = 0;

  // The three update-part flags.
  UpdateParts Parts() const { return {bUpdateConfig, bUpdatePhoneBook, bUpdateFdb}; }
  bool AnyPart() const { return bUpdateConfig || bUpdatePhoneBook || bUpdateFdb; }
};

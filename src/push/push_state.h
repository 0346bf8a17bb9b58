// The process-wide state of a setting run's parts: what it writes and the two buffers an
// address file fills. All clear until a setting run is prepared.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// What a setting run writes: the phone's settings, the internal phone book, the FDB.
extern bool bUpdateConfig;
extern bool bUpdatePhoneBook;
extern bool bUpdateFdb;
// "Skip phones already in line": a phone whose patched block equals the block read is not
// written.
extern bool bSkipUnchanged;

inline constexpr std::size_t kPhoneBookBufferSize = 640;  // 20 entries of 32 bytes
inline constexpr std::size_t kFdbBufferSize = 3200;       // 100 entries of 32 bytes
extern std::array<std::uint8_t, kPhoneBookBufferSize> byPhoneBookBuffer;
extern std::array<std::uint8_t, kFdbBufferSize> byFdbBuffer;
extern int nPhoneBookCount;

void ResetPushState();

// The configuration block a simulated phone starts with: plausible settings in the fields the
// tool writes, repeatable random bytes (seeded from the phone's address) everywhere else.
#pragma once

#include <array>
#include <cstdint>

#include "session_record.h"

namespace phonesim {

using Block = std::array<std::uint8_t, kBlockSize>;

Block MakeSeedBlock(std::uint32_t address);

}  // namespace phonesim

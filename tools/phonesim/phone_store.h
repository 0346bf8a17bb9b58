// One simulated phone's state folder: its configuration block and its session log.
// All calls come from phonesim's event-loop thread.
#pragma once

#include <cstdint>
#include <string>

#include "block_seed.h"
#include "session_record.h"

namespace phonesim {

class PhoneStore {
 public:
  PhoneStore(std::string stateDir, std::uint32_t address);

  // Creates the phone's folder; false (with errno) when it cannot be made.
  bool Prepare();

  // The stored block; a missing or damaged block.bin is replaced by the seed block first.
  bool LoadBlock(Block& block);

  // Replaces block.bin as a whole (temp file + rename), so a reader never sees half a block.
  bool StoreBlock(const Block& block);

  bool AppendSession(const SessionRecord& record);

  const std::string& AddressText() const { return addressText_; }

 private:
  std::string stateDir_;
  std::string addressText_;
  std::uint32_t address_;
};

// Writes `size` bytes to `path` through a temp file in the same folder and a rename.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace phonesim

// What a push would change on a phone: the block as read compared with the block as the push
// would write it, field by field, decoded into the configuration file's words ("SIP server IP
// address: 192.168.1.20 -> 192.168.1.21", "phone book: 3 entries -> 5 entries"). The digest
// password is never shown, only that it would change. Pure functions; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The parts of an update, as the run's three flags choose them.
struct UpdateParts {
  bool config = false;
  bool phoneBook = false;
  bool fdb = false;
};

struct BlockDiff {
  // One line per changed setting, then "phone book: ..." and "FDB: ..." for the chosen regions
  // (changed or not). Texts are the block's bytes (CP932), control characters shown as "?".
  std::vector<std::string> lines;
  int changedSettings = 0;  // the lines above that name a change
  bool Same() const { return changedSettings == 0; }
};

// before and after are 8192-byte blocks: as read from the phone and as the push would write it.
BlockDiff CompareBlocks(const std::uint8_t* before, const std::uint8_t* after,
                        const UpdateParts& parts);

// The text the phone's "Update result" cell gets after a compare: "Same as file" or
// "Differs: N settings".
std::string CompareStatusText(const BlockDiff& diff);

// The phone's MAC address as the block holds it in bytes 0-5: "00:1A:6C:01:01:65".
std::string BlockMacText(const std::uint8_t* block);

// A phone's phone book and FDB as an address file: the text that, loaded by the Update Setting
// Option dialog and pushed with the phone-book and FDB parts, puts back exactly the regions the
// phone holds. Every FDB entry goes into the first column pair of its own line, so a load keeps
// the phone's order; the phone book's entries go into the name and number columns of the same
// lines. Pure; any thread.
#pragma once
#include <cstdint>
#include <string>

struct BlockAddressFile {
  std::string text;  // the whole file, "\n" line ends, CP932 as the phone holds its texts
  // Empty when a load of text gives back the phone's regions byte for byte; otherwise why not
  // (the text then holds what could be written).
  std::string problem;
};

// block: the phone's 8192 bytes as read.
BlockAddressFile AddressFileOfBlock(const std::uint8_t* block);

// True when the two blocks hold the same phone book (count and entries) and the same FDB.
bool SameAddressRegions(const std::uint8_t* a, const std::uint8_t* b);

// The address file of a block, and the load that proves it.
#include "push/block_address_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "push/address_file_reader.h"
#include "push/config_block.h"

namespace {

constexpr const char* kHeader =
    "VoIP_FDB,,,,,,,,,,,ADDRESS,\n"
    "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
    "Name,Phone#\n";

const std::uint8_t* Entry(const std::uint8_t* block, const BlockField& region, std::size_t k) {
  return block + region.offset + k * block::kEntrySize;
}

// One 16-byte text of an entry, up to its first zero.
std::string EntryText(const std::uint8_t* entry, std::size_t at) {
  const char* text = reinterpret_cast<const char*>(entry + at);
  return std::string(text, strnlen(text, block::kEntryTextSize));
}

bool IsEmpty(const std::uint8_t* entry) {
  return std::all_of(entry, entry + block::kEntrySize, [](std::uint8_t b) { return b == 0; });
}

// Entries up to the last one that is not all zero.
std::size_t UsedEntries(const std::uint8_t* block, const BlockField& region, std::size_t count) {
  std::size_t used = count;
  while (used > 0 && IsEmpty(Entry(block, region, used - 1))) --used;
  return used;
}

// What a load of text puts into the regions, read as the dialog reads an address file after
// its two header lines; false when a line has an error.
bool LoadedRegions(const std::string& text, std::vector<std::uint8_t>& fdb,
                   std::vector<std::uint8_t>& phoneBook, std::size_t& phoneBookCount) {
  AddressList fdbList, phoneBookList;
  std::string_view rest = text;
  rest.remove_prefix(std::string_view(kHeader).size());
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // The reader would skip a line like these as a header, and with it the line's entries.
    if (line.find("VoIP_FDB") != std::string_view::npos ||
        line.find("Phone#") != std::string_view::npos)
      return false;
    std::string error;
    if (CAddressFileReader::ParseAddressLine(line, fdbList, phoneBookList, error)) return false;
  }
  fdb.assign(block::kFdbTable.width, 0);
  phoneBook.assign(block::kPhonebookTable.width, 0);
  LayOutAddressEntries(fdbList, phoneBookList, fdb.data(), fdb.size(), phoneBook.data(),
                       phoneBook.size());
  phoneBookCount = phoneBookList.size();
  return fdbList.size() <= block::kFdbEntries && phoneBookList.size() <= block::kPhonebookEntries;
}

// The first entry (from 1) where the region and what a load gives differ; 0 when none does.
std::size_t FirstDifferentEntry(const std::uint8_t* block, const BlockField& region,
                                const std::vector<std::uint8_t>& loaded) {
  for (std::size_t k = 0; k * block::kEntrySize < region.width; ++k)
    if (std::memcmp(Entry(block, region, k), loaded.data() + k * block::kEntrySize,
                    block::kEntrySize) != 0)
      return k + 1;
  return 0;
}

}  // namespace

BlockAddressFile AddressFileOfBlock(const std::uint8_t* block) {
  const std::size_t fdbEntries = UsedEntries(block, block::kFdbTable, block::kFdbEntries);
  const std::size_t bookEntries =
      UsedEntries(block, block::kPhonebookTable, block::kPhonebookEntries);
  BlockAddressFile file;
  file.text = kHeader;
  for (std::size_t k = 0; k < std::max(fdbEntries, bookEntries); ++k) {
    std::string line;
    if (k < fdbEntries) {
      // An FDB entry holds the address first, the number after it; the file the other way.
      const std::uint8_t* entry = Entry(block, block::kFdbTable, k);
      line = EntryText(entry, block::kEntryTextSize) + "," + EntryText(entry, 0);
    } else {
      line = ",";
    }
    line += ",,,,,,,,,,";
    if (k < bookEntries) {
      // A phone-book entry holds the number first, the name after it; the file the other way.
      const std::uint8_t* entry = Entry(block, block::kPhonebookTable, k);
      line += EntryText(entry, block::kEntryTextSize) + "," + EntryText(entry, 0);
    } else {
      line += ",";
    }
    file.text += line + "\n";
  }

  std::vector<std::uint8_t> fdb, phoneBook;
  std::size_t count = 0;
  if (!LoadedRegions(file.text, fdb, phoneBook, count)) {
    file.problem = "the phone book or FDB holds an entry an address file cannot hold";
  } else if (const std::size_t k = FirstDifferentEntry(block, block::kFdbTable, fdb); k > 0) {
    file.problem = "FDB entry " + std::to_string(k) + " cannot be written in an address file";
  } else if (const std::size_t b = FirstDifferentEntry(block, block::kPhonebookTable, phoneBook);
             b > 0) {
    file.problem =
        "phone book entry " + std::to_string(b) + " cannot be written in an address file";
  } else if (block[block::kPhonebookCount.offset] != count) {
    file.problem = "the phone book's count (" +
                   std::to_string(block[block::kPhonebookCount.offset]) +
                   ") is not its number of entries (" + std::to_string(count) + ")";
  }
  return file;
}

bool SameAddressRegions(const std::uint8_t* a, const std::uint8_t* b) {
  for (const BlockField& region :
       {block::kPhonebookCount, block::kPhonebookTable, block::kFdbTable})
    if (std::memcmp(a + region.offset, b + region.offset, region.width) != 0) return false;
  return true;
}

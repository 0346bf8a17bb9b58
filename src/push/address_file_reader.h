// CAddressFileReader: reads an address file (FDB pairs and internal phone-book entries under
// a "VoIP_FDB" header), checks every entry line and writes the error report of a bad file
// into the update log file. A UTF-8 file is read as CP932 (see file_encoding.h). Used on the
// UI thread while the Update Setting Option dialog is up.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file_text.h"
#include "config/sheet_file.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"

// The largest address file a load reads, as for the configuration file: a spreadsheet holds at
// most 1,048,576 rows, and a row of 512 bytes is longer than any address line (13 fields of
// at most 16 characters that count).
inline constexpr std::size_t kAddressFileLimit = std::size_t{512} << 20;

// One accepted pair of fields. Each text is the field cut to 16 bytes, the rest zero, so a
// text of 16 bytes or more has no terminator.
struct AddressEntry {
  // FDB: the phone number; phone book: the name.
  std::array<char, 16> first{};
  // FDB: the IPv4 address as dotted text; phone book: the phone number.
  std::array<char, 16> second{};
  // FDB: the column pair 0..4 it came from; phone book: 0.
  std::int32_t group = 0;
};
using AddressList = std::vector<AddressEntry>;

// Writes the entries of one load into the two buffers the way a push sends them, both cleared
// first: the FDB grouped by the column pair its entries came from (file order within each
// group), the phone book in file order; each entry's second text first. Entries past a buffer's
// end are not written.
void LayOutAddressEntries(const AddressList& fdbList, const AddressList& phoneBookList,
                          std::uint8_t* fdbBuffer, std::size_t fdbSize,
                          std::uint8_t* phoneBookBuffer, std::size_t phoneBookSize);

class UiHost;

class CAddressFileReader {
 public:
  explicit CAddressFileReader(UiHost& ui) : ui_(ui) {}

  // The address file's name without folder and the update log file's name (for messages).
  void SetFileNames(const std::string& addressFileName, const std::string& logFileName);
  // Reads the whole file (a CSV file in the encoding chosen for the loads, or a workbook's
  // first sheet). kTooLarge for more than limit bytes: a regular file is refused before any is
  // read, a pipe or device that never ends is read no further than the limit. Problem() tells
  // why for kNotReadable and kAmbiguous.
  SheetOpen OpenAddressFile(const std::string& fullPath, EncodingChoice choice,
                            std::size_t limit = kAddressFileLimit);
  const std::string& Problem() const { return problem_; }
  // Reads every entry line into the two lists (emptied first). On a fault it has written its
  // report into log and shown its message, and returns false; the lists are then not to be used.
  bool ReadAddressFile(AddressList& fdbList, AddressList& phoneBookList, TextFileWriter& log);
  // Checks one entry line and appends its entries. Returns true when the line has an error,
  // with the error text in error; the entries of that line may then be partly appended.
  static bool ParseAddressLine(std::string_view line, AddressList& fdbList,
                               AddressList& phoneBookList, std::string& error);
  // The same for a row's cells (a quoted CSV cell without its quotes); cells past the 13th are
  // never looked at.
  static bool ParseAddressCells(const std::vector<std::string>& cells, AddressList& fdbList,
                                AddressList& phoneBookList, std::string& error);
  void CloseAddressFile();

 private:
  void WriteHeading(TextFileWriter& log) const;

  UiHost& ui_;
  std::string addressFileName_;
  std::string logFileName_;
  SheetSource source_;  // the whole file as read
  std::string problem_;
};

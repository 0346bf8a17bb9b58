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

#include "platform/text_encoding.h"
#include "platform/text_file.h"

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

class UiHost;

class CAddressFileReader {
 public:
  explicit CAddressFileReader(UiHost& ui) : m_ui(ui) {}

  // The address file's name without folder and the update log file's name (for messages).
  void SetFileNames(const std::string& addressFileName, const std::string& logFileName);
  bool OpenAddressFile(const std::string& fullPath);
  // Reads every entry line into the two lists (emptied first). On a fault it has written its
  // report into log and shown its message, and returns false; the lists are then not to be used.
  bool ReadAddressFile(AddressList& fdbList, AddressList& phoneBookList, TextFileWriter& log);
  // Checks one entry line and appends its entries. Returns true when the line has an error,
  // with the error text in error; the entries of that line may then be partly appended.
  static bool ParseAddressLine(std::string_view line, AddressList& fdbList,
                               AddressList& phoneBookList, std::string& error);
  void CloseAddressFile();

 private:
  void WriteHeading(TextFileWriter& log) const;
  // The encoding of the whole file (see DetectTextEncoding); rewinds it.
  TextEncoding ScanEncoding();
  // The next line as CP932; lineNumber counts the lines read before it.
  TextFileReader::Result ReadLine(std::string& line, int lineNumber);

  UiHost& m_ui;
  std::string m_strAddressFileName;
  std::string m_strLogFileName;
  TextFileReader m_file;
  TextEncoding m_encoding = TextEncoding::kCp932;
};

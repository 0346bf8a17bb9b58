// CAddressFileReader: the header search, the entry-line checks and the error report.
#include "push/address_file_reader.h"

#include <algorithm>
#include <cstring>

#include "config/config_state.h"
#include "config/file_encoding.h"
#include "config/header_scan.h"
#include "config/validators.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/config_block.h"
#include "sheets/csv.h"

namespace {

// Both marks serve twice: HeaderScan looks for them to find the header, and ReadAddressFile later
// skips any row that contains either one. A name holding "Phone#" therefore drops its whole row
// without an error, although "#" is a permitted name byte.
constexpr std::string_view kFdbMark = "VoIP_FDB";
constexpr std::string_view kPhoneMark = "Phone#";
constexpr const char* kNote = "[NOTE: Here line number means the Excel's row!]\n\n";

// By index: 0 to 9 are the five number and address pairs, 10 is not read, 11 is the name and 12
// its number. Thirteen fields are parted by 12 commas.
constexpr std::size_t kMaxFields = 13;
constexpr std::size_t kMaxCommas = kMaxFields - 1;

// The fields that hold phone numbers (by index): the five FDB pairs' and the phone book's.
constexpr int kNumberFields[] = {0, 2, 4, 6, 8, 12};

// Labels a column for messages, counting from 1: index 0 gives "Phone#(field1)". Index 10 has no
// name of its own and gives "Field(field11)", as an index out of range would with its own number.
std::string FieldName(int index) {
  static const char* const kNames[kMaxFields] = {
      "Phone#",    "IPaddress", "Phone#",    "IPaddress", "Phone#", "IPaddress", "Phone#",
      "IPaddress", "Phone#",    "IPaddress", "",          "Name",   "Phone#"};
  const std::string name = index >= 0 && index < static_cast<int>(kMaxFields) ? kNames[index] : "";
  return (name.empty() ? std::string("Field") : name) + "(field" + std::to_string(index + 1) + ")";
}

bool Contains(std::string_view line, std::string_view mark) {
  return line.find(mark) != std::string_view::npos;
}

// True for an empty text as well, so ParseAddressCells rules out empty fields before it calls
// this.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits, ASCII letters, "@*.# " and the single-byte katakana 0xA6..0xDF.
bool IsNameByte(unsigned char c) {
  // Plain ranges keep the result independent of the locale. Lead bytes of double-byte CP932
  // characters, such as 0x83, lie outside all of them, so full-width text is refused.
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c == '@' || c == '*' || c == '.' || c == '#' || c == ' ') return true;
  return c >= 0xA6 && c <= 0xDF;
}

// The zero fill comes first so that no stale byte follows a short text: a 10-digit number leaves
// six zero bytes. Comparisons of whole entries depend on that padding.
void CopyCut(std::array<char, 16>& to, std::string_view text) {
  to.fill(0);
  std::memcpy(to.data(), text.data(), std::min(text.size(), to.size()));
}

AddressEntry MakeEntry(std::string_view first, std::string_view second, int group) {
  AddressEntry entry;
  CopyCut(entry.first, first);
  CopyCut(entry.second, second);
  entry.group = group;
  return entry;
}

// Writes the entry's two texts (second first) at entry k of the buffer, if it fits.
void PutEntry(std::uint8_t* buffer, std::size_t size, std::size_t k, const AddressEntry& entry) {
  // An entry that would fit only in part is dropped whole. The copies below also require
  // kEntryTextSize to be no more than the 16 bytes each text array holds.
  const std::size_t at = k * block::kEntrySize;
  if (at + block::kEntrySize > size) return;
  std::memcpy(buffer + at, entry.second.data(), block::kEntryTextSize);
  std::memcpy(buffer + at + block::kEntryTextSize, entry.first.data(), block::kEntryTextSize);
}

}  // namespace

// Makes one pass over the FDB list per column pair, which keeps file order inside a group without
// sorting. Entries of groups 0, 1, 0 land in slots 0, 2, 1. An entry whose group is outside 0 to 4
// would not be written.
void LayOutAddressEntries(const AddressList& fdbList, const AddressList& phoneBookList,
                          std::uint8_t* fdbBuffer, std::size_t fdbSize,
                          std::uint8_t* phoneBookBuffer, std::size_t phoneBookSize) {
  std::memset(fdbBuffer, 0, fdbSize);
  std::memset(phoneBookBuffer, 0, phoneBookSize);
  std::size_t k = 0;
  for (std::int32_t group = 0; group < 5; ++group) {
    for (const AddressEntry& entry : fdbList) {
      if (entry.group == group) PutEntry(fdbBuffer, fdbSize, k++, entry);
    }
  }
  for (std::size_t i = 0; i < phoneBookList.size(); ++i) {
    PutEntry(phoneBookBuffer, phoneBookSize, i, phoneBookList[i]);
  }
}

void CAddressFileReader::SetFileNames(const std::string& addressFileName,
                                      const std::string& logFileName) {
  addressFileName_ = addressFileName;
  logFileName_ = logFileName;
}

SheetOpen CAddressFileReader::OpenAddressFile(const std::string& fullPath, EncodingChoice choice,
                                              std::size_t limit) {
  // Cleared first so that Problem() cannot return the reason of an earlier open.
  problem_.clear();
  return OpenSheetFile(fullPath, choice, source_, problem_, limit);
}

// ReadAddressFile leaves the source loaded on every return path, so letting go of the file's
// contents is a separate call.
void CAddressFileReader::CloseAddressFile() { source_.Release(); }

// Runs at most once per read, either for a missing header or before the first bad row, so a file
// without faults gets no heading in the log.
void CAddressFileReader::WriteHeading(TextFileWriter& log) const {
  log.Write("============ Address csv file(" + addressFileName_ + ") error report =======\n");
  log.Write(kNote);
}

// Consumes the opened source in a single pass: the first loop takes rows up to the header, the
// second goes on from the row after it. OpenAddressFile must therefore have succeeded before.
bool CAddressFileReader::ReadAddressFile(AddressList& fdbList, AddressList& phoneBookList,
                                         TextFileWriter& log) {
  // This check precedes the clearing, so a log that is not open leaves both lists as they were.
  if (!log.IsOpen()) {
    ui_.ShowMessage("Error open Log file!", MessageStyle::kPlain);
    return false;
  }
  fdbList.clear();
  phoneBookList.clear();
  // The whole file decided its encoding when it was opened.
  if (!source_.IsWorkbook()) log.Write(ReadAsUtf8Note(addressFileName_, source_.Encoding()));

  SheetRecord record;
  bool headerFound = false;
  // Rows used up by this search are neither checked nor reported, whatever they hold.
  HeaderScan header(kFdbMark, kPhoneMark);
  while (!headerFound && source_.Next(record)) headerFound = header.Feed(record.Joined());
  const std::string formatError =
      "Read file(" + addressFileName_ + ") error!! Please check the file's format!";
  if (!headerFound) {
    WriteHeading(log);
    log.Write(formatError);
    ui_.ShowMessage(formatError, MessageStyle::kError);
    return false;
  }

  bool anyError = false;
  NumberCellNotes numberCells;
  while (source_.Next(record)) {
    const std::string line = record.Joined();
    // A blank row (commas, spaces) holds no entry, as an empty line does.
    if (record.IsBlank() || Contains(line, kFdbMark) || Contains(line, kPhoneMark)) continue;
    // A row reports one error at most. A problem found while reading the row comes first, then a
    // refused cell kind, and the cells are parsed only when neither is present.
    std::string error = record.problem;
    for (std::size_t i = 0; error.empty() && i < record.kinds.size() && i < kMaxFields; ++i)
      if (record.kinds[i] == CellKind::kDateTime || record.kinds[i] == CellKind::kError)
        error = RefusedCellMessage(record.kinds[i], FieldName(static_cast<int>(i)));
    if (error.empty()) {
      // The parser returns true for an error, so this branch is the accepted row. Number cells are
      // noted only here, which keeps rows already reported as faulty out of that notice.
      if (!ParseAddressCells(record.cells, fdbList, phoneBookList, error)) {
        for (int column : kNumberFields)
          if (record.Kind(static_cast<std::size_t>(column)) == CellKind::kNumber)
            numberCells.Note(column, record.line);
        continue;
      }
    }
    const int lineNumber = record.line;
    // The loop goes on after a bad row, so one load lists every faulty row. Entries of good rows
    // are still appended, which is why the lists count for nothing once false is returned.
    if (!anyError) {
      WriteHeading(log);
      log.Write(FormatLocalTime(kReportTimeFormat) + "\n");
      anyError = true;
    }
    log.Write("Line" + std::to_string(lineNumber) + ": " + error + "\n");
  }
  // Numbers in the phone number columns are only a notice: they do not make the load fail, and
  // with no other fault the result is still true.
  if (!numberCells.Empty()) {
    const std::string text = "File(" + addressFileName_ + ") holds numbers where text is taken:\n" +
                             numberCells.Text(FieldName);
    log.Write(text + "\n");
    ui_.ShowMessage(text, MessageStyle::kInformation);
  }
  if (!anyError) return true;
  log.Write("\n\n");
  ui_.ShowMessage("Address csv file(" + addressFileName_ +
                      ") error! \nPlease check in the log file(" + logFileName_ + ")!",
                  MessageStyle::kError);
  return false;
}

// Sees only the text of a line, so the row problems and cell kinds that ReadAddressFile refuses
// are not looked at here.
bool CAddressFileReader::ParseAddressLine(std::string_view line, AddressList& fdbList,
                                          AddressList& phoneBookList, std::string& error) {
  return ParseAddressCells(SplitAtCommas(line), fdbList, phoneBookList, error);
}

bool CAddressFileReader::ParseAddressCells(const std::vector<std::string>& cells,
                                           AddressList& fdbList, AddressList& phoneBookList,
                                           std::string& error) {
  // The cells as fields; everything from the 13th comma on is ignored.
  std::vector<std::string_view> fields(cells.begin(),
                                       cells.begin() + std::min(cells.size(), kMaxFields));
  // The test for an empty row keeps the unsigned subtraction from wrapping round to a huge count.
  const std::size_t commas = cells.empty() ? 0 : cells.size() - 1;
  if (commas == 0) {
    error = "ERROR:only have item1!!\n";
    return true;
  }
  // Fifteen cells have 14 commas, cut to 12 to match the 13 fields kept. With three cells c is 2
  // and only pair 0 is read; with four it is 3 and pairs 0 and 1 are.
  const std::size_t c = std::min(commas, kMaxCommas);
  // fields[i] is field i + 1; a pair is read only when both of its fields exist.
  for (std::size_t p = 0; p < 5 && 2 * p < c; ++p) {
    const std::string_view number = fields[2 * p];
    const std::string_view address = fields[2 * p + 1];
    // A half-filled pair is passed over without an error, and the pairs after it are still read.
    if (number.empty() || address.empty()) continue;
    if (!AllDigits(number)) {
      error = "FDB phonenumber format error! It must be sequence of [0-9]!";
      return true;
    }
    if (!CheckHostAddress(address)) {
      error = "FDB ipaddress format error! The format is IPv4!";
      return true;
    }
    // The pair's index becomes the group by which LayOutAddressEntries orders the FDB. The texts
    // are copied, so the entry does not depend on the cells afterwards.
    fdbList.push_back(MakeEntry(number, address, static_cast<int>(p)));
  }
  // The phone book columns count only in a row with all 13 fields; a name in a row of 12 is
  // ignored. As with the pairs, a name or number alone is no error.
  if (c == kMaxCommas) {
    const std::string_view name = fields[11];
    const std::string_view number = fields[12];
    if (name.empty() || number.empty()) return false;
    if (!std::all_of(name.begin(), name.end(),
                     [](char ch) { return IsNameByte(static_cast<unsigned char>(ch)); })) {
      error =
          "Internal phonebook name format error! Include invalid character "
          "except[0~9,A~Z,a~z,@,*,'.',' ',# and \"katakana\" fonts's ascii]!";
      return true;
    }
    if (!AllDigits(number)) {
      error = "Internal phonebook phonenumber format error! It must be sequence of [0-9]!";
      return true;
    }
    // The name goes first and the number second because PutEntry swaps them, giving the
    // number-first order of the buffer.
    phoneBookList.push_back(MakeEntry(name, number, 0));
  }
  return false;
}

/*
 * Builds each template as rows of cells first and turns them into a file last. WriteRows picks the
 * way by the path's name: CSV goes through RowsText and WriteTemplateFile, another format hands
 * the same rows to WriteFleetFile. The text functions use the same row builders, so a template's
 * text and its file cannot drift apart. The version report skips the cells and is put together
 * directly as text.
 */
#include "discovery/template_files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/new_file.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "sheets/csv.h"

namespace {

// Items 8 to 29 of every template row.
const std::vector<std::string>& FixedItems() {
  // Built once, on the first call, and shared afterwards; TemplateRow's begin() and end() come
  // from two calls and form a valid range because both refer to this one vector.
  static const std::vector<std::string> items = {
      "255.255.255.0", "192.168.1.0",  "192.168.1.1", "192.168.1.2", "enable",  "192.168.1.20",
      "null",          "Pass Through", "5060",        "5060",        "5000",    "0",
      "Tone1",         "G.711u",       "23",          "11",          "disable", "enable",
      "0.0.0.0",       "61",           "no",          "yes"};
  return items;
}

std::vector<std::string> TemplateRow(const std::string& mac, const std::string& ip,
                                     const std::string& number, int digestId,
                                     const std::string& password) {
  // Seven cells here and the 22 fixed ones make 29. A cell added or dropped here would move every
  // fixed item to a wrong column. A digestId of 1001 gives the sixth cell "1001.qelm4".
  std::vector<std::string> row = {
      "-", "-", mac, ip, number, std::to_string(digestId) + ".qelm4", password};
  row.insert(row.end(), FixedItems().begin(), FixedItems().end());
  return row;
}

std::vector<std::string> Cells(const std::string& line) { return SplitAtCommas(line); }

// Each row one record; the writers put CR LF on disk.
std::string RowsText(const SheetRows& rows) {
  std::string text;
  // The line end stays a bare "\n" here; WriteTemplateFile adds the CR, and adding it here too
  // would double it on disk.
  for (const auto& row : rows) text += CsvRecord(row) + "\n";
  return text;
}

bool WriteRows(const std::string& path, const SheetRows& rows, bool withLists,
               TextEncoding encoding) {
  if (SheetFormatOfName(path) == SheetFormat::kCsv)
    return WriteTemplateFile(path, RowsText(rows), encoding);
  std::string error;
  return WriteFleetFile(path, rows, 2, withLists, encoding, PlaceFile::kReplace, error);
}

}  // namespace

SheetRows ConfigTemplateRows(const std::vector<PhoneRow>& rows, const std::string& password) {
  SheetRows sheet = {Cells(NumberLineText()), Cells(HeadingLineText())};
  if (rows.empty()) {
    for (int n = 1; n <= 4; ++n) {
      const std::string last = std::to_string(n);
      sheet.push_back(TemplateRow("00-09-45-00-00-0" + last, "192.168.1.10" + last, "100" + last,
                                  1000 + n, password));
    }
    return sheet;
  }
  // Digest ids follow the list order from 1000: the first phone gets 1000, the third 1002. The
  // phone number is free text from the network, hence ReplyCellText; the MAC and address have the
  // fixed formats of PhoneRow.
  for (std::size_t i = 0; i < rows.size(); ++i)
    sheet.push_back(TemplateRow(rows[i].mac, rows[i].ipAddress, ReplyCellText(rows[i].phoneNumber),
                                1000 + static_cast<int>(i), password));
  return sheet;
}

SheetRows AddressTemplateRows() {
  // Every line splits into 13 cells: five number and address pairs, an empty cell, then a name and
  // its number. The commas must be kept in count, so that "ADDRESS" stays above "Name" in cell 12.
  return {Cells("VoIP_FDB,,,,,,,,,,,ADDRESS,"),
          Cells("Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,"
                "IPaddress,,Name,Phone#"),
          Cells("1002,192.168.1.1,,,,,,,,,,Tanaka,1234"),
          Cells("1003,192.168.1.2,,,,,,,,,,Suzuki,1357"),
          Cells("1004,192.168.1.3,,,,,,,,,,Sato,2468")};
}

bool WriteConfigTemplate(const std::string& path, const std::vector<PhoneRow>& rows,
                         const std::string& password, TextEncoding encoding) {
  return WriteRows(path, ConfigTemplateRows(rows, password), true, encoding);
}

bool WriteAddressTemplate(const std::string& path, TextEncoding encoding) {
  return WriteRows(path, AddressTemplateRows(), false, encoding);
}

std::string TemplatePassword() {
  return Profile::GetString(kTemplateSection, kTemplatePasswordEntry, kDefaultTemplatePassword);
}

std::string ConfigTemplateText(const std::vector<PhoneRow>& rows, const std::string& password) {
  return RowsText(ConfigTemplateRows(rows, password));
}

std::string AddressTemplateText() { return RowsText(AddressTemplateRows()); }

std::string VersionReportText(const std::vector<PhoneRow>& rows, std::time_t now) {
  std::string text = "Orvo VOIP phone version check tool report:\n";
  text += "===================================================\n";
  text += "Report create date:" + FormatLocalTime(kReportTimeFormat, now) + "\n";
  text += "Online Phone Number:" + std::to_string(rows.size()) + "\n\n";
  text += "Detail Phone Info:\n";
  for (const PhoneRow& row : rows)
    text += "No.:" + row.phoneNumber + "\tIP:" + row.ipAddress + "\tMac:" + row.mac +
            "\tVer:" + row.typeVersion + "\n";
  return text;
}

bool WriteTemplateFile(const std::string& path, const std::string& text, TextEncoding encoding) {
  // In the encoding the loaded configuration file came in, so the spreadsheet that saved the
  // fleet opens the templates the same way; text mode, so every line ends CR LF.
  std::string bytes;
  // The CR is added after the encoding step, to the encoded bytes. In CP932 the second byte of a
  // character is 0x40 or higher, so a 0x0A byte there is a real line end. The text must come with
  // bare "\n": a "\r\n" would end up as "\r\r\n".
  for (char c : FileToWrite(encoding, text)) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  // The old file stays until the new one is on disk whole.
  return ReplaceFileWhole(path, bytes);
}

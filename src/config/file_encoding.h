// The core's texts are CP932, the phones' code page. Configuration and address files are read
// into CP932 whatever they were saved in, and what the tool writes for the administrator
// (results tables, templates, the update log) goes out in the encoding the configuration file
// came in, so the spreadsheet that saved the fleet opens it the same way. The phone always
// receives CP932.
#pragma once
#include <string>
#include <string_view>

#include "platform/text_encoding.h"

// What a character CP932 has no bytes for becomes when a UTF-8 file is read. Every item of a
// configuration line (forbidden characters, "-" of items 1 and 2, item 30) and every field of an
// address line that is read (digits, IPv4 address, phone-book name) refuses a backslash, so
// such a character is refused by the check of the field it stands in, with that field's message
// and on its line, and nothing else needs to know about it.
inline constexpr char kUnrepresentableCharacter = '\\';

// Turns a file's bytes into CP932 text in place (a CP932 file is left as it is, so a large one
// is not copied) and returns what they were (see DetectTextEncoding).
TextEncoding ConvertFileTextToCp932(std::string& text);

// The update log's note that a file was read as UTF-8, or nothing for a CP932 file.
std::string ReadAsUtf8Note(const std::string& fileName, TextEncoding encoding);

// Results tables, templates and the update log are written in the encoding of the loaded
// configuration file (ConfigState::configFileEncoding, CP932 before any load).
// A CP932 text (cells, the tool's own texts) in that encoding.
std::string TextToWrite(TextEncoding encoding, std::string_view cp932);
// A whole file to write: the byte-order mark when the configuration file had one, then the text.
std::string FileToWrite(TextEncoding encoding, std::string_view cp932);

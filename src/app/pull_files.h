// The files a pull writes: the configuration file of the phones' settings (the template's two
// header lines, then one line per row) and the address file of a phone's phone book and FDB, as
// bytes that a load reads back into the very texts the phones hold. Pure apart from reading
// the encoding the loaded configuration file came in; any thread.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "config/phone_table.h"

// How OUT is written, by its name.
enum class PulledFileFormat { kCsv, kXlsx, kOds };
PulledFileFormat PulledFileFormatOf(const std::string& path);

// The configuration file's text: the number line, the heading line, then one line per row (its
// 29 items joined by commas); "\n" line ends, CP932 as the phones hold their texts.
std::string PulledConfigText(const std::vector<std::string>& lines);

// The bytes of a CP932 text with "\n" line ends for a file the tool reads back: CR LF line
// ends, in the encoding the loaded configuration file came in, except that a CP932 text whose
// bytes would read as UTF-8 (half-width katakana pairs such as C3 BC) goes out as UTF-8 with a
// byte-order mark, so that no load can take it for another text.
std::string BytesThatReadBack(std::string_view cp932);

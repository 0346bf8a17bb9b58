#include "app/pull_files.h"

#include <filesystem>

#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/text_encoding.h"

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

PulledFileFormat PulledFileFormatOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".xlsx") return PulledFileFormat::kXlsx;
  if (ext == ".ods") return PulledFileFormat::kOds;
  return PulledFileFormat::kCsv;
}

std::string PulledConfigText(const std::vector<std::string>& lines) {
  std::string text = NumberLineText() + "\n" + HeadingLineText() + "\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string BytesThatReadBack(std::string_view cp932) {
  const std::string text = WithCrLf(cp932);
  if (EncodingToWrite() == TextEncoding::kCp932 && DetectTextEncoding(text) != TextEncoding::kCp932)
    return std::string(FileStart(TextEncoding::kUtf8WithBom)) +
           Cp932ToFileText(text, TextEncoding::kUtf8WithBom);
  return FileToWrite(text);
}

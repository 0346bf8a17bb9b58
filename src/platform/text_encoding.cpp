// Conversions between CP932 and UTF-8 with iconv; see text_encoding.h.
#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// glibc knows the code page under this name (WINDOWS-31J is an alias of the same table).
constexpr const char* kCp932Name = "CP932";
constexpr const char* kUtf8Name = "UTF-8";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of s, or 0.
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
    if (c == 0xED && b(1) > 0x9F) return 0;  // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;  // overlong
    if (c == 0xF4 && b(1) > 0x8F) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// The length of the CP932 character at the start of s, or 0 when none starts there.
std::size_t Cp932SequenceLength(std::string_view s) {
  const unsigned char c = static_cast<unsigned char>(s[0]);
  const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  if (!lead) return c == 0x80 || c == 0xA0 || c >= 0xFD ? 0 : 1;
  if (s.size() < 2) return 0;
  const unsigned char t = static_cast<unsigned char>(s[1]);
  return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC) ? 2 : 0;
}

bool IsAscii(std::string_view text) {
  // Blocks of 64 bytes with their high bits gathered in one word, which the compiler turns into
  // vector code; a large file is read at memory speed.
  constexpr std::size_t kBlock = 64;
  std::size_t at = 0;
  for (; at + kBlock <= text.size(); at += kBlock) {
    std::uint64_t high = 0;
    for (std::size_t i = 0; i < kBlock; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at + i, 8);
      high |= word;
    }
    if ((high & 0x8080808080808080ULL) != 0) return false;
  }
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(text[at]) >= 0x80) return false;
  return true;
}

// Converts with iconv. Where iconv cannot take the input on, `stuck` is called with the rest of
// the input and the output so far; it appends what stands for the bad spot and returns how many
// input bytes that covers (at least 1).
std::string Convert(const char* to, const char* from, std::string_view in,
                    const std::function<std::size_t(std::string_view, std::string&)>& stuck) {
  // ASCII is the same in both, and it is most of what the window paints.
  if (IsAscii(in)) return std::string(in);
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without the tables nothing can be converted; every byte is a bad spot.
    while (!in.empty()) in.remove_prefix(stuck(in, out));
    return out;
  }
  char buffer[1024];
  while (!in.empty()) {
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    in.remove_prefix(in.size() - srcLeft);
    if (rc != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // EILSEQ or EINVAL (a sequence cut off at the end): the caller decides.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    in.remove_prefix(stuck(in, out));
  }
  iconv_close(cd);
  return out;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = Utf8SequenceLength(bytes);
    if (n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

bool IsCp932(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = Cp932SequenceLength(bytes);
    if (n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
  if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
    return TextEncoding::kUtf8WithBom;
  return !IsAscii(bytes) && IsUtf8(bytes) ? TextEncoding::kUtf8 : TextEncoding::kCp932;
}

std::string Utf8ToCp932(std::string_view utf8, char unrepresentable) {
  return Convert(kCp932Name, kUtf8Name, utf8, [&](std::string_view rest, std::string& out) {
    out.push_back(unrepresentable);
    const std::size_t n = Utf8SequenceLength(rest);
    return n > 0 ? n : std::size_t{1};
  });
}

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert(kUtf8Name, kCp932Name, cp932, [](std::string_view rest, std::string& out) {
    out.append(kReplacementCharacter);
    const std::size_t n = Cp932SequenceLength(rest);
    return n > 0 ? n : std::size_t{1};
  });
}

std::string FileTextToCp932(std::string_view bytes, TextEncoding encoding, char unrepresentable) {
  switch (encoding) {
    case TextEncoding::kCp932:
      return std::string(bytes);
    case TextEncoding::kUtf8WithBom:
      if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
      [[fallthrough]];
    case TextEncoding::kUtf8:
      return Utf8ToCp932(bytes, unrepresentable);
  }
  return std::string(bytes);
}

std::string Cp932ToFileText(std::string_view cp932, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp932) return std::string(cp932);
  return Cp932ToUtf8(cp932);
}

std::string_view FileStart(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8WithBom ? kUtf8ByteOrderMark : std::string_view();
}

std::string MessageToUtf8(std::string_view message) {
  if (IsUtf8(message)) return std::string(message);
  return Cp932ToUtf8(message);
}

const char* TextEncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kCp932:
      return "CP932";
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kUtf8WithBom:
      return "UTF-8 with byte-order mark";
  }
  return "CP932";
}

// The two encodings the tool meets: the phones' code page CP932 (single-byte ASCII and
// half-width katakana 0xA6..0xDF, double-byte JIS X 0208) and UTF-8, as a spreadsheet on a
// Linux desktop saves CSV. The core works on CP932 bytes; these conversions run at the edges:
// when a file is read, when a text is shown, when a file is written. Conversions go through
// iconv and keep no state between calls; any thread may call them.
#pragma once
#include <string>
#include <string_view>

// How a file's text is encoded.
enum class TextEncoding {
  kCp932,        // taken byte for byte
  kUtf8,         // UTF-8 without a byte-order mark
  kUtf8WithBom,  // UTF-8 that begins with the byte-order mark EF BB BF
};

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most
// U+10FFFF). The empty text and plain ASCII are UTF-8.
bool IsUtf8(std::string_view bytes);

// True when the bytes are a sequence of CP932 characters (every lead byte has its trail byte, and
// no byte is one that starts no character: 0x80, 0xA0, 0xFD..0xFF).
bool IsCp932(std::string_view bytes);

// The whole-file test: a byte-order mark makes the text UTF-8; so does being valid UTF-8 while
// holding a byte of 0x80 or above. Anything else, plain ASCII included, is CP932. A CP932 text
// whose every high byte happens to form valid UTF-8 (half-width katakana pairs such as ﾃｼ,
// C3 BC, which is also "ü") reads as UTF-8: the bytes alone cannot tell the two apart. Such a
// pair decodes to a character of U+0080..U+07FF, which CP932 either cannot hold or holds as two
// bytes, never as one, so a phone-book name misread so is refused rather than sent wrong.
TextEncoding DetectTextEncoding(std::string_view bytes);

// UTF-8 to CP932. Each character that CP932 has no bytes for becomes `unrepresentable`; so does
// each byte that is no part of a well-formed UTF-8 sequence. A leading byte-order mark is not
// dropped here (see FileTextToCp932).
std::string Utf8ToCp932(std::string_view utf8, char unrepresentable);

// CP932 to UTF-8 for showing a text. A byte that starts no CP932 character (0x80, 0xA0,
// 0xFD..0xFF, a lead byte without its trail byte) becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// A file's bytes as the core's CP932 text: a UTF-8 text loses its byte-order mark and is
// converted (see Utf8ToCp932); a CP932 text is returned as it is.
std::string FileTextToCp932(std::string_view bytes, TextEncoding encoding, char unrepresentable);

// A CP932 text in the encoding a file is written in: UTF-8 (without a byte-order mark; the
// writer puts the mark at the start of the file, see FileStart) or CP932 unchanged.
std::string Cp932ToFileText(std::string_view cp932, TextEncoding encoding);
// What a file in that encoding begins with: the byte-order mark, or nothing.
std::string_view FileStart(TextEncoding encoding);

// A message of the core as UTF-8 for a terminal or a window: a message that is valid UTF-8
// (file names on this system are) is shown as it is, any other is read as CP932.
std::string MessageToUtf8(std::string_view message);

// "UTF-8", "UTF-8 with byte-order mark" or "CP932", for the update log.
const char* TextEncodingName(TextEncoding encoding);

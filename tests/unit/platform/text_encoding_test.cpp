// The whole-file encoding test and the conversions between CP932 and UTF-8.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One cell as each encoding holds it; cp932 is empty when CP932 has no bytes for it.
struct Cell {
  const char* what;
  std::string utf8;
  std::string cp932;
};

const Cell kCells[] = {
    {"ASCII", "Tanaka 03", "Tanaka 03"},
    {"half-width katakana", "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E", "\xD4\xCF\xC0\xDE"},
    {"full-width katakana", "\xE3\x83\xA4\xE3\x83\x9E\xE3\x83\x80", "\x83\x84\x83\x7D\x83\x5F"},
    // Its second byte is the backslash byte: the checks of the core see it as CP932 does.
    {"katakana so", "\xE3\x82\xBD", "\x83\x5C"},
    {"Latin letter with an accent", "M\xC3\xBCller", ""},
};

TEST(TextEncoding, CellsConvertBothWays) {
  for (const Cell& c : kCells) {
    if (c.cp932.empty()) {
      EXPECT_EQ(Utf8ToCp932(c.utf8, '\\'), "M\\ller") << c.what;
      continue;
    }
    EXPECT_EQ(Utf8ToCp932(c.utf8, '\\'), c.cp932) << c.what;
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.what;
    EXPECT_EQ(Cp932ToFileText(c.cp932, TextEncoding::kUtf8), c.utf8) << c.what;
    EXPECT_EQ(Cp932ToFileText(c.cp932, TextEncoding::kCp932), c.cp932) << c.what;
  }
}

TEST(TextEncoding, WholeFileTest) {
  const std::string bom(kUtf8ByteOrderMark);
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding expected;
  } cases[] = {
      {"empty", "", TextEncoding::kCp932},
      {"plain ASCII", "-,-,,192.168.1.101\r\n", TextEncoding::kCp932},
      {"UTF-8 katakana", "a," + kCells[1].utf8 + "\r\n", TextEncoding::kUtf8},
      {"UTF-8 accent", "M\xC3\xBCller", TextEncoding::kUtf8},
      {"mark before ASCII", bom + "-,-", TextEncoding::kUtf8WithBom},
      // The mark decides even when what follows is not UTF-8.
      {"mark before CP932", bom + "\xD4\xCF", TextEncoding::kUtf8WithBom},
      {"CP932 katakana, invalid UTF-8", "a," + kCells[1].cp932, TextEncoding::kCp932},
      {"CP932 full-width katakana", kCells[2].cp932, TextEncoding::kCp932},
      {"UTF-8 cut off at the end", "a\xE3\x83", TextEncoding::kCp932},
      {"overlong UTF-8", "\xC0\xAF", TextEncoding::kCp932},
      // CP932 "ﾃｼ" is byte for byte UTF-8 "ü": valid UTF-8 wins.
      {"valid in both", "\xC3\xBC", TextEncoding::kUtf8},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectTextEncoding(c.bytes), c.expected) << c.what;
}

TEST(TextEncoding, FileTextToCp932DropsTheMarkAndConverts) {
  const std::string utf8 = "a," + kCells[1].utf8 + ",M\xC3\xBCller\n";
  const std::string cp932 = "a," + kCells[1].cp932 + ",M\\ller\n";
  EXPECT_EQ(
      FileTextToCp932(std::string(kUtf8ByteOrderMark) + utf8, TextEncoding::kUtf8WithBom, '\\'),
      cp932);
  EXPECT_EQ(FileTextToCp932(utf8, TextEncoding::kUtf8, '\\'), cp932);
  EXPECT_EQ(FileTextToCp932(kCells[1].cp932, TextEncoding::kCp932, '\\'), kCells[1].cp932);
  // A text that is valid in both, read as UTF-8: "ü" has no CP932 bytes.
  EXPECT_EQ(FileTextToCp932("\xC3\xBC", TextEncoding::kUtf8, '\\'), "\\");
}

TEST(TextEncoding, BytesThatAreNoCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(Cp932ToUtf8("a\x80"
                        "b"),
            "a" + fffd + "b");
  EXPECT_EQ(Cp932ToUtf8("\xFF"), fffd);
  EXPECT_EQ(Cp932ToUtf8("x\x83"), "x" + fffd);  // a lead byte without its trail byte
  EXPECT_EQ(Utf8ToCp932("a\xFF"
                        "b",
                        '?'),
            "a?b");
  EXPECT_EQ(Utf8ToCp932("a\xE3\x83", '?'), "a??");  // each stray byte
}

TEST(TextEncoding, WritersAndMessages) {
  EXPECT_EQ(FileStart(TextEncoding::kUtf8WithBom), kUtf8ByteOrderMark);
  EXPECT_EQ(FileStart(TextEncoding::kUtf8), "");
  EXPECT_EQ(FileStart(TextEncoding::kCp932), "");
  // A file name in UTF-8 stays as it is; a CP932 text is shown as its characters.
  EXPECT_EQ(MessageToUtf8("File(M\xC3\xBCller.csv)"), "File(M\xC3\xBCller.csv)");
  EXPECT_EQ(MessageToUtf8(kCells[1].cp932), kCells[1].utf8);
}

}  // namespace

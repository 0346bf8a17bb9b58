// Reading files into CP932 and writing in the configuration file's encoding; see file_encoding.h.
#include "config/file_encoding.h"

// Detection must see the raw bytes before they are overwritten: the returned encoding describes
// the file as it was saved, not the CP932 text now in its place.
TextEncoding ConvertFileTextToCp932(std::string& text) {
  const TextEncoding encoding = DetectTextEncoding(text);
  if (encoding != TextEncoding::kCp932)
    text = FileTextToCp932(text, encoding, kUnrepresentableCharacter);
  return encoding;
}

std::string ReadAsUtf8Note(const std::string& fileName, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp932) return std::string();
  return "Read file(" + fileName + ") as " + TextEncodingName(encoding) +
         ", converted to CP932.\n\n";
}

std::string TextToWrite(TextEncoding encoding, std::string_view cp932) {
  return Cp932ToFileText(cp932, encoding);
}

std::string FileToWrite(TextEncoding encoding, std::string_view cp932) {
  // Only the start of a file goes through here. Text appended later takes TextToWrite alone, or a
  // second byte-order mark could land in the middle.
  return std::string(FileStart(encoding)) + TextToWrite(encoding, cp932);
}

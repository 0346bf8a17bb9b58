// The text of a configuration file, read whole when the file is opened so that a file that
// cannot be read to its end counts as one that cannot be opened (nothing is changed then),
// and its lines as the loader walks them. One thread at a time.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// Reads every byte of a regular file (or anything readable that is not a directory) into
// text. False when it cannot be opened or read to its end; text is then empty.
bool ReadConfigFileText(const std::filesystem::path& path, std::string& text);

// Hands out the lines of a text: a line ends at LF, and a CR directly before the LF is not
// part of it; a last line without LF counts, an LF at the very end starts no further line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line);

 private:
  std::string_view rest_;
};

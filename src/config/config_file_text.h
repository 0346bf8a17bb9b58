// The text of a configuration file, read whole when the file is opened so that a file that
// cannot be read to its end counts as one that cannot be opened (nothing is changed then),
// and its lines as the loader walks them. One thread at a time.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// The largest configuration file a load reads: a spreadsheet holds at most 1,048,576 rows, and
// a row of 512 bytes is longer than any phone's line.
inline constexpr std::size_t kConfigFileLimit = std::size_t{512} << 20;

enum class ConfigFileRead {
  kRead,        // text holds every byte
  kCannotOpen,  // it cannot be opened or read to its end
  kTooLarge,    // more than limit bytes (a regular file is refused before any is read; a pipe
                // or device that never ends is read no further than the limit)
};

// Reads every byte of a regular file (or anything readable that is not a directory) into
// text; text is empty unless it was read.
ConfigFileRead ReadConfigFileText(const std::filesystem::path& path, std::string& text,
                                  std::size_t limit = kConfigFileLimit);

// Hands out the lines of a text: a line ends at LF, and a CR directly before the LF is not
// part of it; a last line without LF counts, an LF at the very end starts no further line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line);

 private:
  std::string_view rest_;
};

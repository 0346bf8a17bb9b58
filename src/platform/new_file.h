// Output files that never replace another run's: a run names its file after the second it
// started, and two runs (two windows, a window and a cron job) can start in the same second.
// When "<stem><ext>" is taken the name becomes "<stem>-2<ext>", "<stem>-3<ext>", ...; every
// name is claimed by creating it exclusively, never by checking first.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_file.h"

// The highest number tried: a directory holding this many runs of one second is not a place to
// keep trying.
inline constexpr int kMaxFileNumber = 10000;

// The name with its suffix: n 1 gives "<stem><ext>", n 2 "<stem>-2<ext>".
std::string NumberedFileName(const std::string& stem, const std::string& ext, int n);

// Opens a new text file in dir under the first free numbered name; the name used, or nothing
// when no file could be created (errno tells why).
std::optional<std::string> CreateNewTextFile(TextFileWriter& writer,
                                             const std::filesystem::path& dir,
                                             const std::string& stem, const std::string& ext);

// Writes bytes into a new file in dir under the first free numbered name. The bytes go to a
// temporary file first, which is then linked to its name, so a reader (or a kill) sees the
// file complete or not at all. The name used, or nothing when it could not be written.
std::optional<std::string> WriteNewBinaryFile(const std::filesystem::path& dir,
                                              const std::string& stem, const std::string& ext,
                                              std::string_view bytes);

// What a user reads when a file could not be written whole, from errno: what + " " + path +
// " could not be written whole (No space left on device)".
std::string FileProblem(const std::string& what, const std::string& path);

// Writes all of bytes to fd, going on after a short write or EINTR; false (errno set) when the
// write fails.
bool WriteAllBytes(int fd, std::string_view bytes);

// Writes bytes to path whole: into a new file of mode 0600 beside it, created exclusively, which
// then takes path's place by a rename. A reader (or a kill) finds the old file or the new one,
// never a cut one; a symbolic link at path is replaced, not followed. False (errno set) when it
// could not be written; nothing is left behind then.
bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes);

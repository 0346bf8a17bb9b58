// Text-mode files as the reports use them: the writer turns every "\n" into "\r\n" on disk,
// the reader hands out lines without their LF or CR LF end. A file object belongs to one
// thread at a time.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TextFileWriter {
 public:
  enum Mode {
    kCreate,          // create the file, or empty it when it exists
    kAppendExisting,  // open an existing file at its end; never creates one
    kCreateNew,       // create the file; fails (errno EEXIST) when it is already there
  };
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  bool Open(const std::filesystem::path& path, Mode mode);
  bool IsOpen() const { return file_ != nullptr; }
  bool Write(std::string_view text);  // false when not open or the write failed
  bool Close();                       // false when flushing failed

 private:
  std::FILE* file_ = nullptr;
  std::string pending_;
};

// Writes text to the file that writer has open and closes it, as one piece: appends made
// through these two never mix, whichever threads of the process make them (phones side by side
// writing one update log). False when the file is not open or the write failed.
bool AppendWhole(TextFileWriter& writer, std::string_view text);
// The same for the existing file at path (never created); false also when it cannot be opened.
bool AppendWhole(const std::filesystem::path& path, std::string_view text);

class TextFileReader {
 public:
  enum Result { kLine, kEnd, kError };
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens a regular file (or anything readable that is not a directory) for reading.
  bool Open(const std::filesystem::path& path);
  bool IsOpen() const { return fd_ >= 0; }
  // The next line without its end. kEnd after the last line (a final line without LF counts);
  // kError when reading failed, with line holding nothing useful.
  Result ReadLine(std::string& line);
  bool Rewind();
  void Close();

 private:
  bool Fill();
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};

// Writes bytes as given (no line-end translation), creating or emptying the file.
bool WriteBinaryFile(const std::filesystem::path& path, std::string_view bytes);

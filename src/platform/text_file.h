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
    kCreate,          // create the file, or empty it when it exists (never through a link)
    kAppendExisting,  // open an existing file at its end; never creates one
    kCreateNew,       // create the file; fails (errno EEXIST) when it is already there
  };
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // No mode follows a link at path, and none opens a FIFO or a device. A file this process
  // created with kCreateNew is appended to through the descriptor it was created with, and only
  // while path still names it (errno ENOENT when the name is gone, ESTALE when it names another
  // file now): a name swapped mid-run never takes the run's entries.
  bool Open(const std::filesystem::path& path, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  // False when not open or this or an earlier write failed. The text may stay buffered until
  // the buffer fills or Close; a buffer that cannot be written whole leaves no part of it.
  bool Write(std::string_view text);
  bool Close();  // false when any write or the close failed
  // errno of the first failure since Open; 0 while every write succeeded.
  int Error() const { return error_; }

 private:
  bool Flush();
  int fd_ = -1;
  std::string buffer_;
  int error_ = 0;
};
// Writes text to the file that writer has open and closes it, as one piece: appends made
// through these two never mix, whichever threads of the process make them (phones side by side
// writing one update log), and a disk that fills leaves none of the text, never a cut line.
// False (errno set) when the file is not open or the text could not be written whole.
bool AppendWhole(TextFileWriter& writer, std::string_view text);
// The same for the existing file at path (never created); false also when it cannot be opened.
bool AppendWhole(const std::filesystem::path& path, std::string_view text);
// Ends the last line of the existing file at path when it has no line end (a run's summary
// is written without one), so that what is appended next starts a line of its own. False when
// the line end was needed and could not be appended.
bool EndLastLine(const std::filesystem::path& path);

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

// TemporaryWorkbookFile; see workbook_file.h.
#include "sheets/workbook_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

// Gives a workbook its final name only after it has been written: the constructor creates an empty
// file in the target's own folder, the caller fills it, and Place moves it to the target. Sharing
// one folder matters because rename and link cannot cross file systems. While name_ is set, the
// destructor removes that file.
TemporaryWorkbookFile::TemporaryWorkbookFile(const std::string& path, std::string& error)
    : target_(path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ".telvira-workbook-XXXXXX").string();
  // mkstemp writes the name it chose over the six X's, so it needs a writable copy that ends in a
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
    return;
  }
  // mkstemp makes the file readable by its owner only; a workbook is a document to share.
  ::fchmod(fd, 0644);
  ::close(fd);
  name_ = name.data();
}

TemporaryWorkbookFile::~TemporaryWorkbookFile() {
  if (!name_.empty()) ::unlink(name_.c_str());
}

bool TemporaryWorkbookFile::Place(PlaceFile place, std::string& error) {
  if (place == PlaceFile::kReplace) {
    if (::rename(name_.c_str(), target_.c_str()) != 0) {
      error = "cannot write " + target_ + ": " + std::strerror(errno);
      return false;
    }
  } else {
    // A link never replaces a name that exists.
    if (::link(name_.c_str(), target_.c_str()) != 0) {
      error = errno == EEXIST ? target_ + " exists already"
                              : "cannot write " + target_ + ": " + std::strerror(errno);
      return false;
    }
    ::unlink(name_.c_str());
  }
  // With name_ empty the destructor has nothing left to remove, and Ok() is false from here on.
  name_.clear();
  return true;
}

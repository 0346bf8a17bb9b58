// A fresh directory under $TMPDIR (or /tmp) for one test, removed with everything in it when
// the object goes.
#pragma once
#include <filesystem>
#include <string>

class TempDir {
 public:
  // prefix names the directory ("telvira-XXXXXX" by default) so that leftovers show who made
  // them. path() is empty when the directory could not be made.
  explicit TempDir(const std::string& prefix = "telvira");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name as a string, for APIs that take text.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

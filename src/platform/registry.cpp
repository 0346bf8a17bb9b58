/*
 * Stores settings as files below a root that is looked up in the environment at each call. The
 * Registry functions check key and value names before they touch the disk; Profile puts the
 * program name and section into a key and calls them. Nothing read is cached, so another process's
 * change shows at the next read. The program name has a mutex, the failure handler has none.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A value name must stay inside its key: no separators, no "." or "..", nothing empty.
bool ValidName(const std::string& name) {
  // A NUL would end the path early at the system call, so "a", NUL, "b" would name the file "a".
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Key paths are relative, made of valid names.
bool ValidKey(const std::string& key) {
  // Joining an absolute path with operator/ drops the left side, so "/x" would land outside
  // Root().
  if (key.empty() || key.front() == '/') return false;
  std::stringstream parts(key);
  std::string part;
  // Empty parts pass, so "a//b/" is the same key as "a/b"; a ".." part is refused.
  while (std::getline(parts, part, '/'))
    if (!part.empty() && !ValidName(part)) return false;
  return true;
}

std::mutex& ProgramMutex() {
  static std::mutex m;
  return m;
}
std::string& ProgramName() {
  static std::string name = "Telvira";
  return name;
}

}  // namespace

fs::path Registry::Root() {
  // An empty variable counts as unset. With HOME missing too, the root is "./.config", relative to
  // the working directory.
  if (const char* hkcu = std::getenv("TELVIRA_HKCU"); hkcu && *hkcu) return hkcu;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".config";
}

bool Registry::CreateKey(const std::string& key) {
  if (!ValidKey(key)) return false;
  // The settings hold the template password and the last paths: every folder this creates is
  // the user's alone. Folders that are already there (the user's ~/.config) are left as they are.
  fs::path path = Root();
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    fs::create_directories(path.parent_path(), ec);
    ::mkdir(path.c_str(), 0700);
  }
  std::stringstream parts(key);
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty()) continue;
    path /= part;
    // EEXIST is fine, as another process may make the same folder at this moment. A plain file of
    // that name also gives EEXIST, which the final is_directory catches.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return fs::is_directory(Root() / key, ec);
}

bool Registry::KeyExists(const std::string& key) {
  std::error_code ec;
  return ValidKey(key) && fs::is_directory(Root() / key, ec);
}

bool Registry::DeleteKey(const std::string& key) {
  if (!ValidKey(key)) return false;
  std::error_code ec;
  fs::remove_all(Root() / key, ec);
  // The result is what is left on disk, so deleting a key that was never there gives true.
  return !fs::exists(Root() / key, ec);
}

bool Registry::DeleteValuesOfKey(const std::string& key) {
  if (!ValidKey(key)) return false;
  std::error_code ec;
  const fs::path dir = Root() / key;
  bool clean = true;
  // A missing key sets ec at once: the loop is skipped and the result is true.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryEc;
    if (it->is_directory(entryEc)) continue;
    // remove returns false without an error when the file is already gone, which is no failure
    // here.
    if (!fs::remove(it->path(), entryEc) && entryEc) clean = false;
  }
  // Fails, and leaves the key, while another program's subkey is in it.
  fs::remove(dir, ec);
  return clean;
}

bool Registry::WriteValue(const std::string& key, const std::string& name, std::string_view data,
                          bool createKey) {
  if (!ValidKey(key) || !ValidName(name)) return false;
  if (createKey ? !CreateKey(key) : !KeyExists(key)) return false;
  static std::atomic<unsigned> counter{0};
  const fs::path dir = Root() / key;
  std::ostringstream tmpName;
  // The pid tells processes apart and the counter the writes within one, so concurrent writers do
  // not share a temporary file.
  tmpName << ".tmp." << getpid() << '.' << std::hash<std::thread::id>{}(std::this_thread::get_id())
          << '.' << counter++;
  // In the value's own folder, because rename cannot move a file to another file system.
  const fs::path tmp = dir / tmpName.str();
  {
    // Readable by the user alone, as the folders are.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = true;
    // Goes on after a short write: if 4 of 10 bytes are taken, rest holds the last 6. Empty data
    // skips the loop and leaves an empty file, which is a valid value.
    for (std::string_view rest = data; written && !rest.empty();) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      // Zero bytes written counts as failure too, or the loop could spin without progress.
      written = n > 0;
      if (written) rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // close comes first in the test so that the descriptor is released even after a failed write;
    // its own error counts, as some file systems report a lost write only then.
    if (::close(fd) != 0 || !written) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  // Fails when a subkey has this name, since a file cannot replace a directory; the temporary file
  // is then removed.
  if (std::rename(tmp.c_str(), (dir / name).c_str()) != 0) {
    std::error_code ec;
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> Registry::ReadValue(const std::string& key, const std::string& name) {
  if (!ValidKey(key) || !ValidName(name)) return std::nullopt;
  // A subkey of that name is no value (its directory would otherwise read as empty).
  std::error_code ec;
  if (fs::is_directory(Root() / key / name, ec)) return std::nullopt;
  std::ifstream in(Root() / key / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream data;
  // Inserting an empty file sets data's failbit, but str() still gives "", so an empty value
  // differs from a missing one.
  data << in.rdbuf();
  return data.str();
}

bool Registry::DeleteValue(const std::string& key, const std::string& name) {
  if (!ValidKey(key) || !ValidName(name)) return false;
  std::error_code ec;
  fs::remove(Root() / key / name, ec);
  // Removing a value that does not exist sets no error and so gives true.
  return !ec;
}

void Profile::SetProgram(const std::string& program) {
  std::lock_guard lock(ProgramMutex());
  ProgramName() = program;
}

std::string Profile::Program() {
  std::lock_guard lock(ProgramMutex());
  return ProgramName();
}

std::string Profile::SectionKey(const std::string& section) {
  // Section "Log" of the default program gives "Brenmark/Telvira/Log".
  return "Brenmark/" + Program() + "/" + section;
}

std::string Profile::GetString(const std::string& section, const std::string& entry,
                               const std::string& def) {
  return Registry::ReadValue(SectionKey(section), entry).value_or(def);
}

namespace {
std::function<void()>& WriteFailureHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void Profile::SetWriteFailureHandler(std::function<void()> handler) {
  WriteFailureHandler() = std::move(handler);
}

bool Profile::WriteString(const std::string& section, const std::string& entry,
                          const std::string& value) {
  const bool written = Registry::WriteValue(SectionKey(section), entry, value);
  if (!written && WriteFailureHandler()) WriteFailureHandler()();
  return written;
}

long long Profile::GetInt(const std::string& section, const std::string& entry, long long def) {
  auto text = Registry::ReadValue(SectionKey(section), entry);
  if (!text) return def;
  // "12ab" gives 12, and a number out of range gives the nearest long long limit.
  return std::strtoll(text->c_str(), nullptr, 10);
}

bool Profile::WriteInt(const std::string& section, const std::string& entry, long long value) {
  // Through WriteString, so a failed integer write reaches the failure handler as well.
  return WriteString(section, entry, std::to_string(value));
}

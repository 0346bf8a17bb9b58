/*
 * Looks for the loader beside the executable first and in the helper folder second, counting it as
 * found when it opens for reading. LoaderFolder only chooses a folder; CheckFirmwareLoader opens
 * the file again and tells the user when that fails.
 */
#include "app/firmware_loader_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/ui_host.h"

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

namespace {
// A directory opens for reading too; only a file the loader could be started from counts.
bool CanOpenForReading(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return isFile;
}
}  // namespace

std::filesystem::path InstalledHelperFolder(const std::filesystem::path& exeFolder) {
  if (exeFolder.empty()) return {};
  // The path is tidied as text alone, so the folder need not exist.
  return (exeFolder / TELVIRA_HELPER_FROM_BIN).lexically_normal();
}

std::filesystem::path LoaderFolder(const std::filesystem::path& exeFolder) {
  if (exeFolder.empty() || CanOpenForReading(exeFolder / kLoaderFileName)) return exeFolder;
  const std::filesystem::path helper = InstalledHelperFolder(exeFolder);
  if (CanOpenForReading(helper / kLoaderFileName)) return helper;
  return exeFolder;
}

bool CheckFirmwareLoader(UiHost& host, const std::filesystem::path& folder) {
  // An empty folder is refused first, since joined with the file name it would mean the current
  // folder.
  if (!folder.empty() && CanOpenForReading(folder / kLoaderFileName)) return true;
  std::string text = "Can't find program:";
  text += kLoaderFileName;
  text += " ";
  text += "\nPls check if you have correct version tool!";
  host.ShowMessage(text, MessageStyle::kPlain);
  return false;
}

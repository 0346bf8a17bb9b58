// Files the tool reads (a configuration file, an address file, a results table, a firmware
// image, a backup): only regular files. A FIFO would hang the open or the read, a device such as
// /dev/zero would never end, so both are refused at once. Any thread.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// Opens path for reading when it is a regular file; otherwise -1 with errno set (EISDIR for a
// folder, EINVAL for a FIFO, a device or a socket). Never blocks on a FIFO.
int OpenRegularFile(const std::filesystem::path& path);

// Why path cannot be read as an input of up to limit bytes, in words a user can act on ("is not
// a regular file (a FIFO or a device)", "is larger than 64 MiB"); empty when it can.
std::string InputFileProblem(const std::filesystem::path& path, std::uintmax_t limit);

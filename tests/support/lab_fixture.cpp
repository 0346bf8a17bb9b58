/*
 * Prepares what a lab test needs around the code it drives: settings folder and network layer,
 * configuration text, log text that can be compared, and child programs. ConfigLine turns a row
 * such as LabPhoneItems gives into text, and ConfigFileText puts the two header lines before such
 * rows.
 */
#include "support/lab_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/session.h"
#include "config/item_table.h"
#include "link/rj45_thread.h"
#include "link/winsock_init.h"

bool StartInProcessLab(Session& session, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "hkcu");
  setenv("TELVIRA_HKCU", (dir / "hkcu").c_str(), 1);
  if (!WinSock2Init()) return false;
  session.strStartDir = dir.string() + "/";
  return true;
}

void EndInProcessLab() { WinSock2Free(); }

std::string LabStateDir() {
  const char* dir = std::getenv("TELVIRA_LAB_STATE");
  return dir ? dir : "";
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  // A stream that failed to open yields its end at once, so the result is an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string WithoutStamps(const std::string& log) {
  std::string normal;
  for (std::size_t i = 0; i < log.size();) {
    // A stamp is known by its length and five separators alone; the characters between them are
    // not checked. The length test comes first and keeps every index inside the log.
    if (i + 17 <= log.size() && log[i + 2] == '.' && log[i + 5] == '.' && log[i + 8] == ' ' &&
        log[i + 11] == ':' && log[i + 14] == ':') {
      normal += "STAMP";
      i += 17;
    } else {
      normal += log[i++];
    }
  }
  return normal;
}

std::vector<std::string> LabPhoneItems(const std::string& mac, const std::string& address, int n) {
  return {"-",
          "-",
          mac,
          address,
          std::to_string(3000 + n),
          "ext" + std::to_string(n),
          "pw" + std::to_string(n),
          "255.255.255.0",
          "192.168.1.1",
          "192.168.1.2",
          "0.0.0.0",
          "ENABLE",
          "192.168.1.5",
          "voip.lan",
          "RFC2833",
          "5060",
          "5070",
          "10000",
          "0",
          "Tone1",
          "AUTO",
          "10",
          "5",
          "ENABLE",
          "ENABLE",
          "192.168.1.9",
          "61",
          "NO",
          "YES"};
}

std::string ConfigLine(const std::vector<std::string>& items) {
  std::string line;
  for (const std::string& item : items) line += (line.empty() ? "" : ",") + item;
  return line + "\r\n";
}

std::string ConfigFileText(const std::string& lines) {
  return std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n" + lines;
}

pid_t SpawnInFolder(const std::filesystem::path& dir, std::vector<std::string> argv) {
  std::filesystem::create_directories(dir);
  std::vector<char*> pointers;
  // The pointers borrow from argv, this function's own copy, which must stay unchanged until
  // execv.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  std::fflush(stdout);  // the child must not write what this process still holds
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    // These names are relative, so the files land in dir only because chdir came first. A relative
    // argv[0] is resolved there too.
    if (!std::freopen("stdout", "w", stdout) || !std::freopen("stderr", "w", stderr)) _exit(127);
    execv(pointers[0], pointers.data());
    // Reached only when execv fails. _exit leaves out the exit handlers and stream flushing that
    // the child inherited from the test process.
    _exit(127);
  }
  return pid;
}

// Helpers of the configuration-file tests: fixture paths, file bytes, time stamps made
// comparable, and a good phone row to vary one item at a time.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/text_match.h"

inline std::filesystem::path ConfigAsset(const std::string& name) {
  return std::filesystem::path(TELVIRA_ASSETS) / "config" / name;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Report time stamps and update log file names carry the moment of the run.
inline std::string NormaliseTimes(const std::string& text) {
  return ReplaceMatches(
      ReplaceMatches(text, R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)", "YY.MM.DD hh:mm:ss"),
      R"(Log\d\d-\d\d-\d\d-\d\d-\d\d-\d\d\.txt)", "LogYY-MM-DD-hh-mm-ss.txt");
}

// The 29 items of a phone that passes every check.
inline std::vector<std::string> GoodItems() {
  return {"-",
          "-",
          "00:1f:c6:3a:10:01",
          "192.168.1.101",
          "2001",
          "ext2001",
          "pw2001",
          "255.255.255.0",
          "192.168.1.1",
          "NULL",
          "0.0.0.0",
          "ENABLE",
          "192.168.1.5",
          "voip.lan",
          "RFC2833",
          "5060",
          "5060",
          "10000",
          "184",
          "Tone1",
          "G.711U",
          "20",
          "8",
          "DISABLE",
          "ENABLE",
          "192.168.1.1",
          "61",
          "NO",
          "NO"};
}

inline std::string JoinItems(const std::vector<std::string>& items) {
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) line += (i ? "," : "") + items[i];
  return line;
}

// A scratch start directory for the push tests: a session in a sandbox of its own (registry
// root, start folder) with an update log file as a load would have created it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/session.h"
#include "platform/text_file.h"
#include "support/session_fixture.h"

// A case's text as a test name: printable ASCII, other bytes as <NN>, long runs shortened.
inline std::string Printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (out.size() >= 24) return out + "..." + std::to_string(text.size());
    if (c >= 0x20 && c < 0x7F && c != '"') {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += std::string("<") + hex[c >> 4] + hex[c & 15] + ">";
    }
  }
  return out;
}

class PushTestEnv : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session_.strLogFileName = "Log26-01-02-03-04-05.txt";
    session_.strLogFilePath = session_.strStartDir + session_.strLogFileName;
    WriteBinaryFile(session_.strLogFilePath, "");
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string LogText() const { return ReadFile(session_.strLogFilePath); }
  // The log with every "yy.mm.dd hh:mm:ss" stamp replaced by "STAMP".
  std::string NormalisedLog() const;
};

inline std::string PushTestEnv::NormalisedLog() const {
  std::string text = LogText(), out;
  auto digit = [&text](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  for (std::size_t i = 0; i < text.size();) {
    // "dd.dd.dd dd:dd:dd"
    const char* shape = "99.99.99 99:99:99";
    bool match = i + 17 <= text.size();
    for (std::size_t k = 0; match && k < 17; ++k) {
      match = shape[k] == '9' ? digit(i + k) : text[i + k] == shape[k];
    }
    if (match) {
      out += "STAMP";
      i += 17;
    } else {
      out += text[i++];
    }
  }
  return out;
}

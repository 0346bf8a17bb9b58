// A fixture for the checks that write into the update log file of a load: a loaded
// configuration of the test's own, and its log open in a fresh folder for each test; Log()
// closes it and gives its bytes with the time stamps normalised.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "config/config_state.h"
#include "config_test_support.h"
#include "platform/text_file.h"
#include "support/temp_dir.h"

class UpdateLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(log_.Open(dir_.path() / "Log.txt", TextFileWriter::kCreate));
  }
  void TearDown() override { log_.Close(); }
  std::string Log() {
    log_.Close();
    return NormaliseTimes(ReadBytes(dir_.path() / "Log.txt"));
  }
  TempDir dir_;
  ConfigState config_;
  TextFileWriter log_;
};

// A fixture for the checks that write into the update log file of the load in progress:
// the file is open in a fresh folder for each test, and Log() closes it and gives its bytes
// with the time stamps normalised.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/telvira_globals.h"
#include "config/update_log_file.h"
#include "config_test_support.h"
#include "support/temp_dir.h"

class UpdateLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTelviraGlobals();
    ASSERT_TRUE(UpdateLogFile().Open(dir_.path() / "Log.txt", TextFileWriter::kCreate));
  }
  void TearDown() override {
    UpdateLogFile().Close();
    ResetTelviraGlobals();
  }
  std::string Log() {
    UpdateLogFile().Close();
    return NormaliseTimes(ReadBytes(dir_.path() / "Log.txt"));
  }
  TempDir dir_;
};

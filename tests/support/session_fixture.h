// The fixture ladder of the tests that drive the core: a Sandbox (a fresh folder with its own
// settings root), then a SessionTest (a Session of the core whose start folder is the sandbox),
// then a LabSessionTest (that session with the network layer started, for runs against
// phones). Each test gets its own of each; nothing is shared between tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "support/lab_fixture.h"
#include "support/temp_dir.h"

class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path();
    std::filesystem::create_directories(dir_ / "hkcu");
    ::setenv("TELVIRA_HKCU", (dir_ / "hkcu").c_str(), 1);
  }

  TempDir scratch_{"telvira-test"};
  std::filesystem::path dir_;  // scratch_'s folder
};

class SessionTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    session_.strStartDir = dir_.string() + "/";
  }

  Session session_;
};

// Starts and ends the network layer around each test (see lab_fixture.h).
class LabSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(StartInProcessLab(session_, dir_));
  }
  void TearDown() override { EndInProcessLab(); }
};

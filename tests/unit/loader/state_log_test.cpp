// The state log: which key a loader writes into, the writer's wait for the key, the reader.
#include "loader/state_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "loader_test_env.h"
#include "platform/registry.h"

namespace {

// Checks how the log key is chosen from an environment variable, then runs the writer and the
// reader against a registry placed in a temporary folder. The fixture sets TELVIRA_HKCU to that
// folder and swaps the pause of a retry policy for a counter, so a test can assert how often and
// how long a caller would wait without waiting. The same hook lets a test change the registry
// between two attempts, as another process would during the wait. The two key tests need no
// registry and run outside the fixture.
TEST(StateLogKey, TakesTheVariableOnlyForOneSimpleComponentBelowTheDefaultKey) {
  struct Case {
    const char* value;
    const char* key;
  };
  const Case cases[] = {
      {nullptr, "Brenmark/Mulestate/Log"},
      {"Brenmark/Mulestate/Log/run-42_b", "Brenmark/Mulestate/Log/run-42_b"},
      {"Brenmark/Mulestate/Log/A", "Brenmark/Mulestate/Log/A"},
      {"", "Brenmark/Mulestate/Log"},
      {"Brenmark/Mulestate/Log", "Brenmark/Mulestate/Log"},
      {"Brenmark/Mulestate/Log/", "Brenmark/Mulestate/Log"},
      {"Brenmark/Mulestate/Log/a/b", "Brenmark/Mulestate/Log"},
      {"Brenmark/Mulestate/Log/..", "Brenmark/Mulestate/Log"},
      {"Brenmark/Mulestate/Log/a.b", "Brenmark/Mulestate/Log"},
      {"Brenmark/Mulestate/Log/a b", "Brenmark/Mulestate/Log"},
      {"Brenmark/Telvira/Peer", "Brenmark/Mulestate/Log"},
      {"/etc/Brenmark/Mulestate/Log/x", "Brenmark/Mulestate/Log"},
      {"brenmark/mulestate/log/x", "Brenmark/Mulestate/Log"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StateLogKeyFrom(c.value), c.key) << (c.value ? c.value : "(unset)");
}

TEST(StateLogKey, ComesFromTheEnvironment) {
  // The last argument lets setenv replace a value inherited from the shell that started the tests.
  setenv(kStateLogKeyVariable, "Brenmark/Mulestate/Log/p1234", 1);
  EXPECT_EQ(StateLogKey(), "Brenmark/Mulestate/Log/p1234");
  unsetenv(kStateLogKeyVariable);
  EXPECT_EQ(StateLogKey(), kDefaultStateLogKey);
}

class StateLogTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs with the variable set to
  // an empty path.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    setenv("TELVIRA_HKCU", dir_.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("TELVIRA_HKCU"); }

  // A retry whose pauses are counted instead of slept; onPause runs in each.
  StateLogRetry Counted(StateLogRetry retry, std::function<void(int)> onPause = {}) {
    // The lambda captures the fixture, so the returned retry must not outlive the test. The pause
    // is recorded before onPause runs, so the first pause calls onPause(1), not onPause(0).
    retry.pause = [this, onPause](int ms) {
      pauses_.push_back(ms);
      if (onPause) onPause(static_cast<int>(pauses_.size()));
    };
    return retry;
  }

  loadertest::TempDir dir_;
  std::vector<int> pauses_;
  const std::string key_ = "Brenmark/Mulestate/Log";
};

TEST_F(StateLogTest, WriterGivesUpSilentlyAfterTwentyRetriesAndNeverCreatesTheKey) {
  EXPECT_FALSE(WriteStateLog(key_, 3, "Tcp connection failed", Counted(WriterRetry())));
  // The parentheses matter: this is twenty elements of 100, or 20 x 100 ms = 2 s of waiting, while
  // braces would make the two elements 20 and 100.
  EXPECT_EQ(pauses_, std::vector<int>(20, 100));
  EXPECT_FALSE(Registry::KeyExists(key_));
}

TEST_F(StateLogTest, WriterWritesOnceTheKeyAppearsDuringTheRetries) {
  auto createOnFifth = [&](int n) {
    if (n == 5) Registry::CreateKey(key_);
  };
  EXPECT_TRUE(
      WriteStateLog(key_, 3, "Invalid update method", Counted(WriterRetry(), createOnFifth)));
  // The key is created inside the fifth pause, so the next attempt succeeds and there is no sixth
  // pause.
  EXPECT_EQ(pauses_.size(), 5u);
  EXPECT_EQ(Registry::ReadValue(key_, "item3"), "Invalid update method");
}

TEST_F(StateLogTest, ReaderReadsWhatTheWriterWroteAndALaterWriteReplacesIt) {
  ASSERT_TRUE(Registry::CreateKey(key_));
  EXPECT_TRUE(WriteStateLog(key_, 0, "Tcp connection failed", Counted(WriterRetry())));
  EXPECT_TRUE(WriteStateLog(key_, 0, "Transfer firmware finished!", Counted(WriterRetry())));
  // This has to come before the reads, because they count into the same vector and a missing item
  // makes the reader pause.
  EXPECT_TRUE(pauses_.empty());
  EXPECT_EQ(ReadStateLog(key_, 0, Counted(ReaderRetry())), "Transfer firmware finished!");
  EXPECT_EQ(ReadStateLog(key_, 1, Counted(ReaderRetry())), std::nullopt) << "item1 ≠ item0";
}

TEST_F(StateLogTest, ReaderTriesAgainABoundedNumberOfTimes) {
  ASSERT_TRUE(Registry::CreateKey(key_));
  EXPECT_EQ(ReadStateLog(key_, 9, Counted(ReaderRetry())), std::nullopt);
  EXPECT_EQ(pauses_.size(), 3u);

  // The count runs on across calls, so without this the second read would start at pause 4 and n
  // == 2 would never come.
  pauses_.clear();
  auto writeOnSecond = [&](int n) {
    if (n == 2) Registry::WriteValue(key_, "item9", "Can not connect to IP phone", false);
  };
  EXPECT_EQ(ReadStateLog(key_, 9, Counted(ReaderRetry(), writeOnSecond)),
            "Can not connect to IP phone");
  EXPECT_EQ(pauses_.size(), 2u);
}

}  // namespace

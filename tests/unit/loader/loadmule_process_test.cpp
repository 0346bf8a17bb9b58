// The Loadmule program itself, without a display: what it tells on stderr and what it leaves
// in the state log, started as Telvira starts it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "loader/loader_command_line.h"
#include "loader/state_log.h"
#include "loader_test_env.h"
#include "phonesim/session_record.h"
#include "platform/registry.h"

namespace {

using loadertest::DottedText;
using loadertest::LoaderTestAddress;

class LoadmuleProcessTest : public ::testing::Test {
 protected:
  // The registry gets a subfolder of its own, apart from phonesim's state and the loader's output
  // in the same temp folder. The variable is set in this process as well, so Registry calls here
  // read what the child writes.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    hkcu_ = dir_ / "hkcu";
    std::filesystem::create_directory(hkcu_);
    key_ = std::string(kDefaultStateLogKey) + "/proc" + std::to_string(getpid());
    // The key as the test's Telvira would create it.
    setenv("TELVIRA_HKCU", hkcu_.c_str(), 1);
  }
  void TearDown() override { unsetenv("TELVIRA_HKCU"); }

  // Runs Loadmule to its end (at most 30 s); false when it did not end.
  bool RunLoadmule(const std::vector<std::string>& arguments) {
    // The empty values make Child::Start remove both display variables, so the loader has no
    // screen to open a window on, even when the tests run on a desktop.
    const std::map<std::string, std::string> env{{"TELVIRA_HKCU", hkcu_},
                                                 {kStateLogKeyVariable, key_},
                                                 {"DISPLAY", ""},
                                                 {"WAYLAND_DISPLAY", ""}};
    loadertest::Child loader;
    // stdout goes to the same file as stderr, so an empty StderrText means that the loader printed
    // nothing at all.
    if (!loader.Start(LOADMULE_EXE, arguments, env, Stderr())) return false;
    // Only the end is checked, not the exit status. A loader still running after 30 s is killed
    // when the local child goes out of scope.
    return loader.WaitExit(30000) != loadertest::Child::kRunning;
  }
  std::string Stderr() const { return dir_ / "loadmule.err"; }
  std::string StderrText() const { return loadertest::ReadWholeFile(Stderr()); }
  // Needs the key to exist, since is_empty throws for a missing folder; the tests that use it
  // create the key first.
  bool NoValues() const { return std::filesystem::is_empty(Registry::Root() / key_); }

  loadertest::TempDir dir_;
  std::string hkcu_;
  std::string key_;
};

// The key is there and could be written to, so an empty log shows that the loader held back, not
// that it had nowhere to write.
TEST_F(LoadmuleProcessTest, StartedByHandItRefusesAndWritesNothing) {
  ASSERT_TRUE(Registry::CreateKey(key_));
  ASSERT_TRUE(RunLoadmule({}));
  EXPECT_EQ(StderrText(), "Pls run main program.\n");
  EXPECT_TRUE(NoValues());
}

// Only the fixed parts of the text are compared, as the date and time change with each build.
TEST_F(LoadmuleProcessTest, BuildInfoSwitchShowsTheBuildsDateAndTime) {
  ASSERT_TRUE(Registry::CreateKey(key_));
  ASSERT_TRUE(RunLoadmule({"/?"}));
  const std::string text = StderrText();
  EXPECT_EQ(text.rfind("Released info:\n----------------------\nDate:", 0), 0u) << text;
  EXPECT_NE(text.find("\nTime:"), std::string::npos) << text;
  EXPECT_TRUE(NoValues());
}

TEST_F(LoadmuleProcessTest, SendsTheImageAndReportsTheFinishedTransfer) {
  ASSERT_TRUE(Registry::CreateKey(key_));
  const std::string phone = DottedText(LoaderTestAddress(30));
  // A local object, so phonesim is killed before the fixture's dir_ removes the folder that holds
  // its state.
  loadertest::Phones phones;
  ASSERT_TRUE(phones.Start(dir_, phone, {}));
  std::filesystem::create_directory(dir_ / "fw dir");
  const std::string path = dir_ / "fw dir/orvo image 2.bin";
  const std::string image(1000, '\x5A');
  ASSERT_TRUE(loadertest::WriteWholeFile(path, image));

  // Telvira passes the whole line as one argument.
  ASSERT_TRUE(RunLoadmule({BuildLoaderCommandLine(phone, 12, path, 5, 4)}));
  // Row 12 of the line comes back as the log entry for item 12. The transfer succeeded, so nothing
  // is printed either.
  EXPECT_EQ(ReadStateLog(key_, 12), "Transfer firmware finished!");
  EXPECT_EQ(StderrText(), "");

  const auto sessions = phonesim::WaitForSessions(phones.StateDir(), phone, 1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].outcome, "ok");
  std::string padded = image;
  // 1024 and 0xFF are written out here without asking the loader's own size rule, so a mistake in
  // that rule would show: 1000 bytes are followed by 24 of padding.
  padded.resize(1024, '\xFF');
  EXPECT_EQ(sessions[0].firmwareSize, 1024u);
  EXPECT_EQ(sessions[0].firmwareCrc, phonesim::Crc32(padded.data(), padded.size()));
}

// "192.168.1" is one number short, so the run ends without a phone. The message under item 3 shows
// that token, address and row were each found in their own argument.
TEST_F(LoadmuleProcessTest, LineSplitOverSeveralArgumentsIsReadTheSame) {
  ASSERT_TRUE(Registry::CreateKey(key_));
  const std::string path = dir_ / "fw.bin";
  ASSERT_TRUE(loadertest::WriteWholeFile(path, "x"));
  ASSERT_TRUE(RunLoadmule({kLauncherToken, "192.168.1", "3", path, "1", "0"}));
  EXPECT_EQ(ReadStateLog(key_, 3), "Can not connect to IP phone");
}

// CreateKey is left out on purpose. The transfer fails because "no-phone" is no address, and its
// outcome has nowhere to go; the loader must still end, print nothing and leave the key missing.
TEST_F(LoadmuleProcessTest, WithoutTheStateLogKeyItGivesUpQuietly) {
  const std::string path = dir_ / "fw.bin";
  ASSERT_TRUE(loadertest::WriteWholeFile(path, "x"));
  ASSERT_TRUE(RunLoadmule({BuildLoaderCommandLine("no-phone", 3, path, 1, 0)}));
  EXPECT_EQ(StderrText(), "");
  EXPECT_FALSE(Registry::KeyExists(key_)) << "the loader never creates the key";
}

}  // namespace

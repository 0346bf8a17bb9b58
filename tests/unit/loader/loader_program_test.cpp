// Loadmule's run without its windows: start-up and end, and the main dialog's initialisation
// (the command-line check and the one state-log value of a transfer).
#include "loader/loader_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "link/link_config.h"
#include "link/rj45_thread.h"
#include "loader/state_log.h"
#include "loader/transfer_progress.h"
#include "loader_test_env.h"
#include "platform/build_info.h"
#include "platform/registry.h"
#include "platform/ui_host.h"

namespace {

// The defaulted comparison covers text and style, so a right text shown in the wrong style fails
// too.
struct Box {
  std::string text;
  MessageStyle style;
  bool operator==(const Box&) const = default;
};

class RecordingHost : public UiHost {
 public:
  // Answers at once with OK, so a run that shows a box goes on without anyone to press a button.
  PendingAnswer Ask(Question question) override {
    boxes.push_back({question.text, question.style});
    return PendingAnswer::Given(MessageAnswer::kOk, AnsweredBy::kUser);
  }
  std::vector<Box> boxes;
};

class LoaderProgramTest : public ::testing::Test {
 protected:
  // A state-log key inherited from the caller's environment would send the values elsewhere, so it
  // is removed first. The default key is created here because the loader does not create it.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    setenv("TELVIRA_HKCU", dir_.path().c_str(), 1);
    unsetenv(kStateLogKeyVariable);
    ASSERT_TRUE(Registry::CreateKey(kDefaultStateLogKey));
    ASSERT_TRUE(StartLoadmule(host_));
  }
  // StartLoadmule changes the program name for the whole process, so it is put back to Telvira for
  // the tests that follow.
  void TearDown() override {
    StopLoadmule();
    SetLinkVariantTelvira();
    Profile::SetProgram("Telvira");
    unsetenv(kStateLogKeyVariable);
    unsetenv("TELVIRA_HKCU");
  }

  LoaderDialogResult Run(const std::vector<std::string>& arguments) {
    return RunLoaderDialog(arguments, host_, noWindow_);
  }

  // Keys are folders under the registry's root. The key must exist, because is_empty throws for a
  // missing folder, and a subkey makes it count as not empty.
  bool StateLogEmpty(const std::string& key = kDefaultStateLogKey) const {
    const auto dir = Registry::Root() / key;
    return std::filesystem::is_empty(dir);
  }

  loadertest::TempDir dir_;
  RecordingHost host_;
  NoTransferProgress noWindow_;
};

TEST_F(LoaderProgramTest, StartsAsLoadmule) {
  EXPECT_EQ(Profile::Program(), "Loadmule");
  EXPECT_TRUE(host_.boxes.empty());
}

// The first field must match exactly: another case, an added "2" or a blank after "/?" each lead
// to the refusal. Leading tabs are skipped, so in "\t/?\tTvLoadmule" the switch is the first field
// and wins over the token behind it.
TEST_F(LoaderProgramTest, WithoutTheLauncherTokenOnlyTheRefusalOrTheBuildInfoIsShown) {
  struct Case {
    std::vector<std::string> arguments;
    LoaderDialogResult result;
    Box box;
  };
  const Box refusal{"Pls run main program.", MessageStyle::kPlain};
  const Box info{ThisBuildInfoText(), MessageStyle::kInformation};
  const Case cases[] = {
      {{}, LoaderDialogResult::kRefused, refusal},
      {{"tvloadmule\t1.2.3.4\t1\t/f\t1\t0"}, LoaderDialogResult::kRefused, refusal},
      {{"TvLoadmule2\t1.2.3.4"}, LoaderDialogResult::kRefused, refusal},
      {{"/?"}, LoaderDialogResult::kBuildInfo, info},
      {{"\t/?\tTvLoadmule"}, LoaderDialogResult::kBuildInfo, info},
      {{"/? "}, LoaderDialogResult::kRefused, refusal},
  };
  for (const Case& c : cases) {
    host_.boxes.clear();
    EXPECT_EQ(Run(c.arguments), c.result);
    EXPECT_EQ(host_.boxes, std::vector<Box>{c.box});
  }
  EXPECT_TRUE(StateLogEmpty());
  // rfind with position 0 finds only a match at the very start, so the date and time that follow
  // may vary from build to build.
  EXPECT_EQ(ThisBuildInfoText().rfind("Released info:\n----------------------\nDate:", 0), 0u);
}

TEST_F(LoaderProgramTest, TransferWritesItsOutcomeAsTheRowsValueAndShowsNothing) {
  // An address that is no dotted quad fails at once, without a connection attempt.
  loadertest::WriteWholeFile(dir_ / "fw.bin", "x");
  // Item 0 is the row, and it names the value: "item0". The outcome goes to the log only, so no
  // box may appear.
  EXPECT_EQ(Run({BuildLoaderCommandLine("not-a-phone", 0, dir_ / "fw.bin", 1, 0)}),
            LoaderDialogResult::kTransferred);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(Registry::ReadValue(kDefaultStateLogKey, "item0"), "Can not connect to IP phone");
}

TEST_F(LoaderProgramTest, StateLogKeyOfTheEnvironmentKeepsRunsApart) {
  const std::string own = std::string(kDefaultStateLogKey) + "/run7";
  ASSERT_TRUE(Registry::CreateKey(own));
  // Set after SetUp has already called StartLoadmule, so the variable has to be read when the
  // dialog runs.
  setenv(kStateLogKeyVariable, own.c_str(), 1);
  loadertest::WriteWholeFile(dir_ / "fw.bin", "x");
  // "10.1.1" has only three numbers and is no address, so the run fails without a connection. The
  // arguments come one by one here and are joined first.
  EXPECT_EQ(Run({"TvLoadmule", "10.1.1", "12", dir_ / "fw.bin", "3", "2"}),
            LoaderDialogResult::kTransferred);
  EXPECT_EQ(Registry::ReadValue(own, "item12"), "Can not connect to IP phone");
  // StateLogEmpty would not do here: run7 lies inside the default key, which is therefore never
  // empty in this test.
  EXPECT_FALSE(Registry::ReadValue(kDefaultStateLogKey, "item12").has_value());
}

}  // namespace

/*
 * Drives StartRunCommand over a table of three phones, with a lambda in place of the options
 * dialog and a scripted host for the messages. A refused command gives a null run, and the count
 * of dialog calls shows whether it got as far as the dialog. A started run is followed through its
 * event queue to Finish().
 */
#include "app/run_commands.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/session.h"
#include "push/update_setting_options.h"
#include "support/scripted_ui_host.h"

namespace {

class StartRunCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row 1 alone has failed, so a kFailed run has exactly one phone.
    for (const char* result : {"-", "Fail: Config", "-"}) {
      PhoneTable::Row row;
      row[0] = result;
      session.phoneTable.AppendRow(row);
    }
  }
  Session session;
  ScriptedUiHost host;
  int dialogs = 0;
};

TEST_F(StartRunCommandTest, CancelledDialogStartsNothing) {
  // A leftover value, so that the zero checked below can only come from the command's own
  // clearing.
  session.byFdbBuffer[0] = 7;
  auto started = StartRunCommand(session, {RunKind::kSetting, RunChoice::kAll}, {}, host,
                                 [this](UpdateSettingOptions&) { return ++dialogs, false; });
  EXPECT_EQ(started, nullptr);
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(session.bBusy);
  EXPECT_EQ(session.byFdbBuffer[0], 0);  // cleared before the dialog
}

TEST_F(StartRunCommandTest, EmptyWorkListOpensNoDialog) {
  auto dialog = [this](UpdateSettingOptions&) { return ++dialogs, true; };
  EXPECT_FALSE(
      StartRunCommand(session, {RunKind::kSetting, RunChoice::kSelected}, {}, host, dialog));
  // Row 1 was the only failed one; with this text the kFailed work list is empty.
  session.phoneTable.SetCell(1, 0, "Success: Config");
  EXPECT_FALSE(StartRunCommand(session, {RunKind::kSetting, RunChoice::kFailed}, {}, host, dialog));
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{"you haven't select any phone!",
                                                    "there haven't any failure state phone!"}));
}

TEST_F(StartRunCommandTest, NoRunWhileBusyOrDuringPass2) {
  auto dialog = [this](UpdateSettingOptions&) { return ++dialogs, true; };
  // The flags are set one at a time, so each has to block the run by itself.
  session.bBusy = true;
  EXPECT_FALSE(StartRunCommand(session, {RunKind::kSetting, RunChoice::kAll}, {}, host, dialog));
  session.bBusy = false;
  session.bPass2Running = true;
  EXPECT_FALSE(StartRunCommand(session, {RunKind::kSetting, RunChoice::kAll}, {}, host, dialog));
  EXPECT_EQ(dialogs, 0);
}

// The build puts every program in one folder: the loader is found beside this one.
TEST_F(StartRunCommandTest, FirmwareFindsItsLoaderBesideTheProgram) {
  // A null run alone would not tell a found loader from a missing one; the absence of a message
  // does.
  EXPECT_FALSE(StartRunCommand(session, {RunKind::kFirmware, RunChoice::kAll}, {}, host, {}));
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_FALSE(session.bBusy);
}

TEST_F(StartRunCommandTest, OkStartsTheRunWithTheTickedParts) {
  // Without an update log file the run reports that at once and gives the commands back.
  bool sawConfig = false;
  // Atomic, so that the wake callback may count on another thread than the test's.
  std::atomic<int> wakes{0};
  auto run = StartRunCommand(
      session, {RunKind::kSetting, RunChoice::kFailed}, {}, host,
      [&](UpdateSettingOptions& options) {
        options.nUpdateConfig = 1;
        sawConfig = true;
        return true;
      },
      [&] { ++wakes; });
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(sawConfig);
  ASSERT_TRUE(run->Events().WaitForEvent(10000));
  const auto events = run->Events().TakeAll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, RunEvent::Kind::kRunEnded);
  // The end event does not free the commands: bBusy stays set until Finish(), so whoever takes the
  // event must still call it.
  EXPECT_TRUE(session.bBusy);
  run->Finish();
  EXPECT_FALSE(session.bBusy);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(run->Phones(), 1u);  // the failed row alone
}

}  // namespace

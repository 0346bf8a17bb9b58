#include "app/main_window_rules.h"

#include <gtest/gtest.h>

#include "app/telvira_globals.h"
#include "support/scripted_ui_host.h"

namespace {

class MainWindowRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTelviraGlobals(); }
  void TearDown() override { ResetTelviraGlobals(); }
  ScriptedUiHost host;
};

TEST_F(MainWindowRulesTest, ContextMenu) {
  struct Case {
    bool rows, busy, pass2;
    ContextMenuDecision decision;
    bool told;
  };
  const Case cases[] = {
      {true, false, false, ContextMenuDecision::kShow, false},
      {false, false, false, ContextMenuDecision::kNothing, false},
      {true, false, true, ContextMenuDecision::kNothing, false},
      {true, true, false, ContextMenuDecision::kRefused, true},
      {false, true, false, ContextMenuDecision::kRefused, true},
  };
  for (const Case& c : cases) {
    ResetTelviraGlobals();
    host.Clear();
    if (c.rows) phoneTable.AppendRow({});
    bBusy = c.busy;
    bPass2Running = c.pass2;
    EXPECT_EQ(DecideContextMenu(host), c.decision) << c.rows << c.busy << c.pass2;
    if (c.told)
      EXPECT_EQ(host.Texts(), (std::vector<std::string>{"update processing, pls wait..."}));
    else
      EXPECT_TRUE(host.Texts().empty());
  }
}

TEST_F(MainWindowRulesTest, CloseIsRefusedOnlyWhileBusy) {
  EXPECT_TRUE(MayCloseMainWindow(host));
  EXPECT_TRUE(host.Texts().empty());
  bBusy = true;
  EXPECT_FALSE(MayCloseMainWindow(host));
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{"update processing, pls wait..."}));
  EXPECT_EQ(host.Messages()[0].style, MessageStyle::kPlain);
}

TEST_F(MainWindowRulesTest, RunGraysAllSixAndItsEndEnablesThem) {
  ApplyWindowState(host, WindowState::kRunInProgress);
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kUpdateSetting, cmd::kUpdateFirmware,
                cmd::kCreateTemplate})
    EXPECT_EQ(host.Enabled(c), false) << c;
  ApplyWindowState(host, WindowState::kRunEnded);
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kUpdateSetting, cmd::kUpdateFirmware,
                cmd::kCreateTemplate})
    EXPECT_EQ(host.Enabled(c), true) << c;
}

TEST_F(MainWindowRulesTest, StatesTouchOnlyTheirCommands) {
  // File > Close during pass 2 must not enable Open again; pass 1 leaves the update commands.
  ApplyWindowState(host, WindowState::kAfterClose);
  EXPECT_EQ(host.CommandStates(),
            (std::map<int, bool>{{cmd::kUpdateSetting, false}, {cmd::kUpdateFirmware, false}}));
  host.Clear();
  ApplyWindowState(host, WindowState::kLoadingPass1);
  EXPECT_FALSE(host.Enabled(cmd::kUpdateSetting).has_value());
  EXPECT_EQ(host.Enabled(cmd::kOpen), false);
  host.Clear();
  ApplyWindowState(host, WindowState::kLoadedFailed);
  EXPECT_EQ(host.Enabled(cmd::kUpdateSetting), false);
  EXPECT_EQ(host.Enabled(cmd::kUpdateFirmware), true);
}

}  // namespace

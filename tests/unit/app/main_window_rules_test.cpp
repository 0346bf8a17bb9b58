#include "app/main_window_rules.h"

#include <gtest/gtest.h>

#include "app/session.h"
#include "config/command_numbers.h"
#include "support/scripted_ui_host.h"

namespace {

class MainWindowRulesTest : public ::testing::Test {
 protected:
  Session session;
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
    Session session;
    host.Clear();
    if (c.rows) session.phoneTable.AppendRow({});
    session.bBusy = c.busy;
    session.bPass2Running = c.pass2;
    EXPECT_EQ(DecideContextMenu(session, host), c.decision) << c.rows << c.busy << c.pass2;
    if (c.told)
      EXPECT_EQ(host.Texts(), (std::vector<std::string>{"update processing, pls wait..."}));
    else
      EXPECT_TRUE(host.Texts().empty());
  }
}

TEST_F(MainWindowRulesTest, CloseIsRefusedOnlyWhileBusy) {
  EXPECT_TRUE(MayCloseMainWindow(session, host));
  EXPECT_TRUE(host.Texts().empty());
  session.bBusy = true;
  EXPECT_FALSE(MayCloseMainWindow(session, host));
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{"update processing, pls wait..."}));
  EXPECT_EQ(host.Messages()[0].style, MessageStyle::kPlain);
}

TEST_F(MainWindowRulesTest, StatesTouchOnlyTheirCommands) {
  ApplyWindowState(host, WindowState::kJustOpened);
  EXPECT_EQ(host.CommandStates(), (std::map<int, bool>{{cmd::kOpen, true},
                                                       {cmd::kClose, true},
                                                       {cmd::kExit, true},
                                                       {cmd::kCreateTemplate, true},
                                                       {cmd::kUpdateSetting, false},
                                                       {cmd::kUpdateFirmware, false}}));
  // File > Close during pass 2 must not enable Open again.
  host.Clear();
  ApplyWindowState(host, WindowState::kAfterClose);
  EXPECT_EQ(host.CommandStates(),
            (std::map<int, bool>{{cmd::kUpdateSetting, false}, {cmd::kUpdateFirmware, false}}));
}

TEST_F(MainWindowRulesTest, StopIsEnabledOnlyWhileARunGoesOnUnstopped) {
  const struct {
    RunActivity activity;
    bool enabled;
  } cases[] = {
      {RunActivity::kIdle, false}, {RunActivity::kRunning, true}, {RunActivity::kStopping, false}};
  for (const auto& c : cases) {
    host.Clear();
    ApplyRunActivity(host, c.activity);
    EXPECT_EQ(host.CommandStates(), (std::map<int, bool>{{cmd::kStopRun, c.enabled}}))
        << static_cast<int>(c.activity);
  }
}

}  // namespace

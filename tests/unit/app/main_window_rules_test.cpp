/*
 * Checks the main window's two gates, the context menu and the close, against a Session's flags
 * and a ScriptedUiHost that keeps what the user is told. Each decision is checked together with
 * its message, so a refusal that falls silent fails here just as one that lets the action through.
 */
#include "app/main_window_rules.h"

#include <gtest/gtest.h>

#include "app/session.h"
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
  // Busy counts even with an empty list, which still gets kRefused and the message; pass 2 turns
  // the menu down without a word.
  const Case cases[] = {
      {true, false, false, ContextMenuDecision::kShow, false},
      {false, false, false, ContextMenuDecision::kNothing, false},
      {true, false, true, ContextMenuDecision::kNothing, false},
      {true, true, false, ContextMenuDecision::kRefused, true},
      {false, true, false, ContextMenuDecision::kRefused, true},
  };
  for (const Case& c : cases) {
    // Shadows the fixture's session so that no rows or flags carry over between cases.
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

}  // namespace

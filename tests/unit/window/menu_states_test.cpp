#include "window/menu_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "config/config_load.h"

namespace {

using C = MenuCommand;

LoadOutcome Outcome(LoadOutcome::Result result, bool checksFailed = false) {
  LoadOutcome outcome;
  outcome.result = result;
  outcome.checksFailed = checksFailed;
  return outcome;
}
const LoadOutcome kPassed = Outcome(LoadOutcome::kLoaded);
const LoadOutcome kChecksFailed = Outcome(LoadOutcome::kLoaded, true);
const LoadOutcome kCannotOpen = Outcome(LoadOutcome::kOpenFailed);
const LoadOutcome kNoHeader = Outcome(LoadOutcome::kNoHeader);

using Step = std::function<void(MenuStanding&)>;
Step LoadEnds(const LoadOutcome& outcome, int rows) {
  return [outcome, rows](MenuStanding& m) {
    m.OnLoadStarted();
    m.OnLoadEnded(outcome, rows);
  };
}
const Step kLoadStarts = [](MenuStanding& m) { m.OnLoadStarted(); };
const Step kFileCloses = [](MenuStanding& m) { m.OnFileClosed(); };
Step RunIs(RunActivity activity) {
  return [activity](MenuStanding& m) { m.OnRunActivity(activity); };
}

std::set<C> EnabledOf(const MenuStanding& m) {
  std::set<C> enabled;
  for (C command : kStandingCommands)
    if (m.Enabled(command)) enabled.insert(command);
  return enabled;
}

// Open, Close, Exit and Create Template with Restore from Backup, which follows Open.
const std::set<C> kIdleWindow = {C::kOpen, C::kClose, C::kExit, C::kCreateTemplate,
                                 C::kRestoreFromBackup};
std::set<C> With(std::set<C> commands, std::initializer_list<C> more) {
  commands.insert(more);
  return commands;
}
const std::set<C> kFirmwareToo = With(kIdleWindow, {C::kUpdateFirmware});
// Compare follows Update Setting, Refresh from Phones follows Compare.
const std::set<C> kEverything =
    With(kFirmwareToo, {C::kUpdateSetting, C::kCompareWithPhones, C::kRefreshFromPhones});

TEST(MenuStandingTest, EachEventLeavesItsCommandsEnabled) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::set<C> enabled;
  };
  const Case cases[] = {
      {"a window that has just opened", {}, kIdleWindow},
      // While the load runs (pass 1, then pass 2 on its thread) Open, Close, Update Setting and
      // Update FirmWare are gray, whatever the load before left: the load's thread fills the
      // table.
      {"during a load", {kLoadStarts}, {C::kExit, C::kCreateTemplate}},
      {"during a load after one that passed",
       {LoadEnds(kPassed, 3), kLoadStarts},
       {C::kExit, C::kCreateTemplate}},
      {"after a load whose checks passed", {LoadEnds(kPassed, 3)}, kEverything},
      {"after a load whose checks failed", {LoadEnds(kChecksFailed, 3)}, kFirmwareToo},
      {"after a load that gave no phones", {LoadEnds(kPassed, 0)}, kIdleWindow},
      {"after a load that gave none after one that gave phones",
       {LoadEnds(kPassed, 3), LoadEnds(kPassed, 0)},
       kIdleWindow},
      // A load that ends early gives back Open only: the updates stay as the table's last load
      // left them, gray once the table is empty.
      {"an early end after a load that passed",
       {LoadEnds(kPassed, 3), LoadEnds(kCannotOpen, 3)},
       kEverything},
      {"an early end after a load whose checks failed",
       {LoadEnds(kChecksFailed, 3), LoadEnds(kCannotOpen, 3)},
       kFirmwareToo},
      {"an early end in a new window", {LoadEnds(kCannotOpen, 0)}, kIdleWindow},
      {"an early end that emptied the table",
       {LoadEnds(kPassed, 3), LoadEnds(kNoHeader, 0)},
       kIdleWindow},
      {"File > Close", {LoadEnds(kPassed, 3), kFileCloses}, kIdleWindow},
      // A Close that still reaches the window during a load (its key) empties nothing: the
      // load's outcome decides.
      {"File > Close during a load", {kLoadStarts, kFileCloses}, {C::kExit, C::kCreateTemplate}},
      {"the end of a load that passed after a Close during it",
       {kLoadStarts, kFileCloses, [](MenuStanding& m) { m.OnLoadEnded(kPassed, 3); }},
       kEverything},
      // A run grays Update Setting, Update FirmWare, Create Template, Open, Close and Exit (and
      // what follows them) until it ends; Stop follows the run.
      {"a run", {LoadEnds(kPassed, 3), RunIs(RunActivity::kRunning)}, {C::kStopRun}},
      {"a run asked to stop",
       {LoadEnds(kPassed, 3), RunIs(RunActivity::kRunning), RunIs(RunActivity::kStopping)},
       {}},
      {"a run that has ended",
       {LoadEnds(kPassed, 3), RunIs(RunActivity::kRunning), RunIs(RunActivity::kIdle)},
       kEverything},
      {"a run without a load", {RunIs(RunActivity::kRunning)}, {C::kStopRun}},
      {"a run without a load that has ended",
       {RunIs(RunActivity::kRunning), RunIs(RunActivity::kIdle)},
       kIdleWindow},
      // The run's end gives back what the load allowed, not more.
      {"a firmware run after checks that failed",
       {LoadEnds(kChecksFailed, 3), RunIs(RunActivity::kRunning), RunIs(RunActivity::kIdle)},
       kFirmwareToo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuStanding menus;
    for (const Step& step : c.steps) step(menus);
    EXPECT_EQ(EnabledOf(menus), c.enabled);
    EXPECT_EQ(menus.Enabled(C::kCompareWithPhones), menus.Enabled(C::kUpdateSetting));
    EXPECT_EQ(menus.Enabled(C::kRefreshFromPhones), menus.Enabled(C::kCompareWithPhones));
    EXPECT_EQ(menus.Enabled(C::kRestoreFromBackup), menus.Enabled(C::kOpen));
  }
}

TEST(RunCommandFor, ToolsCommandsEqualTheUpdateAllEntries) {
  struct Case {
    MenuCommand command;
    RunKind kind;
    RunChoice choice;
  };
  const Case cases[] = {
      {C::kUpdateSetting, RunKind::kSetting, RunChoice::kAll},
      {C::kUpdateAllSetting, RunKind::kSetting, RunChoice::kAll},
      {C::kUpdateFirmware, RunKind::kFirmware, RunChoice::kAll},
      {C::kUpdateAllFirmware, RunKind::kFirmware, RunChoice::kAll},
      {C::kUpdateFailureSetting, RunKind::kSetting, RunChoice::kFailed},
      {C::kUpdateFailureFirmware, RunKind::kFirmware, RunChoice::kFailed},
      {C::kUpdateSelectedSetting, RunKind::kSetting, RunChoice::kSelected},
      {C::kUpdateSelectedFirmware, RunKind::kFirmware, RunChoice::kSelected},
      {C::kCompareWithPhones, RunKind::kCompare, RunChoice::kAll},
      {C::kCompareAllWithPhones, RunKind::kCompare, RunChoice::kAll},
      {C::kCompareFailureWithPhones, RunKind::kCompare, RunChoice::kFailed},
      {C::kCompareSelectedWithPhones, RunKind::kCompare, RunChoice::kSelected},
  };
  for (const Case& c : cases) {
    auto run = RunCommandFor(c.command);
    ASSERT_TRUE(run) << static_cast<int>(c.command);
    EXPECT_EQ(run->kind, c.kind) << static_cast<int>(c.command);
    EXPECT_EQ(run->choice, c.choice) << static_cast<int>(c.command);
  }
  for (C other :
       {C::kOpen, C::kClose, C::kExit, C::kStopRun, C::kRestoreFromBackup, C::kRefreshFromPhones})
    EXPECT_FALSE(RunCommandFor(other)) << static_cast<int>(other);
}

}  // namespace

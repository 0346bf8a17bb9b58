// Runs over a lab fleet from the window: several phones at once, the status bar's progress and
// reasons, the list following the run, Stop in the middle of a setting and of a firmware run,
// a window that stays responsive while 200 phones are updated 20 at once, and two phones' boxes
// asked at once. phonesim serves 192.168.1.11-210: 11-40 answer each request 10 ms late, 41-210
// 3 ms late, 15 and 27 refuse; nothing answers at 192.168.1.250; 221 and 222 close their link in
// the middle of a read. Runs in the lab's tool namespace under its own Xvfb.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/run_base.h"
#include "app/session.h"
#include "main_window_fixture.h"
#include "support/text_match.h"
#include "ui/command_ids.h"
#include "ui/phone_list_ctrl.h"
#include "ui/run_status_bar.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRefusing[] = {15, 27};
constexpr int kAbsent = 250;
// Close their link after 20 replies, in the middle of the block's read.
const std::vector<int> kDropping = {221, 222};

std::string Address(int host) { return "192.168.1." + std::to_string(host); }
std::string Mac(int host) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1f:c6:3a:20:%02x", host);
  return mac;
}

class FleetRunTest : public MainWindowTest {
 protected:
  void SetUp() override {
    if (std::getenv("TELVIRA_LAB_STATE") == nullptr) GTEST_SKIP() << "not inside the lab";
    MainWindowTest::SetUp();
  }

  // Loads a fleet of the phones at these host numbers of 192.168.1.0/24, one row each, in
  // this order; firmware: item 29 of every row.
  void LoadFleet(const std::vector<int>& hosts, bool firmware = false) {
    std::string text =
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29\n"
        "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,"
        "Digest Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,"
        "Secondary DNS server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF "
        "Relay,SIP Dest Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset "
        "volume,Speaker volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware\n";
    for (int host : hosts) {
      const std::string number = std::to_string(3000 + host);
      text += "-,-," + Mac(host) + "," + Address(host) + "," + number + ",ext" + number + ",pw" +
              number +
              ",255.255.255.0,192.168.1.1,192.168.1.1,NULL,ENABLE,192.168.1.5,voip.office.lan,"
              "RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,192.168.1.1,61,NO," +
              (firmware ? "YES" : "NO") + "\n";
    }
    const std::filesystem::path path = work / "fleet.csv";
    std::ofstream(path, std::ios::binary) << text;
    Load(path.string());
    ASSERT_TRUE(script.Messages().empty()) << script.Messages()[0].text;
    ASSERT_EQ(window->PhoneList().GetItemCount(), static_cast<int>(hosts.size()));
  }

  // Tools > Update Setting with the phone's own settings, phonesAtOnce at once, stopping at each
  // phone's error box.
  void StartSettingRun(int phonesAtOnce) {
    OnNextModalDialog([phonesAtOnce](wxDialog& dialog) {
      dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(1016))->SetValue(phonesAtOnce);
      dynamic_cast<wxCheckBox*>(dialog.FindWindow(1006))->SetValue(true);
      dynamic_cast<wxCheckBox*>(dialog.FindWindow(1018))->SetValue(true);
      ClickButton(dialog, 1013);
    });
    SendCommand(*window, cmd::kUpdateSetting);
    ASSERT_TRUE(window->State().bBusy);
  }

  int DoneSoFar() const {
    const RunProgress* progress = window->Watch().Progress();
    return progress != nullptr ? progress->Done() : -1;
  }
  bool RunFinished() const { return window->LastRun() && window->LastRun()->Finished(); }

  std::string StatusField(int field) const {
    return window->GetStatusBar()->GetStatusText(field).utf8_string();
  }
  bool StopOffered() {
    const wxButton& stop = window->RunStatusBar().StopButton();
    return MenuEnabled(*window, cmd::kStopRun) && stop.IsShown() && stop.IsEnabled();
  }
  int RowsShowing(const std::string& status) const {
    int rows = 0;
    for (int row = 0; row < window->PhoneList().GetItemCount(); ++row)
      rows += Shown(row, 0) == status;
    return rows;
  }
  // The row the run started last is on the screen.
  bool LastStartedRowVisible() const {
    const RunProgress* progress = window->Watch().Progress();
    if (progress == nullptr || progress->LastStarted() < 0) return false;
    const int row = window->LastRun() ? progress->LastStarted() : -1;
    const CPhoneListCtrl& list = window->PhoneList();
    const long top = list.GetTopItem();
    return row >= top && row < top + list.GetCountPerPage();
  }
};

std::vector<int> Hosts(int first, int last) {
  std::vector<int> hosts;
  for (int host = first; host <= last; ++host) hosts.push_back(host);
  return hosts;
}

TEST_F(FleetRunTest, TenAtOnceShowProgressAndEachFailuresReason) {
  std::vector<int> hosts = Hosts(11, 40);
  hosts.push_back(kAbsent);
  LoadFleet(hosts);
  const int total = static_cast<int>(hosts.size());
  EXPECT_FALSE(StopOffered());
  StartSettingRun(10);
  EXPECT_TRUE(StopOffered());

  // The first ten are through, the run goes on: the bar counts and estimates.
  ASSERT_TRUE(WaitUntil([&] { return DoneSoFar() >= 12 || RunFinished(); }, 60000));
  ASSERT_FALSE(RunFinished()) << "the run ended before it could be watched";
  const std::string shown = StatusField(0);
  const auto match = MatchWhole(shown,
                                "([0-9]+) of 31 phones done, [0-9]+ failed, 0:[0-9]{2} elapsed, "
                                "about [0-9]+:[0-9]{2} left");
  ASSERT_TRUE(match) << shown;
  EXPECT_GE(std::stoi((*match)[1]), 12);
  const int updating = RowsShowing("setting,updating...");
  EXPECT_GE(updating, 1);
  EXPECT_LE(updating, 10);
  EXPECT_TRUE(LastStartedRowVisible());

  // The row of a phone that refused, selected while the run goes on, says why it failed.
  ASSERT_TRUE(WaitUntil([&] { return Shown(16, 0) == "Fail: Config"; }, 60000));
  Select({16});
  ASSERT_TRUE(WaitUntil([&] { return !StatusField(1).empty(); }));
  EXPECT_EQ(StatusField(1), Address(27) + ": refused by the phone");
  EXPECT_FALSE(RunFinished());
  SaveScreenshot(*window, "fleet-run-progress.png");

  ASSERT_TRUE(WaitUntil([&] { return RunFinished(); }, 120000));
  Pump();
  const int failed = static_cast<int>(std::size(kRefusing)) + 1;
  EXPECT_EQ(StatusField(0).rfind("Run ended: " + std::to_string(total - failed) + " updated, " +
                                     std::to_string(failed) + " failed of 31 phones in ",
                                 0),
            0u)
      << StatusField(0);
  EXPECT_FALSE(StopOffered());
  EXPECT_EQ(RowsShowing("Success: Config"), total - failed);
  EXPECT_EQ(RowsShowing("Fail: Config"), failed);
  const std::string summary = std::to_string(total) + " phones on CSVFile together.\n" +
                              std::to_string(total - failed) + " update success!\n" +
                              std::to_string(failed) + " Failed!\nPlease check update Log file!";
  EXPECT_EQ(script.Texts(), std::vector<std::string>{summary});

  // The reasons stay with their rows after the run; a phone that succeeded has none.
  Select({30});
  EXPECT_EQ(StatusField(1).rfind(Address(kAbsent) + ": ", 0), 0u) << StatusField(1);
  Select({0});
  EXPECT_EQ(StatusField(1), "");
}

TEST_F(FleetRunTest, StopInTheMiddleLeavesTheRestNotUpdated) {
  LoadFleet(Hosts(11, 40));
  StartSettingRun(3);
  ASSERT_TRUE(WaitUntil([&] { return DoneSoFar() >= 4; }, 60000));
  ASSERT_FALSE(RunFinished());

  // The user scrolls back to the top: the list stays there while phones go on starting.
  window->PhoneList().EnsureVisible(0);
  Pump();
  const long topBefore = window->PhoneList().GetTopItem();
  ASSERT_EQ(topBefore, 0);
  const int startedBefore = window->Watch().Progress()->LastStarted();
  ASSERT_TRUE(WaitUntil(
      [&] { return window->Watch().Progress()->LastStarted() >= startedBefore + 3; }, 30000));
  EXPECT_EQ(window->PhoneList().GetTopItem(), 0);

  // The status bar's button, as a user clicks it.
  wxButton& stop = window->RunStatusBar().StopButton();
  wxCommandEvent click(wxEVT_BUTTON, stop.GetId());
  click.SetEventObject(&stop);
  stop.ProcessWindowEvent(click);
  Pump();
  EXPECT_FALSE(StopOffered());
  EXPECT_EQ(StatusField(0).rfind("Stopping: ", 0), 0u) << StatusField(0);
  EXPECT_TRUE(stop.IsShown());  // gray until the phones in flight are through

  ASSERT_TRUE(WaitUntil([&] { return RunFinished(); }, 60000));
  Pump();
  const RunResult& result = window->LastRun()->Result();
  EXPECT_TRUE(result.stopped);
  int reached = 0;
  for (const PhoneOutcome& phone : result.phones) reached += phone.status != kRunStoppedStatus;
  // The phones in flight finished; none of those after them was started.
  EXPECT_GE(reached, startedBefore + 4);
  EXPECT_LT(reached, 30);
  for (int row = 0; row < 30; ++row) {
    const std::string status = Shown(row, 0);
    if (row < reached)
      EXPECT_TRUE(status == "Success: Config" || status == "Fail: Config") << row << status;
    else
      EXPECT_EQ(status, kRunStoppedStatus) << row;
  }
  EXPECT_EQ(StatusField(0).rfind("Run stopped: ", 0), 0u) << StatusField(0);
  EXPECT_NE(StatusField(0).find(std::to_string(30 - reached) + " not updated of 30 phones"),
            std::string::npos)
      << StatusField(0);
  EXPECT_FALSE(result.resultsTablePath.empty());
  Select({29});
  EXPECT_EQ(StatusField(1).rfind(Address(40) + ": ", 0), 0u) << StatusField(1);
  EXPECT_FALSE(StopOffered());
  EXPECT_FALSE(stop.IsShown());
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kUpdateSetting, cmd::kUpdateFirmware,
                cmd::kCreateTemplate})
    EXPECT_TRUE(MenuEnabled(*window, c)) << c;
}

// How long the calling thread has been ready to run but waiting for a core, as the kernel
// counts it (its run delay).
Clock::duration WaitedForACore() {
  std::ifstream stat("/proc/thread-self/schedstat");
  unsigned long long onCore = 0, waited = 0;
  stat >> onCore >> waited;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(waited));
}

TEST_F(FleetRunTest, TwoHundredPhonesTwentyAtOnceLeaveTheWindowResponsive) {
  LoadFleet(Hosts(11, 210));
  StartSettingRun(20);

  // A 10 ms timer on the UI thread: the longest time between two of its ticks is the longest
  // time the window could not have answered the user. The run's end ends the loop.
  wxGUIEventLoop loop;
  wxTimer ticker;
  Clock::time_point last{};
  Clock::duration lastWaited{};
  Clock::duration longest{}, longestWithWaits{};
  int mostInFlight = 0;
  bool followed = true;
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(2);
  ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const Clock::time_point now = Clock::now();
    const Clock::duration waited = WaitedForACore();
    if (last != Clock::time_point{}) {
      longestWithWaits = std::max(longestWithWaits, now - last);
      longest = std::max(longest, now - last - (waited - lastWaited));
    }
    last = now;
    lastWaited = waited;
    if (const RunProgress* progress = window->Watch().Progress()) {
      mostInFlight = std::max(mostInFlight, progress->InFlight());
      followed = followed && (progress->LastStarted() < 0 || LastStartedRowVisible());
    }
    if (RunFinished() || now > deadline) loop.Exit();
  });
  ticker.Start(10);
  loop.Run();
  ticker.Stop();
  ASSERT_TRUE(RunFinished()) << "the run did not end within two minutes";

  const double longestMs = std::chrono::duration<double, std::milli>(longest).count();
  std::printf(
      "UI thread during 200 phones, 20 at once: longest gap between 10 ms ticks %.1f ms, "
      "%.1f ms with its waits for a core\n",
      longestMs, std::chrono::duration<double, std::milli>(longestWithWaits).count());
#ifndef TELVIRA_SANITIZED
  // An instrumented build runs every paint several times slower: there the gap is only shown.
  // A window that waited for a phone would miss its ticks for a whole exchange (about half a
  // second each here, twenty at once); the time the thread was ready but the machine's other
  // programs had the cores is not the window's and is left out.
  EXPECT_LT(longestMs, 250.0);
#endif
  EXPECT_LE(mostInFlight, 20);
  EXPECT_GT(mostInFlight, 1);
  EXPECT_TRUE(followed);
  Pump();
  EXPECT_EQ(RowsShowing("Success: Config"), 200 - static_cast<int>(std::size(kRefusing)));
  EXPECT_EQ(RowsShowing("Fail: Config"), static_cast<int>(std::size(kRefusing)));
}

// Two phones that drop their link mid-read ask at once: the window shows their boxes one at a
// time, each naming its phone, and each answer lets exactly the phone that asked go on. The box's
// modal loop is stood in for by pumping the UI thread while the box "shows".
TEST_F(FleetRunTest, TwoPhonesAskingAtOnceGetOneBoxAtATimeAndEachAnswerFreesItsOwnPhone) {
  LoadFleet(kDropping);
  StartSettingRun(2);
  int depth = 0, deepest = 0;
  bool bothAsked = false, firstWentOnAlone = false;
  std::vector<int> answeredRows;
  script.OnMessage([&](const ShownMessage& box) {
    if (box.style == MessageStyle::kInformation) return;  // the run's summary
    deepest = std::max(deepest, ++depth);
    const int row = box.text.find(Address(kDropping[0])) != std::string::npos ? 0 : 1;
    if (answeredRows.empty()) {
      bothAsked = WaitUntil([&] { return window->Host().WaitingBoxes() == 2; }, 60000);
    } else {
      // The first answer went to the first phone alone: its row is done while this one waits.
      firstWentOnAlone =
          WaitUntil([&] { return Shown(answeredRows[0], 0) == "Fail: Config"; }, 30000) &&
          Shown(row, 0) == "setting,updating...";
    }
    answeredRows.push_back(row);
    --depth;
  });
  ASSERT_TRUE(WaitUntil([&] { return RunFinished(); }, 120000));
  Pump();
  script.OnMessage(nullptr);

  EXPECT_TRUE(bothAsked);
  EXPECT_EQ(deepest, 1);
  EXPECT_TRUE(firstWentOnAlone);
  EXPECT_EQ(std::set<int>(answeredRows.begin(), answeredRows.end()), (std::set<int>{0, 1}));
  std::set<std::string> boxes;
  for (const ShownMessage& box : script.Messages())
    if (box.style != MessageStyle::kInformation) boxes.insert(box.text);
  std::set<std::string> named;
  for (int n = 0; n < 2; ++n)
    named.insert("tcp connection failed\n\nPhone " + Mac(kDropping[n]) + " at " +
                 Address(kDropping[n]));
  EXPECT_EQ(boxes, named);
  EXPECT_EQ(RowsShowing("Fail: Config"), 2);
}

// Stop while one phone's box shows and the other's waits: the waiting box is never shown, its
// text goes into the problems list with the phone named, both phones go on, and the run's own
// end box still comes.
TEST_F(FleetRunTest, StopAnswersTheWaitingPhoneBoxIntoTheProblemsList) {
  LoadFleet(kDropping);
  StartSettingRun(2);
  std::string shownPhoneBox;
  script.OnMessage([&](const ShownMessage& box) {
    if (box.style == MessageStyle::kInformation || !shownPhoneBox.empty()) return;
    shownPhoneBox = box.text;
    if (WaitUntil([&] { return window->Host().WaitingBoxes() == 2; }, 60000))
      SendCommand(*window, cmd::kStopRun);
  });
  ASSERT_TRUE(WaitUntil([&] { return RunFinished(); }, 120000));
  Pump();
  script.OnMessage(nullptr);

  std::vector<ShownMessage> shown = script.Messages();
  ASSERT_EQ(shown.size(), 2u);  // the first phone's box, then the run's end box
  EXPECT_EQ(shown[0].text, shownPhoneBox);
  EXPECT_EQ(shown[1].style, MessageStyle::kInformation);
  const int waitingIndex = shownPhoneBox.find(Address(kDropping[0])) != std::string::npos ? 1 : 0;
  const std::vector<ProblemEntry>& problems = window->Problems().Entries();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].message, "Phone " + Mac(kDropping[waitingIndex]) + " at " +
                                     Address(kDropping[waitingIndex]) + ": tcp connection failed");
  EXPECT_EQ(problems[0].row, waitingIndex);
  EXPECT_EQ(RowsShowing("Fail: Config"), 2);
  EXPECT_EQ(window->Host().WaitingBoxes(), 0u);
}

// Last: a phone that took a firmware image accepts no connection while it restarts.
TEST_F(FleetRunTest, StopDuringAFirmwareRunStartsNoFurtherLoader) {
  LoadFleet(Hosts(41, 52), true);
  const std::string image = (start / "firmware.bin").string();
  std::ofstream(image, std::ios::binary) << std::string(24 * 1024, '\x5a');
  OnNextModalDialog([&](wxDialog& dialog) {
    script.QueueFile(image);
    ClickButton(dialog, 1016);
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1018))->ChangeValue("2");
    ClickButton(dialog, wxID_OK);
  });
  SendCommand(*window, cmd::kUpdateFirmware);
  ASSERT_TRUE(window->State().bBusy);
  EXPECT_TRUE(StopOffered());
  ASSERT_TRUE(WaitUntil([&] { return DoneSoFar() >= 1; }, 60000));

  SendCommand(*window, cmd::kStopRun);  // Tools > Stop Run
  EXPECT_FALSE(MenuEnabled(*window, cmd::kStopRun));
  ASSERT_TRUE(WaitUntil([&] { return RunFinished(); }, 60000));
  Pump();
  const int stopped = RowsShowing(kRunStoppedStatus);
  EXPECT_GE(stopped, 12 - 4);  // one done and at most two more in flight, or one started since
  EXPECT_EQ(RowsShowing("Transfer firmware finished!"), 12 - stopped);
  EXPECT_EQ(StatusField(0).rfind("Run stopped: ", 0), 0u) << StatusField(0);
  EXPECT_FALSE(StopOffered());
}

}  // namespace

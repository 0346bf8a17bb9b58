// The firmware run with a fake Loadmule: a shell script that logs its start and end (with its
// slot and state log key), holds its slot as a folder (a second holder would fail to make it)
// and leaves the text the test gave its address in the run's state log. From that log: the cap
// on loaders at once and that it is reached, the slots, one argument per loader; from the run:
// every text, the report, the results table, the run's own key, a stop. Then the real Loadmule,
// twenty at once, each leaving its value.
#include "app/firmware_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/firmware_loader_check.h"
#include "app/work_list_builder.h"
#include "config/item_table.h"
#include "firmware/firmware_bound.h"
#include "firmware/firmware_dispatcher.h"
#include "firmware/firmware_options.h"
#include "firmware/firmware_report.h"
#include "loader/state_log.h"
#include "platform/phone_lock.h"
#include "platform/registry.h"
#include "push/results_table.h"
#include "support/loopback_addresses.h"
#include "support/scripted_ui_host.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"
#include "support/text_match.h"
#include "support/wait_for.h"

namespace {

// $1 is the whole six-field line; fields split at tabs only, so a path with blanks stays whole.
constexpr const char* kFakeLoader = R"(#!/bin/sh
dir="$FAKE_LOADER_DIR"
[ "$#" -eq 1 ] || echo "argc $#" >> "$dir/log"
tab=$(printf '\t')
IFS="$tab" read -r token addr item image count slot <<END
$1
END
value="$TELVIRA_HKCU/$TELVIRA_STATE_LOG_KEY/item$item"
[ -e "$value" ] && echo "stale $item" >> "$dir/log"
mkdir "$dir/slot$slot" 2>/dev/null || echo "clash $slot" >> "$dir/log"
echo "start $item $slot $count $TELVIRA_STATE_LOG_KEY $token $image" >> "$dir/log"
# The phone's lock is held while its loader runs.
flock -n "$FAKE_LOCK_DIR/$addr.lock" true && echo "unlocked $item" >> "$dir/log"
sleep "${FAKE_LOADER_SECONDS:-0}"
answer="Transfer firmware finished!"
[ -f "$dir/answer-$addr" ] && answer=$(cat "$dir/answer-$addr")
if [ "$answer" = "hang" ]; then
  sleep 1000 &
  echo $! > "$dir/child-$addr"
  sleep 1000
fi
echo "end $item $slot" >> "$dir/log"
rmdir "$dir/slot$slot"
[ "$answer" = "none" ] || printf '%s' "$answer" > "$value"
)";

struct LoaderLine {
  std::string what;  // start, end, stale, clash, argc
  int item = -1;
  int slot = -1;
  int count = 0;
  std::string key, token, image;
};

class FirmwareRunTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("TELVIRA_HKCU", (dir.path() / "hive").c_str(), 1);
    setenv("FAKE_LOADER_DIR", dir.path().c_str(), 1);
    setenv("FAKE_LOADER_SECONDS", "0", 1);
    setenv("FAKE_LOCK_DIR", PhoneLockFolder().c_str(), 1);
    session_.strStartDir = dir.path().string() + "/";
    session_.strLogFileName = "Log26-12-22-10-00-00.txt";
    session_.strLogFilePath = session_.strStartDir + session_.strLogFileName;
    std::ofstream(session_.strLogFilePath, std::ios::binary) << "load report\r\n";
    std::ofstream(loader) << kFakeLoader;
    chmod(loader.c_str(), 0755);
    std::ofstream(image) << "image";
  }

  // Row i: MAC 00:1f:c6:00:00:<i>, address 10.0.0.<i+1>, "Update firmware" YES.
  void AddPhones(int count) {
    for (int i = 0; i < count; ++i) {
      PhoneTable::Row row;
      row[0] = "-";
      row[1] = "-";
      char mac[32];
      std::snprintf(mac, sizeof mac, "00:1f:c6:00:00:%02x", i);
      row[col::kMac] = mac;
      row[col::kIpAddress] = "10.0.0." + std::to_string(i + 1);
      row[col::kUpdateFirmware] = "YES";
      session_.phoneTable.AppendRow(row);
    }
  }

  // Runs over every row with the given loader count, as the window does after its dialog.
  const RunResult& RunAll(FirmwareRun& run, int loaders) {
    std::vector<int> rows;
    for (int r = 0; r < session_.phoneTable.RowCount(); ++r) rows.push_back(r);
    std::optional<RunPlan> plan = AskFirmwarePlan(
        session_, host,
        [&](FirmwareOptions& options) {
          options.OnFirmwareChosen(image);
          return options.OnButtonOk(std::to_string(loaders));
        },
        rows);
    EXPECT_TRUE(plan && run.Start(std::move(*plan)));
    run.FollowToEnd();
    return run.Result();
  }

  std::vector<LoaderLine> LoaderLog() const {
    std::vector<LoaderLine> lines;
    std::ifstream in(dir.File("log"));
    for (std::string text; std::getline(in, text);) {
      std::istringstream fields(text);
      LoaderLine line;
      fields >> line.what;
      if (line.what == "start") {
        fields >> line.item >> line.slot >> line.count >> line.key >> line.token;
        std::getline(fields >> std::ws, line.image);
      } else if (line.what == "end") {
        fields >> line.item >> line.slot;
      } else {
        fields >> line.item;
      }
      lines.push_back(line);
    }
    return lines;
  }

  // The most loaders the log shows running at once.
  static int MostAtOnce(const std::vector<LoaderLine>& log) {
    int running = 0, most = 0;
    for (const LoaderLine& line : log) {
      if (line.what == "start") most = std::max(most, ++running);
      if (line.what == "end") --running;
    }
    return most;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempDir dir{"telvira-fwrun"};
  std::string loader = dir.File("fake-loadmule");
  std::string image = dir.File("phone image ü.bin");
  ScriptedUiHost host;
};

TEST_F(FirmwareRunTest, OneLoaderUpdatesThePhonesOneAfterAnotherInSlotZero) {
  AddPhones(4);
  FirmwareRun run(session_, host, loader);
  const RunResult& result = RunAll(run, 1);

  const auto log = LoaderLog();
  ASSERT_EQ(log.size(), 8u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].what, i % 2 == 0 ? "start" : "end") << i;
    EXPECT_EQ(log[i].item, static_cast<int>(i / 2)) << i;
    EXPECT_EQ(log[i].slot, 0) << i;
  }
  EXPECT_EQ(log[0].count, 1);
  EXPECT_EQ(log[0].token, "TvLoadmule");
  EXPECT_EQ(log[0].image, image);  // blanks and all, in the one argument
  EXPECT_EQ(result.successes, 4);
  EXPECT_EQ(result.failures, 0);
}

TEST_F(FirmwareRunTest, TwentyFivePhonesNeverMoreThanFiveLoadersAndFiveReached) {
  AddPhones(25);
  // Long enough that five loaders overlap however the machine schedules them.
  setenv("FAKE_LOADER_SECONDS", "0.4", 1);
  FirmwareRun run(session_, host, loader);
  const RunResult& result = RunAll(run, 5);

  const auto log = LoaderLog();
  EXPECT_EQ(MostAtOnce(log), 5);
  std::set<int> items, slots;
  for (const LoaderLine& line : log) {
    EXPECT_TRUE(line.what == "start" || line.what == "end") << line.what << " " << line.item;
    if (line.what != "start") continue;
    items.insert(line.item);
    slots.insert(line.slot);
  }
  EXPECT_EQ(items.size(), 25u);
  EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(result.successes, 25);
}

TEST_F(FirmwareRunTest, EveryRowGetsItsTextAndTheReportAndTableFollow) {
  struct Case {
    std::string updateFirmware, address, answer;
    std::string status;
    bool started;
  };
  const Case cases[] = {
      {"YES", "10.0.0.1", "", "Transfer firmware finished!", true},
      {"no", "10.0.0.2", "", "Skip update firmware by user configuration", false},
      {"No", "10.0.0.3", "", "Skip update firmware by user configuration", false},
      {"NO", "10.0.0.4", "", "Skip update firmware by user configuration", false},
      {"", "10.0.0.5", "Invalid update method", "Invalid update method", true},
      {"nope", "10.0.0.6", "Tcp connection failed", "Tcp connection failed", true},
      {"yes", "10.0.0.7", "none", "Can't get state log!", true},
      {"yes", "10.0.0.8", std::string(120, 'x') + "finished", "Can't get state log!", true},
      {"yes", "10.0.0.9\t1.2.3.4", "", "Can not connect to IP phone", false},
      {"yes", "10.0.0.10", "Can not open update firmware file", "Can not open update firmware file",
       true},
  };
  for (const Case& c : cases) {
    PhoneTable::Row row;
    row[0] = "-";
    row[1] = "-";
    row[col::kMac] = "00:1f:c6:00:00:" + std::to_string(session_.phoneTable.RowCount());
    row[col::kIpAddress] = c.address;
    row[col::kUpdateFirmware] = c.updateFirmware;
    session_.phoneTable.AppendRow(row);
    if (!c.answer.empty()) std::ofstream(dir.File("answer-" + c.address)) << c.answer;
  }
  FirmwareRun run(session_, host, loader);
  // What an earlier loader might have left for row 6 must not be read as its outcome.
  ASSERT_TRUE(Registry::WriteValue(run.StateLogKey(), "item6", "Transfer firmware finished!"));
  const RunResult& result = RunAll(run, 3);

  std::set<int> started;
  for (const LoaderLine& line : LoaderLog()) {
    EXPECT_NE(line.what, "stale") << line.item;
    if (line.what == "start") started.insert(line.item);
  }
  const int count = static_cast<int>(std::size(cases));
  ASSERT_EQ(result.phones.size(), std::size(cases));
  for (int i = 0; i < count; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(session_.phoneTable.Cell(i, 0), c.status) << i;
    EXPECT_EQ(result.phones[i].status, c.status) << i;
    EXPECT_EQ(result.phones[i].row, i);
    EXPECT_EQ(result.phones[i].success, i == 0) << i;
    EXPECT_EQ(started.count(i) == 1, c.started) << i;
    EXPECT_TRUE(MatchesWhole(session_.phoneTable.Cell(i, 1), R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)"))
        << i;
  }
  EXPECT_EQ(result.successes, 1);
  EXPECT_EQ(result.failures, 9);

  // After what the load wrote, the report, each phone once (the run kept them in its journal
  // until then, and the journal is gone); time stamps as T.
  std::string report =
      "load report\r\n\r\n\r\n==================== Update Firmware Report "
      "=====================\r\n";
  for (int i = 0; i < count; ++i)
    report += "T\r\nPhone(" + session_.phoneTable.Cell(i, col::kMac) + ") " + cases[i].status +
              "\r\n\r\n";
  report +=
      "T\r\n10 phones on CSVFile together.\r\n1 update success!\r\n9 Failed!\r\n"
      "Please check update firmware Log file!\r\n\r\n";
  EXPECT_EQ(
      ReplaceMatches(ReadFile(session_.strLogFilePath), R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)", "T"),
      report);
  for (const auto& entry : std::filesystem::directory_iterator(session_.strStartDir))
    EXPECT_NE(entry.path().extension(), ".firmware-journal") << entry.path();

  ASSERT_FALSE(result.resultsTablePath.empty());
  EXPECT_TRUE(MatchesWhole(std::filesystem::path(result.resultsTablePath).filename().string(),
                           R"(Firmware\d\d-\d\d-\d\d-\d\d-\d\d-\d\d(-\d+)?\.csv)"));
  // The table is the run's outcomes, and those are what the rows show.
  std::vector<ResultsLine> lines;
  for (int r = 0; r < count; ++r)
    lines.push_back({r, session_.phoneTable.Cell(r, 0), session_.phoneTable.Cell(r, 1)});
  EXPECT_EQ(ReadFile(result.resultsTablePath), ResultsTableText(session_.phoneTable, lines));

  EXPECT_EQ(host.Texts(), std::vector<std::string>{"Update firmware finished!"});
  EXPECT_FALSE(session_.bBusy);
}

TEST_F(FirmwareRunTest, LoadersReportIntoTheRunsOwnKeyWhichGoesWithTheRun) {
  AddPhones(3);
  const std::string other = "Brenmark/Mulestate/Log/another-run";
  ASSERT_TRUE(Registry::WriteValue(other, "item0", "Can not connect to IP phone"));
  ASSERT_TRUE(Registry::WriteValue("Brenmark/Mulestate/Log", "item1", "Invalid update method"));
  FirmwareRun run(session_, host, loader);
  const std::string key = run.StateLogKey();
  EXPECT_EQ(StateLogKeyFrom(key.c_str()), key);  // a key Loadmule accepts
  FirmwareRun second(session_, host, loader);
  EXPECT_NE(second.StateLogKey(), key);
  const RunResult& result = RunAll(run, 2);

  for (const LoaderLine& line : LoaderLog())
    if (line.what == "start") {
      EXPECT_EQ(line.key, key);
    }
  EXPECT_EQ(result.successes, 3);
  EXPECT_FALSE(Registry::KeyExists(key));
  EXPECT_EQ(Registry::ReadValue(other, "item0"), "Can not connect to IP phone");
  EXPECT_EQ(Registry::ReadValue("Brenmark/Mulestate/Log", "item1"), "Invalid update method");
}

TEST_F(FirmwareRunTest, ALoaderThatCannotBeStarted) {
  AddPhones(2);
  const std::string notExecutable = dir.File("not-executable");
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  for (const std::string& path : {dir.File("missing"), notExecutable, dir.path().string()}) {
    host.Clear();
    FirmwareRun run(session_, host, path);
    const RunResult& result = RunAll(run, 5);
    for (const PhoneOutcome& phone : result.phones)
      EXPECT_EQ(phone.status, "Can not start Loadmule") << path;
  }
}

TEST_F(FirmwareRunTest, AStopLeavesThePhonesNotYetStarted) {
  AddPhones(4);
  FirmwareRun run(session_, host, loader);
  std::optional<RunPlan> plan = AskFirmwarePlan(session_, host,
                                                [&](FirmwareOptions& options) {
                                                  options.OnFirmwareChosen(image);
                                                  return options.OnButtonOk("1");
                                                },
                                                {0, 1, 2, 3});
  ASSERT_TRUE(plan && run.Start(std::move(*plan)));
  run.FollowToEnd([&](const RunEvent& event) {
    if (event.kind == RunEvent::Kind::kPhoneStarted) run.RequestStop();
  });
  const RunResult& result = run.Result();
  ASSERT_EQ(result.phones.size(), 4u);
  EXPECT_EQ(result.phones[0].status, "Transfer firmware finished!");
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(result.phones[i].status, "Not updated: run stopped");
    EXPECT_EQ(result.phones[i].reason, "the run was stopped before this phone");
  }
  EXPECT_TRUE(result.stopped);
  // After the report, the log says where the run stopped.
  const std::string log =
      ReplaceMatches(ReadFile(session_.strLogFilePath), R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)", "T");
  const std::string entry =
      "Please check update firmware Log file!\r\n\r\nT\r\nRun stopped by the user after 1 of 4 "
      "phones; 3 phones not updated.\r\n\r\n";
  EXPECT_EQ(log.substr(log.size() - std::min(log.size(), entry.size())), entry);
  EXPECT_FALSE(session_.bBusy);
}

// A loader that never ends (here it also started a process of its own) is ended with its whole
// process group at the phone's bound; the phone gets its own text and reason, the others go on.
TEST_F(FirmwareRunTest, AStuckLoaderIsEndedWithItsGroupAtThePhonesBound) {
  AddPhones(3);
  std::ofstream(dir.File("answer-10.0.0.2")) << "hang";
  session_.phoneTimeoutMs = 1000;
  FirmwareRun run(session_, host, loader);
  const RunResult& result = RunAll(run, 3);

  ASSERT_EQ(result.phones.size(), 3u);
  EXPECT_EQ(result.phones[0].status, "Transfer firmware finished!");
  EXPECT_EQ(result.phones[1].status, "Firmware update took longer than 1 s");
  EXPECT_EQ(result.phones[1].reason,
            "the loader ran longer than the phone's bound of 1 s and was ended");
  EXPECT_EQ(result.phones[2].status, "Transfer firmware finished!");
  EXPECT_EQ(session_.phoneTable.Cell(1, 0), "Firmware update took longer than 1 s");
  const pid_t child = std::stoi(ReadFile(dir.File("child-10.0.0.2")));
  const auto gone = [child] {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z";
  };
  EXPECT_TRUE(WaitFor(gone)) << "the loader's own child still runs";
  if (!gone()) kill(child, SIGKILL);  // it would hold the test's output open
  EXPECT_FALSE(session_.bBusy);
}

// One phone, one run: while another run (here the test) holds a phone, the run waits for it up
// to the phone's bound, and gives up at once when it is stopped; every loader runs holding its
// phone's lock.
TEST_F(FirmwareRunTest, APhoneAnotherRunHoldsIsWaitedForThenLeftForARetry) {
  AddPhones(2);
  struct Case {
    const char* what;
    int boundMs;
    enum { kKeep, kReleaseOnStart, kStopOnStart } then;
    std::string status;
  };
  const Case cases[] = {
      {"held past the bound", 1000, Case::kKeep, "Not updated: another run is updating this phone"},
      {"released while the run waits", 60000, Case::kReleaseOnStart, "Transfer firmware finished!"},
      {"run stopped while it waits", 60000, Case::kStopOnStart,
       "Not updated: another run is updating this phone"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.File("log"));
    PhoneLock other;
    ASSERT_TRUE(other.Acquire("10.0.0.1", 0)) << c.what;
    session_.phoneTimeoutMs = c.boundMs;
    FirmwareRun run(session_, host, loader);
    std::optional<RunPlan> plan = AskFirmwarePlan(session_, host,
                                                  [&](FirmwareOptions& options) {
                                                    options.OnFirmwareChosen(image);
                                                    return options.OnButtonOk("1");
                                                  },
                                                  {0, 1});
    ASSERT_TRUE(plan && run.Start(std::move(*plan))) << c.what;
    const auto start = std::chrono::steady_clock::now();
    run.FollowToEnd([&](const RunEvent& event) {
      if (event.kind != RunEvent::Kind::kPhoneStarted || event.index != 0) return;
      if (c.then == Case::kReleaseOnStart) other.Release();
      if (c.then == Case::kStopOnStart) run.RequestStop();
    });
    const RunResult& result = run.Result();
    ASSERT_EQ(result.phones.size(), 2u) << c.what;
    EXPECT_EQ(result.phones[0].status, c.status) << c.what;
    if (c.status != "Transfer firmware finished!") {
      EXPECT_EQ(result.phones[0].reason, "another run is updating this phone") << c.what;
    }
    if (c.then == Case::kStopOnStart) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.what;
    } else {
      EXPECT_EQ(result.phones[1].status, "Transfer firmware finished!") << c.what;
    }
    int started = 0;
    for (const LoaderLine& line : LoaderLog()) {
      EXPECT_NE(line.what, "unlocked") << c.what << ": row " << line.item;
      started += line.what == "start" && line.item == 0;
    }
    EXPECT_EQ(started, c.then == Case::kReleaseOnStart ? 1 : 0) << c.what;
    // The run keeps no phone once it has ended.
    PhoneLock after;
    EXPECT_TRUE(after.Acquire("10.0.0.2", 0)) << c.what;
  }
}

TEST(FirmwareBound, FollowsTheImagesBlocks) {
  EXPECT_EQ(FirmwarePhoneBoundMs(0), 30000);
  EXPECT_EQ(FirmwarePhoneBoundMs(1), 31000);  // one padded unit: two blocks
  EXPECT_EQ(FirmwarePhoneBoundMs(1 << 20), 194000);
  EXPECT_EQ(FirmwarePhoneBoundMs(std::uintmax_t{64} << 20), 10516000);
  EXPECT_EQ(FirmwarePhoneBoundMs(std::uintmax_t{1} << 40), 10516000);  // never more than 64 MiB's
  EXPECT_EQ(FirmwareBoundText(194000), "194 s");
  EXPECT_EQ(FirmwareBoundText(1500), "2 s");
}

TEST(StateLogTexts, WhatARowShowsOfAValue) {
  EXPECT_EQ(StateLogText(std::nullopt), "Can't get state log!");
  EXPECT_EQ(StateLogText(std::string("Invalid update method")), "Invalid update method");
  EXPECT_EQ(StateLogText(std::string("Tcp connection failed\0junk", 26)), "Tcp connection failed");
  EXPECT_EQ(StateLogText(std::string(99, 'a')), std::string(99, 'a'));
  EXPECT_EQ(StateLogText(std::string(100, 'a')), "Can't get state log!");
}

// Twenty real loaders at once, none with a phone to reach: each must leave its own value.
TEST_F(FirmwareRunTest, TwentyRealLoadersWriteTheStateLogAtOnce) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const auto block = LoopbackBlock::Take(61);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 20; ++i) {
    PhoneTable::Row row;
    row[col::kIpAddress] = DottedAddress(block->Address(i + 1));
    row[col::kUpdateFirmware] = "yes";
    session_.phoneTable.AppendRow(row);
  }
  FirmwareRun run(session_, host, ExecutableFolder() / kLoaderFileName);
  const RunResult& result = RunAll(run, 20);
  ASSERT_EQ(result.phones.size(), 20u);
  for (const PhoneOutcome& phone : result.phones)
    EXPECT_EQ(phone.status, "Can not connect to IP phone") << phone.row;
}

}  // namespace

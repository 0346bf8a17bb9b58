// The setting run over a few loopback phones: status and time cells, the update report, the
// summary box, the results table, its events and the result it hands back; and its start.
#include "app/setting_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "phonesim_fixture.h"
#include "push/setting_report.h"
#include "push/update_setting_options.h"
#include "support/text_match.h"

namespace {

TEST(SettingRunTexts, PartLabels) {
  struct Case {
    bool config, phoneBook, fdb;
    const char* label;
  };
  for (const Case& c :
       {Case{true, false, false, "Config"}, Case{false, true, false, "PhoneBook"},
        Case{false, false, true, "FDB"}, Case{true, true, false, "Config&PhoneBook"},
        Case{true, false, true, "Config&FDB"}, Case{false, true, true, "PhoneBook&FDB"},
        Case{true, true, true, "Config&PhoneBook&FDB"}}) {
    EXPECT_EQ(PartLabel(c.config, c.phoneBook, c.fdb), c.label);
  }
}

TEST(SettingRunTexts, StatusTexts) {
  EXPECT_EQ(StatusText(kExchangeSuccess, "Config&FDB"), "Success: Config&FDB");
  EXPECT_EQ(StatusText(kExchangeLinkError, "Config&FDB"), "Fail: Config&FDB");
  EXPECT_EQ(StatusText(kExchangeNothingToDo, "Config"), "-");
  EXPECT_EQ(StatusText(kExchangeConfigError, "Config"), "Fail: config error");
  EXPECT_EQ(StatusText(kExchangeLogError, "Config"), "Fail: log file error");
}

TEST(SettingRunTexts, PeerAddressValues) {
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  for (const Case& c : {Case{"192.168.1.104", 0xC0A80168u}, Case{"192*168*1*1", 0xC0A80101u},
                        Case{"192.168..1", 0xC0A80001u}, Case{"127.0.0.9", 0x7F000009u},
                        Case{"10.0.0", 0xFFFFFFFFu}, Case{"phone.example", 0xFFFFFFFFu},
                        Case{"1.2.3.256", 0xFFFFFFFFu}, Case{"", 0xFFFFFFFFu}}) {
    EXPECT_EQ(PeerAddressValue(c.text), c.value) << c.text;
  }
}

struct Parts {
  bool config = false, phoneBook = false, fdb = false;
};

class SettingRunTest : public ExchangeTest {
 protected:
  // Runs over the given phones' rows with the parts ticked in the dialog, draining the events
  // as a front end does until the run has ended, then finishes it there.
  const RunResult& RunOver(const std::vector<int>& phones, Parts parts) {
    std::vector<int> rows;
    for (int phone : phones) rows.push_back(AddRow(phone));
    run_ = std::make_unique<SettingRun>(session_, host_);
    std::optional<RunPlan> plan = AskSettingPlan(
        session_, host_,
        [&](UpdateSettingOptions& options) {
          // The dialog enables the list parts only after an address file; the test ticks them.
          options.nUpdateConfig = parts.config;
          options.nUpdatePhoneBook = parts.phoneBook;
          options.nUpdateFdb = parts.fdb;
          return true;
        },
        rows);
    EXPECT_TRUE(plan && run_->Start(std::move(*plan)));
    for (bool ended = false; !ended;) {
      EXPECT_TRUE(run_->Events().WaitForEvent(20000));
      for (RunEvent& event : run_->Events().TakeAll()) {
        ended = event.kind == RunEvent::Kind::kRunEnded;
        events_.push_back(std::move(event));
      }
    }
    EXPECT_TRUE(session_.bBusy);  // until the front end finishes the run
    run_->Finish();
    return run_->Result();
  }
  std::vector<std::filesystem::path> ResultsTables() const {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind("Update", 0) == 0) found.push_back(e.path());
    }
    return found;
  }
  ScriptedUiHost host_;
  std::unique_ptr<SettingRun> run_;
  std::vector<RunEvent> events_;
};

TEST_F(SettingRunTest, EachPhoneGetsItsStatusAndTheRunItsReports) {
  const RunResult& result = RunOver({kHealthy, kRefusing, kHealthy2}, {.phoneBook = true});

  EXPECT_EQ(session_.phoneTable.Cell(0, 0), "Success: PhoneBook");
  EXPECT_EQ(session_.phoneTable.Cell(1, 0), "Fail: PhoneBook");
  EXPECT_EQ(session_.phoneTable.Cell(2, 0), "Success: PhoneBook");
  const std::string stamp = R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)";
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(MatchesWhole(session_.phoneTable.Cell(row, 1), stamp));
  EXPECT_FALSE(session_.bBusy);
  // The profile keeps the last phone's address and the port, as it always has.
  EXPECT_EQ(Profile::GetInt("Peer", "IPAddress", 0), PeerAddressValue(Addr(kHealthy2)));
  EXPECT_EQ(Profile::GetInt("Peer", "Port", 0), 8739);

  // The result, in work-list order, as the cells show it.
  ASSERT_EQ(result.phones.size(), 3u);
  const int phones[] = {kHealthy, kRefusing, kHealthy2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(result.phones[i].row, i);
    EXPECT_EQ(result.phones[i].address, Addr(phones[i]));
    EXPECT_EQ(result.phones[i].mac, Mac(phones[i]));
    EXPECT_EQ(result.phones[i].status, session_.phoneTable.Cell(i, 0));
    EXPECT_EQ(result.phones[i].time, session_.phoneTable.Cell(i, 1));
    EXPECT_EQ(result.phones[i].success, phones[i] != kRefusing);
  }
  EXPECT_EQ(result.successes, 2);
  EXPECT_EQ(result.failures, 1);
  EXPECT_TRUE(result.reachedPhones);
  EXPECT_EQ(result.logPath, session_.strLogFilePath);

  // One started and one done event per phone, in order, and the end last.
  ASSERT_EQ(events_.size(), 7u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events_[2 * i].kind, RunEvent::Kind::kPhoneStarted);
    EXPECT_EQ(events_[2 * i + 1].kind, RunEvent::Kind::kPhoneDone);
    EXPECT_EQ(events_[2 * i + 1].index, i);
    EXPECT_EQ(events_[2 * i + 1].phone.status, result.phones[i].status);
  }
  EXPECT_EQ(events_.back().kind, RunEvent::Kind::kRunEnded);

  const std::string summary =
      "3 phones on CSVFile together.\n2 update success!\n1 Failed!\nPlease check update Log file!";
  ASSERT_FALSE(host_.Messages().empty());
  EXPECT_EQ(host_.Messages().back().text, summary);
  EXPECT_EQ(host_.Messages().back().style, MessageStyle::kInformation);
  EXPECT_EQ(NormalisedLog(),
            "========================= Update Report =========================\r\n"
            "STAMP\r\nPhone(" +
                Mac(kHealthy) +
                ") internal phonebook update success!\r\n\r\n"
                "STAMP\r\nERROR: Phone(" +
                Mac(kRefusing) +
                ") TCP/IP connect error!\r\n\r\n"
                "STAMP\r\nPhone(" +
                Mac(kHealthy2) +
                ") internal phonebook update success!\r\n\r\n"
                "STAMP\r\n3 phones on CSVFile together.\r\n2 update success!\r\n1 Failed!\r\n"
                "Please check update Log file!");

  const auto tables = ResultsTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(result.resultsTablePath, tables[0].string());
  EXPECT_TRUE(
      MatchesWhole(tables[0].filename().string(), R"(Update\d\d-\d\d-\d\d-\d\d-\d\d-\d\d\.csv)"));
  const std::string table = ReadFile(tables[0]);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);
  EXPECT_NE(table.find("\r\nFail: PhoneBook,"), std::string::npos);
}

TEST_F(SettingRunTest, RefusedRowAndUnreachablePhoneAreBothFailures) {
  const RunResult& result = RunOver({kHealthy, kAbsent}, {.config = true});
  EXPECT_EQ(session_.phoneTable.Cell(0, 0), "Fail: config error");
  EXPECT_EQ(session_.phoneTable.Cell(1, 0), "Fail: Config");
  EXPECT_EQ(result.failures, 2);
  EXPECT_EQ(host_.Texts().back(),
            "2 phones on CSVFile together.\n0 update success!\n2 Failed!\n"
            "Please check update Log file!");
}

TEST_F(SettingRunTest, MissingLogStopsBeforeAnyPhone) {
  std::filesystem::remove(session_.strLogFilePath);
  const RunResult& result = RunOver({kHealthy}, {.fdb = true});
  EXPECT_EQ(host_.Texts(), std::vector<std::string>{"Open Log26-01-02-03-04-05.txt file error!"});
  EXPECT_EQ(session_.phoneTable.Cell(0, 0), "-");
  EXPECT_FALSE(result.reachedPhones);
  EXPECT_TRUE(result.phones.empty());
  EXPECT_TRUE(ResultsTables().empty());
  EXPECT_FALSE(session_.bBusy);
  EXPECT_TRUE(SessionsSoFar(kHealthy).empty());
}

// A stopped run leaves the phones it has not reached untouched and says so in their rows.
TEST_F(SettingRunTest, StoppedRunReachesNoFurtherPhone) {
  std::vector<int> rows = {AddRow(kHealthy), AddRow(kHealthy2)};
  run_ = std::make_unique<SettingRun>(session_, host_);
  // The stop comes while the first phone is in flight.
  run_->Events().SetWake([this] { run_->RequestStop(); });
  std::optional<RunPlan> plan = AskSettingPlan(
      session_, host_,
      [](UpdateSettingOptions& options) {
        options.nUpdateFdb = 1;
        return true;
      },
      rows);
  ASSERT_TRUE(plan && run_->Start(std::move(*plan)));
  while (!run_->Finished()) {
    run_->Events().WaitForEvent(20000);
    for (const RunEvent& event : run_->Events().TakeAll())
      if (event.kind == RunEvent::Kind::kRunEnded) run_->Finish();
  }
  EXPECT_EQ(session_.phoneTable.Cell(0, 0), "Success: FDB");
  EXPECT_EQ(session_.phoneTable.Cell(1, 0), kRunStoppedStatus);
  EXPECT_EQ(run_->Result().failures, 1);
  EXPECT_EQ(ResultsTables().size(), 1u);
  EXPECT_TRUE(SessionsSoFar(kHealthy2).empty());
}

TEST_F(SettingRunTest, CancelledDialogStartsNothing) {
  session_.byFdbBuffer.fill(1);
  session_.byPhoneBookBuffer.fill(1);
  session_.bUpdateConfig = true;
  const int row = AddRow(kHealthy);
  bool sawClearBuffers = false;
  const std::optional<RunPlan> plan = AskSettingPlan(
      session_, host_,
      [&](UpdateSettingOptions&) {
        sawClearBuffers = session_.byFdbBuffer[0] == 0 && session_.byPhoneBookBuffer[639] == 0 &&
                          !session_.bUpdateConfig;
        return false;
      },
      {row});
  EXPECT_FALSE(plan);
  EXPECT_TRUE(sawClearBuffers);
  EXPECT_FALSE(session_.bBusy);
  EXPECT_EQ(session_.phoneTable.Cell(0, 0), "-");
}

// The run writes what its plan says: a dialog or a load of the session after the start never
// reaches it.
TEST_F(SettingRunTest, TheRunWritesWhatItsPlanSaysWhateverTheSessionHoldsLater) {
  const int row = AddRow(kHealthy);
  std::optional<RunPlan> plan = AskSettingPlan(session_, host_,
                                               [](UpdateSettingOptions& options) {
                                                 options.nUpdateFdb = 1;
                                                 return true;
                                               },
                                               {row});
  ASSERT_TRUE(plan);
  run_ = std::make_unique<SettingRun>(session_, host_);
  ASSERT_TRUE(run_->Start(std::move(*plan)));
  const std::string log = session_.strLogFilePath;
  session_.bUpdateFdb = false;
  session_.strLogFilePath = (dir_ / "no-such-folder" / "Log.txt").string();
  run_->FollowToEnd();
  EXPECT_EQ(run_->Result().phones.at(0).status, "Success: FDB");
  EXPECT_NE(ReadFile(log).find("FDB update success"), std::string::npos) << ReadFile(log);
}

// The session is busy from the run's start until the front end finishes it (RunOver checks it
// at the last event): no second run and no load may start meanwhile.
TEST_F(SettingRunTest, TheSessionIsBusyFromTheStartUntilTheFrontEndFinishesTheRun) {
  RunOver({kHealthy}, {.fdb = true});
  EXPECT_EQ(session_.phoneTable.Cell(0, 0), "Success: FDB");
  EXPECT_FALSE(session_.bBusy);
  EXPECT_TRUE(session_.Idle());
}

}  // namespace

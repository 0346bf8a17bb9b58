// The setting run over a few loopback phones: status and time cells, the update report, the
// summary box, the results table, and what it gives back at its end; and its start.
#include "push/setting_run.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "phonesim_fixture.h"
#include "push/update_setting_options.h"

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

class SettingRunTest : public ExchangeTest {
 protected:
  // The run as the start leaves it: work list of the given phones' rows, flags, bBusy.
  void Prepare(const std::vector<int>& phones) {
    workList = {static_cast<int>(phones.size())};
    for (int phone : phones) workList.push_back(AddRow(phone));
    bBusy = true;
  }
  std::vector<std::filesystem::path> ResultsTables() const {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind("Update", 0) == 0) found.push_back(e.path());
    }
    return found;
  }
  void ExpectCommandsGivenBack() {
    EXPECT_FALSE(bBusy);
    for (int command : {cmd::kUpdateSetting, cmd::kUpdateFirmware, cmd::kCreateTemplate, cmd::kOpen,
                        cmd::kClose, cmd::kExit}) {
      EXPECT_EQ(ui_.Enabled(command), std::optional<bool>(true)) << command;
    }
  }
};

TEST_F(SettingRunTest, EachPhoneGetsItsStatusAndTheRunItsReports) {
  Prepare({kHealthy, kRefusing, kHealthy2});
  bUpdatePhoneBook = true;
  UpdateSettingProc();

  EXPECT_EQ(phoneTable.Cell(0, 0), "Success: PhoneBook");
  EXPECT_EQ(phoneTable.Cell(1, 0), "Fail: PhoneBook");
  EXPECT_EQ(phoneTable.Cell(2, 0), "Success: PhoneBook");
  const std::regex stamp(R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)");
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(std::regex_match(phoneTable.Cell(row, 1), stamp));
  EXPECT_FALSE(bUpdateConfig || bUpdatePhoneBook || bUpdateFdb);
  ExpectCommandsGivenBack();
  // The peer hand-over of the last phone stays behind.
  EXPECT_EQ(Profile::GetInt("Peer", "IPAddress", 0), PeerAddressValue(Addr(kHealthy2)));

  const std::string summary =
      "3 phones on CSVFile together.\n2 update success!\n1 Failed!\nPlease check update Log file!";
  ASSERT_FALSE(ui_.Messages().empty());
  EXPECT_EQ(ui_.Messages().back().text, summary);
  EXPECT_EQ(ui_.Messages().back().style, MessageStyle::kInformation);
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
  EXPECT_TRUE(std::regex_match(tables[0].filename().string(),
                               std::regex(R"(Update\d\d-\d\d-\d\d-\d\d-\d\d-\d\d\.csv)")));
  const std::string table = ReadFile(tables[0]);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);
  EXPECT_NE(table.find("\r\nFail: PhoneBook,"), std::string::npos);
}

TEST_F(SettingRunTest, RefusedRowAndUnreachablePhoneAreBothFailures) {
  Prepare({kHealthy, kAbsent});
  bUpdateConfig = true;
  UpdateSettingProc();
  EXPECT_EQ(phoneTable.Cell(0, 0), "Fail: config error");
  EXPECT_EQ(phoneTable.Cell(1, 0), "Fail: Config");
  EXPECT_EQ(ui_.Texts().back(),
            "2 phones on CSVFile together.\n0 update success!\n2 Failed!\n"
            "Please check update Log file!");
}

TEST_F(SettingRunTest, MissingLogStopsBeforeAnyPhone) {
  Prepare({kHealthy});
  bUpdateFdb = true;
  std::filesystem::remove(strLogFilePath);
  UpdateSettingProc();
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{"Open Log26-01-02-03-04-05.txt file error!"});
  EXPECT_EQ(phoneTable.Cell(0, 0), "-");
  EXPECT_TRUE(ResultsTables().empty());
  ExpectCommandsGivenBack();
  EXPECT_TRUE(SessionsSoFar(kHealthy).empty());
}

TEST_F(SettingRunTest, CancelledDialogStartsNothing) {
  byFdbBuffer.fill(1);
  byPhoneBookBuffer.fill(1);
  bUpdateConfig = true;
  workList = {1, AddRow(kHealthy)};
  bool sawClearBuffers = false;
  EXPECT_FALSE(StartSettingRun(ui_, [&](UpdateSettingOptions&) {
    sawClearBuffers = byFdbBuffer[0] == 0 && byPhoneBookBuffer[639] == 0 && !bUpdateConfig;
    return false;
  }));
  EXPECT_TRUE(sawClearBuffers);
  EXPECT_FALSE(bBusy);
  EXPECT_TRUE(ui_.Changes().empty());
  WaitForSettingRun();
  EXPECT_EQ(phoneTable.Cell(0, 0), "-");
}

TEST_F(SettingRunTest, StartGraysTheCommandsAndTheRunGivesThemBack) {
  workList = {1, AddRow(kHealthy)};
  ASSERT_TRUE(StartSettingRun(ui_, [](UpdateSettingOptions& options) {
    options.nUpdateFdb = 1;
    return options.OnButtonOk();
  }));
  WaitForSettingRun();
  EXPECT_EQ(phoneTable.Cell(0, 0), "Success: FDB");
  const auto changes = ui_.Changes();
  ASSERT_EQ(changes.size(), 12u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(changes[i].enable);
    EXPECT_TRUE(changes[i + 6].enable);
    EXPECT_EQ(changes[i].command, changes[i + 6].command);
  }
  ExpectCommandsGivenBack();
}

}  // namespace

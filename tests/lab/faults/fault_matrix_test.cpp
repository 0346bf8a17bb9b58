// The fault matrix in the lab: every case of fault_cases.cpp, a phone of its own with its fault.
// Each setting case is a run over its one phone with the case's parts; the firmware cases are
// one run with twenty loaders. Each phone must end with the described status text, log entries
// and results-table row, keep its block or image unless the case says it took it, and cost no
// more than the time-outs its fault runs into.
//
// Started outside the lab, the program runs itself again inside one (lab/with-lab) whose
// phonesim serves the cases' phones with their faults, so the table is the one place that
// names them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/firmware_run.h"
#include "app/session.h"
#include "app/setting_run.h"
#include "block_seed.h"
#include "config/config_load.h"
#include "config/item_table.h"
#include "fault_cases.h"
#include "firmware/firmware_options.h"
#include "link/rj45_thread.h"
#include "link/winsock_init.h"
#include "phonesim/session_record.h"
#include "platform/phone_lock.h"
#include "platform/text_file.h"
#include "push/block_backup.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"
#include "push/phone_exchange.h"
#include "push/update_setting_options.h"
#include "support/lab_fixture.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Block = std::vector<unsigned char>;

// The setting run's waits in this test, and the firmware run's (Loadmule's own).
constexpr int kSettingConnectMs = 1000;
constexpr int kSettingReplyMs = 1500;
constexpr int kFirmwareConnectMs = 2000;
constexpr int kFirmwareAckMs = 10000;
constexpr int kProbeMs = 500 + 4000;  // the pause before the probe and its window
// What a run costs beyond its waits: the healthy steps, the files, starting a loader. The
// sanitizers make each of those steps several times slower (as they do the tests' time limits);
// the waits stay what they are.
#ifdef TELVIRA_SANITIZED
constexpr int kInstrumentedSlowdown = 3;
#else
constexpr int kInstrumentedSlowdown = 1;
#endif
constexpr int kSettingMarginMs = 1500 * kInstrumentedSlowdown;
constexpr int kFirmwareMarginMs = 3000 * kInstrumentedSlowdown;
constexpr std::size_t kImageSize = 1000;  // 8 blocks of 128 once padded to 1024

std::string Mac(std::size_t i) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1f:c6:00:03:%02zx", i);
  return mac;
}

std::string FleetLine(std::size_t i) {
  const FaultCase& c = FaultCases()[i];
  // The lab row with this matrix's own items.
  const int n = static_cast<int>(i);
  std::vector<std::string> items = LabPhoneItems(Mac(i), FaultCaseAddress(i), n);
  items[col::kPhoneNumber] = std::to_string(4000 + n);
  items[col::kDigestPassword] = "pw" + std::to_string(n * 31);
  items[col::kSipDestPort] = std::to_string(5060 + n);
  items[col::kRingTone] = "Tone" + std::to_string(n % 13 + 1);
  items[col::kAec] = "DISABLE";
  items[col::kTimeZone] = std::to_string(n % 74 + 1);
  items[col::kUpdateFirmware] = c.run == RunKind::kFirmware ? "YES" : "NO";
  return ConfigLine(items);
}

constexpr const char* kAddressFile =
    "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
    "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
    "Name,Phone#\r\n"
    "3001,192.168.1.102,,,5001,10.9.0.1,,,,,,Reception,3001\r\n"
    "3002,192.168.1.103,,,,,,,,,,Sales Desk,3002\r\n";

std::uint32_t HostOrder(const std::string& address) {
  in_addr a{};
  inet_pton(AF_INET, address.c_str(), &a);
  return ntohl(a.s_addr);
}

// The phone's block as it stands: the stored one, or the seed it starts from.
Block CurrentBlock(const std::string& address) {
  Block block;
  if (phonesim::ReadStoredBlock(LabStateDir(), address, block)) return block;
  const phonesim::Block seed = phonesim::MakeSeedBlock(HostOrder(address));
  return Block(seed.begin(), seed.end());
}

// The results-table line of a phone-table row as the run left it.
std::string TableLine(const PhoneTable& table, int row) {
  PhoneTable::Row cells = table.GetRow(row);
  cells[6] = "******";
  // A zone name with a comma in it is quoted, as any such cell is.
  if (cells[26].find(',') != std::string::npos) cells[26] = "\"" + cells[26] + "\"";
  std::string line;
  for (const std::string& cell : cells) line += (line.empty() ? "" : ",") + cell;
  return line;
}

std::vector<std::string> TableLines(const std::string& path) {
  const std::string table = ReadWholeFile(path);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < table.size();) {
    std::size_t end = table.find("\r\n", at);
    if (end == std::string::npos) end = table.size();
    lines.push_back(table.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// How many sessions the phone records in a run with this outcome.
std::size_t SessionsOf(const FaultCase& c) {
  if (c.fault == nullptr || std::strcmp(c.fault, "refuse") == 0 || c.outcome == Outcome::kBusy)
    return 0;
  switch (c.outcome) {
    case Outcome::kReadFailed:
    case Outcome::kTcpFailed:
    case Outcome::kFinished:  // the probe finds the phone rebooting
      return 1;
    case Outcome::kWriteFailed:
      return std::strcmp(c.fault, "refuse-after:1") == 0 ? 1 : 2;
    default:
      return 2;
  }
}

long long Ms(Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

std::string CaseName(const testing::TestParamInfo<std::size_t>& info) {
  return FaultCases()[info.param].name;
}

std::vector<std::size_t> CasesOf(RunKind run) {
  std::vector<std::size_t> cases;
  for (std::size_t i = 0; i < FaultCases().size(); ++i)
    if (FaultCases()[i].run == run) cases.push_back(i);
  return cases;
}

// Once for the program: the configuration file of every case's phone, loaded.
class Lab : public testing::Environment {
 public:
  void SetUp() override {
    if (LabStateDir().empty()) return;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(StartInProcessLab(session, scratch.path()));
    std::string lines;
    for (std::size_t i = 0; i < FaultCases().size(); ++i) lines += FleetLine(i);
    WriteBinaryFile(session.strStartDir + "fleet.csv", ConfigFileText(lines));
    WriteBinaryFile(session.strStartDir + "addresses.csv", kAddressFile);
    ConfigLoad load(session);
    load.Open(ui, session.strStartDir + "fleet.csv");
    load.Wait();
    ASSERT_EQ(load.Outcome().acceptedLines, static_cast<int>(FaultCases().size()));
    ASSERT_FALSE(load.Outcome().checksFailed) << ui.Texts().back();
    session.exchangeTimeouts = {kSettingConnectMs, kSettingReplyMs};
  }
  void TearDown() override {
    if (LabStateDir().empty()) return;
    EndInProcessLab();
  }
  TempDir scratch{"telvira-fault-matrix"};
  Session session;
  ScriptedUiHost ui;
};
Lab* lab = nullptr;

class SettingFaults : public testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    if (LabStateDir().empty()) GTEST_SKIP() << "needs the lab (lab/with-lab)";
  }
};

TEST_P(SettingFaults, EndsAsDescribed) {
  const std::size_t i = GetParam();
  const int row = static_cast<int>(i);
  const FaultCase& c = FaultCases()[i];
  const std::string address = FaultCaseAddress(i);
  const Block before = CurrentBlock(address);
  const std::size_t sessionsBefore = phonesim::ReadSessions(LabStateDir(), address).size();
  const std::size_t logBefore = ReadWholeFile(lab->session.strLogFilePath).size();
  ScriptedUiHost& ui = lab->ui;
  ui.Clear();

  Session& session = lab->session;
  session.exchangeTimeouts.phoneMs = c.phoneMs > 0 ? c.phoneMs : PhoneExchange::kDefaultPhoneMs;
  PhoneLock otherRun;
  if (c.heldByAnotherRun) {
    ASSERT_TRUE(otherRun.Acquire(address, 0));
  }
  SettingRun run(session, ui);
  const auto started = Clock::now();
  std::optional<RunPlan> plan =
      AskSettingPlan(session, ui,
                     [&](UpdateSettingOptions& options) {
                       if (c.parts & (kPhoneBook | kFdb))
                         options.LoadAddressFile(session.strStartDir + "addresses.csv");
                       options.nUpdateConfig = (c.parts & kConfig) != 0;
                       options.nUpdatePhoneBook = (c.parts & kPhoneBook) != 0;
                       options.nUpdateFdb = (c.parts & kFdb) != 0;
                       return options.OnButtonOk();
                     },
                     {row});
  ASSERT_TRUE(plan && run.Start(std::move(*plan)));
  run.FollowToEnd();
  const long long elapsed = Ms(Clock::now() - started);
  otherRun.Release();
  const RunResult& result = run.Result();

  // The status text.
  const bool success = c.outcome == Outcome::kSuccess;
  std::string label;
  for (const auto& [part, name] :
       {std::pair{kConfig, "Config"}, std::pair{kPhoneBook, "PhoneBook"}, std::pair{kFdb, "FDB"}})
    if (c.parts & part) label += (label.empty() ? "" : "&") + std::string(name);
  const std::string status = (success ? "Success: " : "Fail: ") + label;
  EXPECT_EQ(lab->session.phoneTable.Cell(row, 0), status);
  ASSERT_EQ(result.phones.size(), 1u);
  EXPECT_EQ(result.phones[0].status, status);
  EXPECT_EQ(result.phones[0].success, success);

  // The boxes: a reply that did not come in time says so, a connection that did not come not.
  std::vector<std::string> boxes = ui.Texts();
  if (c.parts & (kPhoneBook | kFdb)) {
    ASSERT_FALSE(boxes.empty());
    boxes.erase(boxes.begin());  // the address file's counts
  }
  const std::string summary = std::string("1 phones on CSVFile together.\n") +
                              (success ? "1" : "0") + " update success!\n" + (success ? "0" : "1") +
                              " Failed!\nPlease check update Log file!";
  std::vector<std::string> want = {summary};
  if (c.replyWaits > 0) want.insert(want.begin(), "tcp connection failed");
  EXPECT_EQ(boxes, want);

  // The update report.
  const std::string mac = Mac(i);
  std::string entries;
  if (c.outcome == Outcome::kReadFailed)
    entries = "STAMP\r\nERROR: Phone(" + mac + ") TCP/IP connect error!\r\n\r\n";
  if (c.outcome == Outcome::kWriteFailed)
    entries = "STAMP\r\nERROR: Phone(" + mac + ") TCP/IP write error!\r\n\r\n";
  if (c.outcome == Outcome::kBusy)
    entries = "STAMP\r\nERROR: Phone(" + mac +
              ") another run is updating this phone, not contacted!\r\n\r\n";
  if (success && (c.parts & kConfig))
    entries += "STAMP\r\nPhone(" + mac + ") config update success!\r\n\r\n";
  if (success && (c.parts & kPhoneBook))
    entries += "STAMP\r\nPhone(" + mac + ") internal phonebook update success!\r\n\r\n";
  if (success && (c.parts & kFdb))
    entries += "STAMP\r\nPhone(" + mac + ") FDB update success!\r\n\r\n";
  std::string log = WithoutStamps(ReadWholeFile(lab->session.strLogFilePath).substr(logBefore));
  const std::size_t report = log.find("========================= Update Report");
  ASSERT_NE(report, std::string::npos);
  std::string summaryInLog;
  for (const char ch : summary)
    summaryInLog += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(log.substr(report),
            "========================= Update Report =========================\r\n" + entries +
                "STAMP\r\n" + summaryInLog);

  // The results table: the number line, the heading and the phone's row.
  const std::vector<std::string> table = TableLines(result.resultsTablePath);
  ASSERT_EQ(table.size(), 3u) << result.resultsTablePath;
  EXPECT_EQ(table[2], TableLine(lab->session.phoneTable, row));

  // What the phone holds: the pushed block, or its own.
  const auto sessions =
      phonesim::WaitForSessions(LabStateDir(), address, sessionsBefore + SessionsOf(c));
  ASSERT_EQ(sessions.size(), sessionsBefore + SessionsOf(c));
  bool stored = false;
  for (std::size_t s = sessionsBefore; s < sessions.size(); ++s) stored |= sessions[s].stored;
  EXPECT_EQ(stored, c.stored);
  Block expected = before;
  if (c.stored) {
    if (c.parts & kConfig) {
      ASSERT_TRUE(EncodeConfigRow(expected.data(), lab->session.phoneTable.GetRow(row)));
    }
    if (c.parts & kPhoneBook) {
      std::memcpy(expected.data() + block::kPhonebookTable.offset,
                  lab->session.byPhoneBookBuffer.data(), block::kPhonebookTable.width);
      expected[block::kPhonebookCount.offset] =
          static_cast<unsigned char>(lab->session.nPhoneBookCount);
    }
    if (c.parts & kFdb)
      std::memcpy(expected.data() + block::kFdbTable.offset, lab->session.byFdbBuffer.data(),
                  block::kFdbTable.width);
  }
  EXPECT_TRUE(CurrentBlock(address) == expected) << "the phone's block";

  // The backup: a phone the run began to write keeps its block as read, with what became of
  // the write; one the write never reached has no entry.
  std::string backupState = c.backup != kBackupDefault           ? c.backup
                            : success                            ? kBackupWritten
                            : c.outcome == Outcome::kWriteFailed ? kBackupNotWritten
                                                                 : "";
  std::string kept;
  if (!result.backupPath.empty()) {
    std::string why;
    const std::optional<BackupIndex> index = LoadBackupFolder(result.backupPath, why);
    ASSERT_TRUE(index) << why;
    for (const BackupEntry& entry : index->entries)
      if (entry.address == address) kept = entry.state;
  }
  EXPECT_EQ(kept, backupState) << "the backup's state";

  // The time: the waits the fault runs into, no more.
  const long long bound = c.connectWaits * kSettingConnectMs + c.replyWaits * kSettingReplyMs +
                          c.extraMs + kSettingMarginMs;
  EXPECT_LE(elapsed, bound);
  EXPECT_GE(elapsed,
            c.extraMs + c.connectWaits * kSettingConnectMs + c.replyWaits * kSettingReplyMs);
}

INSTANTIATE_TEST_SUITE_P(Matrix, SettingFaults, testing::ValuesIn(CasesOf(RunKind::kSetting)),
                         CaseName);

// The firmware cases, all in one run: each loader has its own phone.
class FirmwareFaults : public testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() {
    if (LabStateDir().empty()) return;
    const std::string image = lab->session.strStartDir + "image.bin";
    std::string bytes(kImageSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    WriteBinaryFile(image, bytes);
    const std::vector<std::size_t> cases = CasesOf(RunKind::kFirmware);
    std::vector<int> rows;
    for (const std::size_t i : cases) rows.push_back(static_cast<int>(i));

    ScriptedUiHost& ui = lab->ui;
    ui.Clear();
    FirmwareRun run(lab->session, ui, TELVIRA_LOADMULE_EXE);
    std::optional<RunPlan> plan = AskFirmwarePlan(
        lab->session, ui,
        [&](FirmwareOptions& options) {
          options.OnFirmwareChosen(image);
          return options.OnButtonOk("20");
        },
        rows);
    ASSERT_TRUE(plan && run.Start(std::move(*plan)));
    std::map<int, Clock::time_point> started;
    run.FollowToEnd([&](const RunEvent& event) {
      if (event.kind == RunEvent::Kind::kPhoneStarted) started[event.phone.row] = Clock::now();
      if (event.kind == RunEvent::Kind::kPhoneDone && started.count(event.phone.row))
        elapsed_[event.phone.row] = Ms(Clock::now() - started[event.phone.row]);
    });
    result_ = run.Result();
    log_ = ReadWholeFile(lab->session.strLogFilePath);
  }
  void SetUp() override {
    if (LabStateDir().empty()) GTEST_SKIP() << "needs the lab (lab/with-lab)";
  }
  static inline RunResult result_;
  static inline std::map<int, long long> elapsed_;
  static inline std::string log_;
};

const char* FirmwareText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kFinished:
      return "Transfer firmware finished!";
    case Outcome::kCannotConnect:
      return "Can not connect to IP phone";
    case Outcome::kInvalidMethod:
      return "Invalid update method";
    default:
      return "Tcp connection failed";
  }
}

TEST_P(FirmwareFaults, EndsAsDescribed) {
  const std::size_t i = GetParam();
  const int row = static_cast<int>(i);
  const FaultCase& c = FaultCases()[i];
  const std::string address = FaultCaseAddress(i);
  const std::string text = FirmwareText(c.outcome);

  EXPECT_EQ(lab->session.phoneTable.Cell(row, 0), text);
  const PhoneOutcome* phone = nullptr;
  for (const PhoneOutcome& p : result_.phones)
    if (p.row == row) phone = &p;
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->status, text);
  EXPECT_EQ(phone->success, c.outcome == Outcome::kFinished);

  const std::size_t report = log_.find("==================== Update Firmware Report");
  ASSERT_NE(report, std::string::npos);
  EXPECT_NE(log_.find("\r\nPhone(" + Mac(i) + ") " + text + "\r\n\r\n", report), std::string::npos);
  bool inTable = false;
  for (const std::string& line : TableLines(result_.resultsTablePath))
    inTable |= line == TableLine(lab->session.phoneTable, row);
  EXPECT_TRUE(inTable) << TableLine(lab->session.phoneTable, row);

  // The phone took the image when its acknowledgement of the end command went out.
  const auto sessions = phonesim::WaitForSessions(LabStateDir(), address, SessionsOf(c));
  ASSERT_EQ(sessions.size(), SessionsOf(c));
  bool taken = false;
  for (const auto& s : sessions) taken |= s.kind == "firmware" && s.replies > s.chunks;
  EXPECT_EQ(taken, c.stored);

  ASSERT_TRUE(elapsed_.count(row));
  long long bound = c.connectWaits * kFirmwareConnectMs + c.replyWaits * kFirmwareAckMs +
                    c.extraMs + kFirmwareMarginMs;
  if (c.outcome == Outcome::kFinished) bound += kProbeMs;
  if (c.outcome == Outcome::kInvalidMethod) bound += 500;
  EXPECT_LE(elapsed_[row], bound);
  EXPECT_GE(elapsed_[row], c.extraMs);
}

INSTANTIATE_TEST_SUITE_P(Matrix, FirmwareFaults, testing::ValuesIn(CasesOf(RunKind::kFirmware)),
                         CaseName);

}  // namespace

int main(int argc, char** argv) {
  if (LabStateDir().empty()) {
    // Outside the lab: run this program again inside one that serves the cases' phones.
    std::vector<std::string> args = {TELVIRA_WITH_LAB};
    for (const std::string& a : FaultMatrixLabArguments()) args.push_back(a);
    args.insert(args.end(), {"--phonesim", TELVIRA_PHONESIM_EXE, "--"});
    for (int a = 0; a < argc; ++a) args.push_back(argv[a]);
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    std::perror(TELVIRA_WITH_LAB);
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  lab = new Lab;
  testing::AddGlobalTestEnvironment(lab);
  return RUN_ALL_TESTS();
}

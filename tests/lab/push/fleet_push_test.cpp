// A whole setting run in the lab: config, phone book and FDB pushed to 23 phones, some faulty.
// Every phone must end with the status, log entries and results-table row its exchange gives;
// a healthy phone's stored block must differ from its old block in exactly the pushed fields,
// and a faulty phone's stored block must be as it was. Then telvira-cli push over a few lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/setting_run.h"
#include "config/config_load.h"
#include "config/item_table.h"
#include "config/time_zones.h"
#include "link/rj45_thread.h"
#include "link/winsock_init.h"
#include "phonesim/session_record.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"
#include "push/phone_exchange.h"
#include "push/setting_report.h"
#include "push/update_setting_options.h"
#include "support/lab_fixture.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace {

using Block = std::vector<unsigned char>;

// What the lab does at an address, and so what each test expects of it. Only kHealthy succeeds.
// The five other kinds all end as failures and differ in whether a box is shown and which error is
// logged.
enum class Kind { kHealthy, kAbsent, kRefusing, kSilent, kSplitting, kNoCommitAck };

// One phone with its expected behaviour. Its index in the fleet is also its row in the phone
// table, its place in the log and its offset in the results table, so the tests go from one to the
// other by index alone.
struct Phone {
  std::string address;
  Kind kind;
};

// The lab serves .101-.122 with the faults given to with-lab; .150 has no phone behind it.
std::vector<Phone> Fleet() {
  std::vector<Phone> fleet;
  // 22 phones, of which the four set below are faulty. That leaves 18 healthy ones, the "18 update
  // success!" of the summary. Changing a number here means changing the lab's faults and the
  // expected counts with it.
  for (int n = 101; n <= 122; ++n) {
    Kind kind = Kind::kHealthy;
    if (n == 104) kind = Kind::kRefusing;
    if (n == 105) kind = Kind::kSilent;
    if (n == 106) kind = Kind::kSplitting;
    if (n == 107) kind = Kind::kNoCommitAck;
    fleet.push_back({"192.168.1." + std::to_string(n), kind});
  }
  // Last, so that for the other phones the row stays n - 101, as in .108 being row 7. It brings
  // the fleet to 23 and the failures to 5.
  fleet.push_back({"192.168.1.150", Kind::kAbsent});
  return fleet;
}

// Upper and lower case are mixed because the loader has to take either; the setup requires that
// the checks pass on these rows.
const char* const kCodecs[] = {"G.711U", "g.711a", "AUTO"};

// Row i of the fleet file: every item varies a little, all of it valid.
std::string FleetLine(int i, const std::string& address) {
  // The row number becomes the MAC's last byte in hex, so row 10 ends in 0a. Two digits are enough
  // up to row 255.
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1f:c6:00:01:%02x", i);
  // The cells follow the order of the heading line, and the moduli differ so that neighbouring
  // rows combine values differently. Row 2 gets password pw15838, SIP port 5062, RTP port 10004,
  // codec AUTO and zone 2 * 3 % 74 + 1 = 7. Row 20 gets zone 61, which ResultsTableHoldsEveryRow
  // looks for, so the zone formula cannot change on its own.
  std::vector<std::string> cells = {"-",
                                    "-",
                                    mac,
                                    address,
                                    std::to_string(3000 + i),
                                    "ext" + std::to_string(3000 + i),
                                    "pw" + std::to_string(i * 7919),
                                    "255.255.255.0",
                                    "192.168.1.1",
                                    i % 3 ? "192.168.1.2" : "NULL",
                                    i % 2 ? "0.0.0.0" : "10.1.2." + std::to_string(i),
                                    i % 2 ? "ENABLE" : "disable",
                                    i % 4 ? "192.168.1.5" : "",
                                    i % 3 ? "voip.Office.lan" : "null",
                                    i % 2 ? "RFC2833" : "Pass Through",
                                    std::to_string(5060 + i),
                                    std::to_string(5070 + i),
                                    std::to_string(10000 + 2 * i),
                                    std::to_string(i * 11 % 256),
                                    "Tone" + std::to_string(i % 13 + 1),
                                    kCodecs[i % 3],
                                    std::to_string(3 + i % 31),
                                    std::to_string(1 + i % 15),
                                    i % 2 ? "ENABLE" : "DISABLE",
                                    i % 3 ? "enable" : "DISABLE",
                                    i % 5 ? "192.168.1.9" : "",
                                    std::to_string(i * 3 % 74 + 1),
                                    i % 2 ? "YES" : "no",
                                    "NO"};
  std::string line;
  // An empty line marks the first cell, which works because that cell is "-". Later cells may be
  // empty and still get their comma.
  for (const std::string& c : cells) line += (line.empty() ? "" : ",") + c;
  return line + "\r\n";
}

// Two heading lines come before the phones, which is why row i is line i + 3 for the command line
// and index i + 2 among the lines of the results table.
std::string FleetFile(const std::vector<Phone>& fleet) {
  std::string text = std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n";
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    text += FleetLine(static_cast<int>(i), fleet[i].address);
  }
  return text;
}

// Five phone-book entries, FDB entries in pairs 1 and 3 (the buffer holds pair 1's first).
constexpr const char* kAddressFile =
    "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
    "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
    "Name,Phone#\r\n"
    "3001,192.168.1.102,,,5001,10.9.0.1,,,,,,Reception,3001\r\n"
    "3002,192.168.1.103,,,,,,,,,,Sales Desk,3002\r\n"
    ",,,,5003,10.9.0.3,,,,,,Support,3003\r\n"
    "3004,192.168.1.108,,,,,,,,,,Warehouse Floor Two,3004\r\n"
    "3005,192.168.1.109,,,,,,,,,,Night Line,3005\r\n";

bool ReadStored(const std::string& address, Block& block) {
  return phonesim::ReadStoredBlock(LabStateDir(), address, block);
}

// One setting run is made for the whole suite, and the tests then inspect what it left behind:
// phone table, boxes, log, results table and stored blocks. The run is too slow to repeat for each
// test, so they share static state and must leave it as they found it. The tests of the command
// line start a separate process on the same fleet file.
class FleetPush : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TempDir("telvira-push-lab");
    dir_ = scratch_->path();
    ASSERT_FALSE(dir_.empty());
    session_ = new Session;
    ASSERT_TRUE(StartInProcessLab(*session_, dir_));
    fleet_ = Fleet();

    const std::string fleetPath = session_->strStartDir + "fleet.csv";
    WriteBinaryFile(fleetPath, FleetFile(fleet_));
    WriteBinaryFile(session_->strStartDir + "addresses.csv", kAddressFile);
    ui_ = new ScriptedUiHost;
    ConfigLoad load(*session_);
    load.Open(*ui_, fleetPath);
    load.Wait();
    // A rejected line would shift the rows, and the expectations by index would then compare the
    // wrong phones.
    ASSERT_EQ(load.Outcome().acceptedLines, static_cast<int>(fleet_.size()));
    ASSERT_FALSE(load.Outcome().checksFailed) << ui_->Texts().back();
    // Loading may have written to the same log, so its size now marks where the run's own part
    // starts.
    logBeforeRun_ = ReadWholeFile(session_->strLogFilePath).size();

    // The blocks as they were: read from the phones that answer a read, else as stored.
    PhoneExchange reader;
    for (const Phone& p : fleet_) {
      // Indexing the map creates an empty block for the phone. A block still empty after the setup
      // means that nothing was known of it before the run.
      Block& block = before_[p.address];
      // A phone that withholds the commit acknowledgement still answers reads, so its old block
      // can be fetched the same way as a healthy one's.
      if (p.kind == Kind::kHealthy || p.kind == Kind::kNoCommitAck) {
        reader.SetPeer({PeerAddressValue(p.address), kPhonePort});
        block.assign(kConfigBlockSize, 0);
        ASSERT_TRUE(reader.ReadConfigBlock(block.data())) << p.address;
      } else if (!ReadStored(p.address, block)) {
        // Keeps empty as the one sign of "no earlier block", which FaultyPhonesKeepTheirBlocks
        // tests before comparing.
        block.clear();
      }
    }

    std::vector<int> rows;
    for (std::size_t i = 0; i < fleet_.size(); ++i) rows.push_back(static_cast<int>(i));
    SettingRun run(*session_, *ui_);
    // Workers show their phones' boxes on their own threads.
    ui_->OnMessage([&run](const ShownMessage&) {
      // Several threads can get here together, and push_back on a shared vector needs them to take
      // turns.
      std::lock_guard lock(endingMutex_);
      endingAtBox_.push_back(run.Ending());
    });
    std::optional<RunPlan> plan = AskSettingPlan(
        *session_, *ui_,
        [](UpdateSettingOptions& options) {
          // The address file is loaded first, because the return below requires the FDB and
          // phone-book parts to be enabled. If either is not, the callback returns false without
          // reaching OnButtonOk.
          options.LoadAddressFile(session_->strStartDir + "addresses.csv");
          options.nUpdateConfig = options.nUpdatePhoneBook = options.nUpdateFdb = 1;
          return options.IsFdbEnabled() && options.IsPhoneBookEnabled() && options.OnButtonOk();
        },
        rows);
    ASSERT_TRUE(plan && run.Start(std::move(*plan)));
    run.FollowToEnd();
    // The handler refers to run, a local of this function, while ui_ lives until the teardown. It
    // has to be taken off before run goes out of scope.
    ui_->OnMessage({});
    // Copied out because run ends with this function and the tests need the result afterwards.
    result_ = run.Result();
  }
  static void TearDownTestSuite() {
    EndInProcessLab();
    // If the setup stopped at a failed assertion, some of these pointers are still null, and
    // deleting null does nothing.
    delete session_;
    delete ui_;
    delete scratch_;
  }

  static int Row(const std::string& address) {
    for (std::size_t i = 0; i < fleet_.size(); ++i) {
      if (fleet_[i].address == address) return static_cast<int>(i);
    }
    return -1;
  }

  static inline TempDir* scratch_ = nullptr;
  static inline std::filesystem::path dir_;  // scratch_'s folder
  static inline std::vector<Phone> fleet_;
  static inline Session* session_ = nullptr;
  static inline ScriptedUiHost* ui_ = nullptr;
  static inline RunResult result_;
  static inline std::map<std::string, Block> before_;
  static inline std::size_t logBeforeRun_ = 0;
  // Guards endingAtBox_ during the run. The tests read the vector without it, since by then the
  // run has been followed to its end.
  static inline std::mutex endingMutex_;
  static inline std::vector<bool> endingAtBox_;  // run.Ending() as each box showed
};

// The run pushes all three parts, and a phone's status names them together, whether it succeeded
// or failed.
const std::string kLabel = "Config&PhoneBook&FDB";

TEST_F(FleetPush, EveryPhoneHasItsStatusAndTime) {
  for (std::size_t i = 0; i < fleet_.size(); ++i) {
    const std::string status = session_->phoneTable.Cell(static_cast<int>(i), 0);
    EXPECT_EQ(status, (fleet_[i].kind == Kind::kHealthy ? "Success: " : "Fail: ") + kLabel)
        << fleet_[i].address;
    // A time such as "26.01.02 03:04:05" has 17 characters; only the length can be checked, as the
    // moment differs from run to run.
    EXPECT_EQ(session_->phoneTable.Cell(static_cast<int>(i), 1).size(), 17u) << fleet_[i].address;
  }
  EXPECT_FALSE(session_->bBusy);
}

// The refusing phone and the absent one fail without a box, so five failures give only three "tcp
// connection failed" texts between the note and the summary.
TEST_F(FleetPush, MessagesInOrder) {
  const std::vector<std::string> want = {
      "Note:\n\nFdb record count: 6\nPhonebook record count: 5",
      "tcp connection failed",  // silent
      "tcp connection failed",  // splitting
      "tcp connection failed",  // commit not acknowledged
      "23 phones on CSVFile together.\n18 update success!\n5 Failed!\nPlease check update Log "
      "file!"};
  std::vector<std::string> texts = ui_->Texts();
  // Guards the iterator arithmetic below, which would step before the beginning if fewer than five
  // boxes had been shown.
  ASSERT_GE(texts.size(), want.size());
  // Loading the fleet may have shown boxes of its own, so only the last five are compared.
  texts.erase(texts.begin(), texts.end() - static_cast<long>(want.size()));
  EXPECT_EQ(texts, want);
}

// A close asked past the end-of-run box waits for the run's end instead of being refused as
// busy: only that box finds the run ending, no phone's box does.
TEST_F(FleetPush, OnlyTheEndOfRunBoxFindsTheRunEnding) {
  ASSERT_GE(endingAtBox_.size(), 4u);  // the plan's note, the failed phones', the end-of-run box
  EXPECT_TRUE(endingAtBox_.back());
  // Together with the check of the last box, a count of one rules out that an earlier box saw the
  // run ending.
  EXPECT_EQ(std::count(endingAtBox_.begin(), endingAtBox_.end(), true), 1);
}

// Builds the expected log in fleet order and compares it whole, so an extra, missing or misplaced
// entry fails the test.
TEST_F(FleetPush, UpdateReportHasEachPhonesEntries) {
  const std::string normal =
      WithoutStamps(ReadWholeFile(session_->strLogFilePath).substr(logBeforeRun_));
  std::string want = "========================= Update Report =========================\r\n";
  for (std::size_t i = 0; i < fleet_.size(); ++i) {
    const std::string mac = session_->phoneTable.Cell(static_cast<int>(i), 2);
    switch (fleet_[i].kind) {
      // A healthy phone gets one entry for each part, in the order config, phone book, FDB.
      case Kind::kHealthy:
        want += "STAMP\r\nPhone(" + mac + ") config update success!\r\n\r\n";
        want += "STAMP\r\nPhone(" + mac + ") internal phonebook update success!\r\n\r\n";
        want += "STAMP\r\nPhone(" + mac + ") FDB update success!\r\n\r\n";
        break;
      // This phone fails only at the end of the exchange, so it is logged as a write error.
      case Kind::kNoCommitAck:
        want += "STAMP\r\nERROR: Phone(" + mac + ") TCP/IP write error!\r\n\r\n";
        break;
      // Refusing, silent, splitting and absent phones all get the same connect error in the log,
      // although their faults differ.
      default:
        want += "STAMP\r\nERROR: Phone(" + mac + ") TCP/IP connect error!\r\n\r\n";
    }
  }
  want +=
      "STAMP\r\n23 phones on CSVFile together.\r\n18 update success!\r\n5 Failed!\r\n"
      "Please check update Log file!";
  EXPECT_EQ(normal, want);
}

TEST_F(FleetPush, ResultsTableHoldsEveryRow) {
  const std::string path = result_.resultsTablePath;
  ASSERT_FALSE(path.empty());
  const std::string table = ReadWholeFile(path);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t end = table.find("\r\n", at);
    // Each line, the last included, must end in CRLF. Without this check, npos + 2 would wrap
    // round to 1 and the loop would never end.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(table.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), fleet_.size() + 2);
  EXPECT_EQ(lines[1].substr(0, 40), "Update result,Update time,MAC address,IP");
  for (std::size_t i = 0; i < fleet_.size(); ++i) {
    PhoneTable::Row row = session_->phoneTable.GetRow(static_cast<int>(i));
    // The table file must not show the password: whatever its length, six asterisks stand in its
    // place. Only this copy of the row is changed.
    row[6] = "******";
    // A zone name with a comma in it is quoted, as any such cell is.
    if (row[26].find(',') != std::string::npos) row[26] = "\"" + row[26] + "\"";
    std::string want;
    for (const std::string& cell : row) want += (want.empty() ? "" : ",") + cell;
    EXPECT_EQ(lines[i + 2], want);
  }
  // Row 20 has zone 61. Looking for its quoted name makes sure that the quoting above was really
  // exercised.
  EXPECT_NE(table.find("\"" + std::string(TimeZoneName(61)) + "\""), std::string::npos);
}

TEST_F(FleetPush, HealthyPhonesChangedInExactlyThePushedFields) {
  // Marks the bytes that belong to a known field; the others must come through the push untouched.
  std::vector<bool> field(kConfigBlockSize, false);
  for (const BlockField& f : kBlockFields) {
    for (std::size_t i = f.offset; i < f.offset + f.width; ++i) field[i] = true;
  }
  for (std::size_t i = 0; i < fleet_.size(); ++i) {
    if (fleet_[i].kind != Kind::kHealthy) continue;
    const std::string& address = fleet_[i].address;
    const Block& before = before_[address];
    Block after;
    ASSERT_TRUE(ReadStored(address, after)) << address;

    // The expected block starts as the old one and takes the changes of the three parts, so bytes
    // that no part writes keep their old value.
    Block want = before;
    ASSERT_TRUE(EncodeConfigRow(want.data(), session_->phoneTable.GetRow(static_cast<int>(i))));
    std::memcpy(want.data() + block::kPhonebookTable.offset, session_->byPhoneBookBuffer.data(),
                640);
    // The number of names in kAddressFile.
    want[block::kPhonebookCount.offset] = 5;
    std::memcpy(want.data() + block::kFdbTable.offset, session_->byFdbBuffer.data(), 3200);
    // Bytes outside the fields are compared with the old block as well as the expected one, so an
    // encoder that strays outside its fields is caught even though it also built the expectation.
    // The first wrong byte ends the test, which avoids thousands of messages.
    for (std::size_t b = 0; b < kConfigBlockSize; ++b) {
      if (!field[b]) {
        ASSERT_EQ(after[b], before[b]) << address << " byte " << b;
      }
      ASSERT_EQ(after[b], want[b]) << address << " byte " << b;
    }
    // A few fields told apart from the encoder: the address, the port, the regions.
    const int n = std::stoi(address.substr(address.rfind('.') + 1));
    EXPECT_EQ(std::vector<unsigned char>(after.begin() + 6, after.begin() + 10),
              (std::vector<unsigned char>{192, 168, 1, static_cast<unsigned char>(n)}));
    const int port = 5060 + static_cast<int>(i);
    // The port is stored high byte first: row 1 has 5061, which is 19 * 256 + 197.
    EXPECT_EQ(after[352] * 256 + after[353], port);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[512]), 13), "192.168.1.102");
    // An FDB entry takes 32 bytes, 16 for the address and 16 for the phone number. Pair 1 has four
    // entries, so pair 3 starts at entry 4.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[512 + 16]), 4), "3001");
    // Pair 3's entries follow all of pair 1's.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[512 + 4 * 32]), 8), "10.9.0.1");
    // Phone-book entries are also 32 bytes but put the number first and the name at byte 16.
    // "Warehouse Floor Two" has 19 characters and is cut to 16, which fills the field and leaves
    // no closing zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[6144 + 3 * 32 + 16]), 16),
              "Warehouse Floor ");
  }
  // Only the settings' bytes were written: the rest of the FDB region and the phone book is
  // the cleared buffer's.
  EXPECT_EQ(session_->byFdbBuffer[6 * 32], 0);
}

TEST_F(FleetPush, FaultyPhonesKeepTheirBlocks) {
  for (const Phone& p : fleet_) {
    if (p.kind == Kind::kHealthy) continue;
    Block after;
    const bool stored = ReadStored(p.address, after);
    // With no earlier block there is nothing to compare; the check of the sessions below still
    // applies.
    if (!before_[p.address].empty()) {
      ASSERT_TRUE(stored) << p.address;
      EXPECT_EQ(after, before_[p.address]) << p.address;
    }
    // An unchanged block could also come from storing equal bytes, so the phone's own records must
    // show that no session stored anything.
    for (const auto& s : phonesim::ReadSessions(LabStateDir(), p.address)) {
      EXPECT_FALSE(s.stored) << p.address;
    }
  }
  // A refused connection never becomes a session, so this phone has no record at all.
  EXPECT_TRUE(phonesim::ReadSessions(LabStateDir(), "192.168.1.104").empty());
}

// telvira-cli push over two lines of the same file, in a folder of its own.
struct CliRun {
  // -1 when the command could not be started or did not exit by itself.
  int status;
  std::string out;
};

// Runs in its own folder because the program writes its log and results table to the current one;
// stderr goes to err.txt there, apart from the returned stdout.
CliRun RunCli(const std::filesystem::path& dir, const std::string& args) {
  std::filesystem::create_directories(dir);
  const std::string command =
      "cd '" + dir.string() + "' && '" TELVIRA_CLI_EXE "' push " + args + " 2>err.txt";
  CliRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, from which the exit code has to be extracted.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST_F(FleetPush, CliPushesTheChosenLines) {
  const std::string fleet = session_->strStartDir + "fleet.csv";
  const std::string addresses = session_->strStartDir + "addresses.csv";
  // Row i is on line i + 3: .108 is row 7, .104 (refusing) row 3.
  CliRun run = RunCli(dir_ / "cli1",
                      "--parts fdb --address '" + addresses + "' --lines 10,6 '" + fleet + "'");
  // One failed phone is enough for exit status 1. The lines are asked for as 10,6, yet the output
  // comes in fleet order, .104 first.
  EXPECT_EQ(run.status, 1);
  const std::string head =
      "192.168.1.104  00:1f:c6:00:01:03  Fail: FDB  (refused by the phone)\n"
      "192.168.1.108  00:1f:c6:00:01:07  Success: FDB\n"
      "2 phones: 1 succeeded, 1 failed (update log: " +
      (dir_ / "cli1").string() + "/Log";
  // Only the start is compared, since the rest of the log's file name is not fixed.
  EXPECT_EQ(run.out.substr(0, head.size()), head);
  EXPECT_NE(run.out.find("Results table: " + (dir_ / "cli1").string() + "/Update"),
            std::string::npos);

  // Without --parts only the config is pushed, as the status "Success: Config" shows.
  run = RunCli(dir_ / "cli2", "--lines 11 '" + fleet + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "192.168.1.109  00:1f:c6:00:01:08  Success: Config");
}

// A box raised for one phone names that phone on stderr: .106 splits its replies, so its
// first reply is missing after the wait (row 5, line 8).
TEST_F(FleetPush, CliNamesThePhoneABoxIsAbout) {
  const CliRun run = RunCli(dir_ / "cli3", "--lines 8 '" + session_->strStartDir + "fleet.csv'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "192.168.1.106  00:1f:c6:00:01:05  Fail: Config  (reply 1 of 64 missing after 10 s)");
  std::ifstream err(dir_ / "cli3" / "err.txt");
  const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  // Stdout gives the detailed reason, while stderr carries the box's text behind the phone's MAC
  // and address.
  EXPECT_NE(text.find("00:1f:c6:00:01:05 at 192.168.1.106: tcp connection failed\n"),
            std::string::npos)
      << text;
}

}  // namespace

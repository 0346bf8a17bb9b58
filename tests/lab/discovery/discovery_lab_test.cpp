// Discovery across the lab's namespaces: the phones with discovery faults that the lab options
// in CMakeLists.txt give, listed (or not) by telvira-cli discover and by the discovery object;
// the files the CLI writes; a phone that starts answering between two probes appears after
// Refresh and one that stops disappears.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/phone_discovery.h"
#include "phonesim/block_seed.h"
#include "phonesim/session_record.h"
#include "support/crafted_replies.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

namespace {

const std::string kUnterminatedText(30, 'X');
const std::string kTypeVersion = "ORVO-IP520 V2.2.0";

// What the listed phones of the lab show, by address. .103 never answers; .104 (60 bytes),
// .105 (claims .101's address), .112 (1401 bytes), .113 and .114 (0 and 1 byte) are not listed;
// .117 is silenced by a file while a test wants it.
std::map<std::string, PhoneRow> ListedPhones() {
  std::map<std::string, PhoneRow> phones;
  for (int n : {101, 102, 106, 107, 108, 109, 110, 111, 115, 116, 117}) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "00-1f-c6-a8-01-%02x", n);
    const std::string ip = "192.168.1." + std::to_string(n);
    PhoneRow row{ip, mac, kTypeVersion, "static", std::to_string(1000 + n)};
    if (n == 107) {
      row.typeVersion = kTypeVersion + std::string(30 - kTypeVersion.size(), 'X');
      row.phoneNumber = std::to_string(1000 + n) + std::string(16, '9');
    }
    if (n == 110) row.typeVersion = "ORVO-\xB1\xB2\xB3 V2.2\xFF\x80";
    if (n == 115) row.ipType = "";
    if (n == 116) row.ipType = "dhcp";
    phones[ip] = row;
  }
  return phones;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct CliRun {
  int status = -1;
  std::string out, err;
};

CliRun RunDiscover(const std::filesystem::path& dir, const std::string& args) {
  const std::string errFile = (dir / "stderr.txt").string();
  const std::string command = "cd '" + dir.string() + "' && '" TELVIRA_CLI_EXE "' discover " +
                              args + " 2>'" + errFile + "'";
  const ShellRun shell = RunShell(command);
  CliRun run{shell.status, shell.out, {}};
  run.err = FileText(errFile);
  return run;
}

class DiscoveryLabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* state = std::getenv("TELVIRA_LAB_STATE");
    ASSERT_NE(state, nullptr) << "runs inside lab/with-lab";
    state_ = state;
    setenv("TELVIRA_HKCU", (dir_.path() / "hkcu").c_str(), 1);
    Silence("192.168.1.117", true);
    Silence("192.168.1.118", true);
  }
  void TearDown() override {
    Silence("192.168.1.117", false);
    Silence("192.168.1.102", false);
  }
  // A phone whose folder holds discovery-off does not answer while the file is there.
  void Silence(const std::string& address, bool off) {
    const std::filesystem::path file = state_ / address / "discovery-off";
    if (off)
      std::ofstream(file) << "off\n";
    else
      std::filesystem::remove(file);
  }

  TempDir dir_{"telvira-discovery-lab"};
  std::filesystem::path state_;
};

TEST_F(DiscoveryLabTest, CliListsEveryAnsweringPhoneOnceAndWritesTheFiles) {
  const CliRun run = RunDiscover(dir_.path(),
                                 "--wait 2 --config-template TemplateConfig.csv "
                                 "--address-template TemplateAddress.csv --report phones.log");
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<std::string, PhoneRow> expected = ListedPhones();
  expected.erase("192.168.1.117");

  std::vector<std::string> order;
  for (const std::string& line : Lines(run.out)) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) f.push_back(cell);
    ASSERT_EQ(f.size(), 5u) << line;
    ASSERT_EQ(expected.count(f[0]), 1u) << "not a phone that may be listed: " << line;
    const PhoneRow& want = expected[f[0]];
    EXPECT_EQ(f[1], want.mac);
    EXPECT_EQ(f[3], want.ipType);
    EXPECT_EQ(f[4], want.phoneNumber);
    if (f[0] != "192.168.1.110") {  // shown converted for the terminal
      EXPECT_EQ(f[2], want.typeVersion);
    }
    order.push_back(f[0]);
  }
  EXPECT_EQ(order.size(), expected.size()) << run.out;  // each once
  EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), order.size());
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), "192.168.1.108");  // the delayed answer comes last

  // The template: two header lines and one row per listed phone in list order.
  const std::vector<std::string> config = Lines(FileText(dir_.path() / "TemplateConfig.csv"));
  ASSERT_EQ(config.size(), 2 + order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string& row = config[2 + i];
    EXPECT_EQ(row.back(), '\r');
    EXPECT_EQ(row.rfind("-,-," + expected[order[i]].mac + "," + order[i] + ",", 0), 0u) << row;
    EXPECT_NE(row.find("," + std::to_string(1000 + i) + ".qelm4,480917,"), std::string::npos);
  }
  EXPECT_EQ(Lines(FileText(dir_.path() / "TemplateAddress.csv")).size(), 5u);
  const std::string report = FileText(dir_.path() / "phones.log");
  EXPECT_NE(report.find("Online Phone Number:" + std::to_string(order.size()) + "\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("No.:1101\tIP:192.168.1.101\tMac:00-1f-c6-a8-01-65\tVer:" + kTypeVersion),
            std::string::npos);
}

TEST_F(DiscoveryLabTest, CliWithoutAnswersWritesTheExampleTemplateAndExitsOne) {
  // Loopback leads to no phone.
  const CliRun run =
      RunDiscover(dir_.path(), "--wait 0.5 --interface lo --config-template t.csv --report r.log");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no phone answered; t.csv holds the four example rows"),
            std::string::npos);
  EXPECT_NE(run.err.find("no report written"), std::string::npos);
  const std::vector<std::string> config = Lines(FileText(dir_.path() / "t.csv"));
  ASSERT_EQ(config.size(), 6u);
  EXPECT_EQ(config[5].rfind("-,-,00-09-45-00-00-04,192.168.1.104,1004,1004.qelm4,480917,", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "r.log"));
}

TEST_F(DiscoveryLabTest, CliRefusesUnusableInterfacesAndReportsUnwritableFiles) {
  // A second veth pair inside the tool namespace: down and without an address until told.
  ASSERT_EQ(std::system("ip link add telvdummy0 type veth peer name telvdummy1"), 0);
  CliRun run = RunDiscover(dir_.path(), "--wait 0 --interface telvdummy0");
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.err.find("interface 'telvdummy0' has no IPv4 address"), std::string::npos);
  ASSERT_EQ(std::system("ip addr add 10.77.0.1/24 dev telvdummy0"), 0);
  run = RunDiscover(dir_.path(), "--wait 0 --interface telvdummy0");
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.err.find("interface 'telvdummy0' is down"), std::string::npos);
  run = RunDiscover(dir_.path(), "--wait 0 --interface 10.77.0.1");
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.err.find("is down"), std::string::npos);
  std::system("ip link delete telvdummy0");

  run = RunDiscover(dir_.path(), "--wait 0 --interface nosuch0");
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.err.find("no interface 'nosuch0'"), std::string::npos);
  run = RunDiscover(dir_.path(), "--wait x");
  EXPECT_EQ(run.status, 64);

  run = RunDiscover(dir_.path(),
                    "--wait 1 --interface telv0 --config-template missing/t.csv "
                    "--address-template missing/a.csv --report missing/r.log");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Write file Error! (missing/t.csv)"), std::string::npos);
  EXPECT_NE(run.err.find("Write file Error! (missing/a.csv)"), std::string::npos);
  EXPECT_NE(run.err.find("Write Log file Error! (missing/r.log)"), std::string::npos);
  EXPECT_FALSE(run.out.empty());  // the phones were still listed
}

TEST_F(DiscoveryLabTest, RefreshListsThePhonesThatAnswerNow) {
  const std::map<std::string, PhoneRow> phones = ListedPhones();
  auto listed = [](const PhoneDiscovery& d) {
    std::set<std::string> addresses;
    for (const PhoneRow& row : d.Rows()) addresses.insert(row.ipAddress);
    return addresses;
  };
  PhoneDiscovery discovery;
  ASSERT_TRUE(discovery.Start());
  // Every listed phone, the delayed .108 too; on a loaded machine others may answer after it.
  EXPECT_TRUE(WaitFor([&] { return listed(discovery).size() == phones.size() - 1; }));
  std::set<std::string> first = listed(discovery);
  EXPECT_EQ(first.size(), phones.size() - 1);
  EXPECT_EQ(first.count("192.168.1.117"), 0u);
  for (const PhoneRow& row : discovery.Rows()) {
    const PhoneRow& want = phones.at(row.ipAddress);
    EXPECT_EQ(row, want) << row.ipAddress;
  }

  Silence("192.168.1.117", false);  // comes on line
  Silence("192.168.1.102", true);   // goes away
  discovery.Refresh();
  EXPECT_TRUE(WaitFor([&] { return listed(discovery).size() == first.size(); }));
  const std::set<std::string> second = listed(discovery);
  EXPECT_EQ(second.count("192.168.1.117"), 1u);
  EXPECT_EQ(second.count("192.168.1.102"), 0u);
  EXPECT_EQ(second.size(), first.size());

  // The events tell the same story: a clear, then each listed row once.
  std::vector<DiscoveryEvent> events = discovery.TakeEvents();
  const auto cleared = std::find_if(events.begin(), events.end(), [](const DiscoveryEvent& e) {
    return e.kind == DiscoveryEvent::Kind::kListCleared;
  });
  ASSERT_NE(cleared, events.end());
  EXPECT_EQ(std::count_if(cleared, events.end(),
                          [](const DiscoveryEvent& e) {
                            return e.kind == DiscoveryEvent::Kind::kPhoneListed;
                          }),
            static_cast<long>(second.size()));
  discovery.Stop();
}

// A reply counts only while a probe waits for it: one that comes after the answer wait is
// dropped (and counted as such) until the next probe, which waits again.
TEST_F(DiscoveryLabTest, RepliesAfterTheAnswerWaitAreNotListed) {
  Silence("192.168.1.118", false);  // answers 4 s after each probe
  PhoneDiscovery discovery;
  discovery.SetAnswerWait(std::chrono::milliseconds(2000));
  auto listed = [&](const std::string& address) {
    for (const PhoneRow& row : discovery.Rows())
      if (row.ipAddress == address) return true;
    return false;
  };
  ASSERT_TRUE(discovery.Start());
  EXPECT_TRUE(WaitFor([&] { return listed("192.168.1.108"); }));  // 300 ms late: in time
  ASSERT_TRUE(WaitFor([&] { return discovery.LateReplies() >= 1; }));
  EXPECT_FALSE(listed("192.168.1.118"));
  discovery.Refresh();
  ASSERT_TRUE(WaitFor([&] { return discovery.LateReplies() >= 2; }));
  EXPECT_TRUE(listed("192.168.1.108"));
  EXPECT_FALSE(listed("192.168.1.118"));
  discovery.Stop();
}

// Replies from more addresses than a list holds: the list stops at its size and an event says
// so once. The replies come from loopback addresses of their own (each carries its sender).
TEST_F(DiscoveryLabTest, AFloodOfRepliesFillsTheListAndSaysSo) {
  PhoneDiscovery discovery;
  discovery.SetAnswerWait(std::chrono::minutes(10));
  ASSERT_TRUE(discovery.Start(htonl(INADDR_LOOPBACK)));
  std::size_t listedRows = 0;
  int full = 0;
  auto take = [&] {
    for (const DiscoveryEvent& event : discovery.TakeEvents()) {
      full += event.kind == DiscoveryEvent::Kind::kListFull;
      listedRows += event.kind == DiscoveryEvent::Kind::kPhoneListed;
    }
  };
  CraftedReplies replies(INADDR_LOOPBACK);
  ASSERT_TRUE(replies.SendAll(
      kMaxPhoneRows + 100,
      [&](std::uint32_t sent) {
        take();
        return listedRows >= std::min<std::size_t>(sent, kMaxPhoneRows) &&
               (sent <= kMaxPhoneRows || full > 0);
      },
      [](const std::function<bool()>& listed) {
        return WaitFor(listed, std::chrono::seconds(2));
      }));
  take();
  EXPECT_EQ(listedRows, kMaxPhoneRows);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(discovery.Rows().size(), kMaxPhoneRows);
  EXPECT_TRUE(discovery.ListFull());
  discovery.Refresh();  // a new probe: an empty list with room again
  EXPECT_FALSE(discovery.ListFull());
  discovery.Stop();
}

// A phone has one MAC address: its discovery reply, the examples' fleet file and the bytes its
// block keeps agree, for every phone the example lists.
TEST_F(DiscoveryLabTest, EachPhoneHasOneMacAddress) {
  const CliRun run = RunDiscover(dir_.path(), "--wait 2");
  std::map<std::string, std::string> replied;
  for (const std::string& line : Lines(run.out)) {
    const std::size_t ipEnd = line.find('\t');
    if (ipEnd == std::string::npos) continue;
    std::string mac = line.substr(ipEnd + 1, line.find('\t', ipEnd + 1) - ipEnd - 1);
    std::replace(mac.begin(), mac.end(), '-', ':');
    replied[line.substr(0, ipEnd)] = mac;
  }
  int compared = 0;
  for (const std::string& row : Lines(FileText(TELVIRA_EXAMPLES_DIR "/fleet.csv"))) {
    std::vector<std::string> f;
    std::istringstream in(row);
    for (std::string cell; std::getline(in, cell, ',');) f.push_back(cell);
    if (f.size() < 4 || f[3].rfind("192.168.1.", 0) != 0 || !replied.count(f[3])) continue;
    ++compared;
    EXPECT_EQ(replied[f[3]], f[2]) << f[3];
    std::vector<unsigned char> block;
    if (!phonesim::ReadStoredBlock(state_.string(), f[3], block)) {
      const phonesim::Block seed = phonesim::MakeSeedBlock(ntohl(inet_addr(f[3].c_str())));
      block.assign(seed.begin(), seed.end());
    }
    char kept[32];
    std::snprintf(kept, sizeof kept, "%02x:%02x:%02x:%02x:%02x:%02x", block[0], block[1], block[2],
                  block[3], block[4], block[5]);
    EXPECT_EQ(kept, f[2]) << f[3];
  }
  EXPECT_GE(compared, 8) << run.out;
}

}  // namespace

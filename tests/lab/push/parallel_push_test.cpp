// Setting runs over 46 phones in the lab, some faulty, with several phones at once: the same
// statuses, reasons, results table and (phone by phone) log entries as one phone after another,
// each phone's entries in one block, never more phones served at once than asked for, and a box
// that waits for the user holds up only its own phone. Then a stopped run, and telvira-cli's
// --retry, --output-dir and Ctrl-C.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/session.h"
#include "app/setting_run.h"
#include "config/config_load.h"
#include "config/item_table.h"
#include "link/rj45_thread.h"
#include "link/winsock_init.h"
#include "phonesim/session_record.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "push/phone_exchange.h"
#include "push/update_setting_options.h"
#include "support/lab_fixture.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

// The lab serves .101-.145 with the faults that CMakeLists.txt gives with-lab; .150 has no
// phone behind it, and .145's row has an RTP port the encoder refuses.
struct Phone {
  std::string address;
  std::string reason;  // empty: healthy
};

std::string Address(int n) { return "192.168.1." + std::to_string(n); }

std::vector<Phone> Fleet() {
  const std::map<int, std::string> faulty = {
      {104, "refused by the phone"},
      {105, "reply 1 of 64 missing after 1 s"},    // silent
      {107, "commit not acknowledged after 1 s"},  // no-commit-ack
      {110, "refused by the phone"},
      {120, "reply 1 of 64 missing after 1 s"},   // split
      {130, "reply 21 of 64 missing after 1 s"},  // dropped after 20 replies
      {145, "the row's item 18 (RTP Port#) refused by the encoder"},
      {150, "no answer to the connection within 1 s"}};
  std::vector<Phone> fleet;
  for (int n = 101; n <= 145; ++n) {
    const auto it = faulty.find(n);
    fleet.push_back({Address(n), it == faulty.end() ? "" : it->second});
  }
  fleet.push_back({Address(150), faulty.at(150)});
  return fleet;
}

std::string Mac(int i) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1f:c6:00:02:%02x", i);
  return mac;
}

std::string FleetFile(const std::vector<Phone>& fleet) {
  std::string text = std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n";
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    const bool badPort = fleet[i].address == Address(145);
    text += "-,-," + Mac(static_cast<int>(i)) + "," + fleet[i].address + "," +
            std::to_string(4000 + i) + ",ext" + std::to_string(4000 + i) + ",pw" +
            std::to_string(i) +
            ",255.255.255.0,192.168.1.1,192.168.1.2,NULL,ENABLE,192.168.1.5,voip.office.lan,"
            "RFC2833,5060,5060," +
            (badPort ? "99999" : "10000") + ",184,Tone" + std::to_string(i % 13 + 1) +
            ",G.711U,20,8,DISABLE,ENABLE,192.168.1.9,61,NO,NO\r\n";
  }
  return text;
}

long long NowUnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The update report of one run, taken apart: the banner, each phone's block (its entries, which
// must follow each other), and the summary.
struct Report {
  std::string banner;
  std::map<std::string, std::string> blocks;  // by MAC
  std::vector<std::string> order;             // the MACs in the order their blocks came
  std::string summary;
  bool interleaved = false;
};

Report ParseReport(const std::string& log) {
  Report report;
  std::string text = WithoutStamps(log);
  // A run appended to a log starts on a line of its own.
  if (text.rfind("\r\n", 0) == 0) text.erase(0, 2);
  const std::size_t bannerEnd = text.find("\r\n") + 2;
  report.banner = text.substr(0, bannerEnd);
  const std::size_t summaryAt = text.rfind("STAMP\r\n");
  report.summary = text.substr(summaryAt);
  for (std::size_t at = bannerEnd; at < summaryAt;) {
    const std::size_t end = text.find("\r\n\r\n", at) + 4;
    const std::string entry = text.substr(at, end - at);
    const std::size_t open = entry.find("Phone(") + 6;
    const std::string mac = entry.substr(open, entry.find(')', open) - open);
    if (report.order.empty() || report.order.back() != mac) {
      if (report.blocks.count(mac)) report.interleaved = true;
      report.order.push_back(mac);
    }
    report.blocks[mac] += entry;
    at = end;
  }
  return report;
}

// The results table's rows without their times.
std::vector<std::string> TableRows(const std::string& path) {
  std::vector<std::string> rows;
  const std::string table = ReadWholeFile(path);
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t end = table.find("\r\n", at);
    std::string line = table.substr(at, end - at);
    const std::size_t time = line.find(',') + 1;
    line.replace(time, line.find(',', time) - time, "TIME");
    rows.push_back(line);
    at = end + 2;
  }
  return rows;
}

// The most sessions phonesim served at once among those that started at or after sinceMs.
int MostAtOnce(const std::vector<Phone>& fleet, long long sinceMs) {
  std::vector<std::pair<long long, int>> edges;  // (time, +1 start / -1 end)
  for (const Phone& phone : fleet) {
    for (const phonesim::SessionRecord& s : phonesim::ReadSessions(LabStateDir(), phone.address)) {
      if (s.startMs < sinceMs) continue;
      edges.push_back({s.startMs, +1});
      edges.push_back({s.endMs, -1});
    }
  }
  // An end and a start in the same millisecond are one session handing over to the next.
  std::sort(edges.begin(), edges.end());
  int now = 0, most = 0;
  for (const auto& edge : edges) most = std::max(most, now += edge.second);
  return most;
}

struct RunRecord {
  RunResult result;
  Report report;
  std::vector<std::string> table;
  std::vector<std::string> boxes;
  int mostAtOnce = 0;
  bool othersWentOnWhileBoxesWaited = false;
};

class ParallelPush : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TempDir("telvira-parallel-lab");
    dir_ = scratch_->path();
    ASSERT_FALSE(dir_.empty());
    session_ = new Session;
    ASSERT_TRUE(StartInProcessLab(*session_, dir_));
    fleet_ = Fleet();
    // The faults cost their waits: a second each keeps the runs short.
    session_->exchangeTimeouts = {1000, 1000};

    WriteBinaryFile(session_->strStartDir + "fleet.csv", FleetFile(fleet_));
    ui_ = new ScriptedUiHost;
    ConfigLoad load(*session_);
    load.Open(*ui_, session_->strStartDir + "fleet.csv");
    load.Wait();
    ASSERT_EQ(load.Outcome().acceptedLines, static_cast<int>(fleet_.size()));

    one_ = Run(1, false);
    several_ = Run(8, true);
  }
  static void TearDownTestSuite() {
    EndInProcessLab();
    delete session_;
    delete ui_;
    delete scratch_;
  }

  // A config run over the whole fleet, phones at once.
  static bool StartOverAll(SettingRun& run, int phones) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < fleet_.size(); ++i) rows.push_back(static_cast<int>(i));
    std::optional<RunPlan> plan = AskSettingPlan(
        *session_, *ui_,
        [](UpdateSettingOptions& options) {
          options.nUpdateConfig = 1;
          return options.OnButtonOk();
        },
        rows, phones);
    return plan && run.Start(std::move(*plan));
  }

  // A config run over the whole fleet with `phones` at once. holdBoxes: each box waits until
  // every phone without one is done (or 30 s have passed).
  static RunRecord Run(int phones, bool holdBoxes) {
    RunRecord record;
    const std::size_t logBefore = ReadWholeFile(session_->strLogFilePath).size();
    const std::size_t boxesBefore = ui_->Texts().size();
    const long long since = NowUnixMs();
    std::atomic<int> done{0};
    const int withoutBox = static_cast<int>(fleet_.size()) - 4;  // silent, split, commit, drop
    std::thread releaser;
    if (holdBoxes) {
      ui_->Hold();
      releaser = std::thread([&] {
        record.othersWentOnWhileBoxesWaited =
            WaitFor([&] { return done >= withoutBox; }, std::chrono::seconds(30));
        ui_->Release();
      });
    }
    SettingRun run(*session_, *ui_);
    EXPECT_TRUE(StartOverAll(run, phones));
    run.FollowToEnd([&](const RunEvent& event) {
      if (event.kind == RunEvent::Kind::kPhoneDone) ++done;
    });
    if (releaser.joinable()) releaser.join();
    record.result = run.Result();
    record.report = ParseReport(ReadWholeFile(session_->strLogFilePath).substr(logBefore));
    record.table = TableRows(record.result.resultsTablePath);
    const std::vector<std::string> texts = ui_->Texts();
    record.boxes.assign(texts.begin() + static_cast<long>(boxesBefore), texts.end());
    record.mostAtOnce = MostAtOnce(fleet_, since);
    return record;
  }

  static inline TempDir* scratch_ = nullptr;
  static inline fs::path dir_;
  static inline std::vector<Phone> fleet_;
  static inline Session* session_ = nullptr;
  static inline ScriptedUiHost* ui_ = nullptr;
  static inline RunRecord one_, several_;
};

TEST_F(ParallelPush, SameOutcomesAsOneAfterAnother) {
  for (const RunRecord* run : {&one_, &several_}) {
    ASSERT_EQ(run->result.phones.size(), fleet_.size());
    for (std::size_t i = 0; i < fleet_.size(); ++i) {
      const PhoneOutcome& phone = run->result.phones[i];
      const Phone& want = fleet_[i];
      EXPECT_EQ(phone.row, static_cast<int>(i));
      // No phone answers at .150: the kernel says so with a time-out while it still asks for
      // the address, and at once ("cannot be reached") once its asking has failed, which an
      // earlier run over the same address may have left behind.
      if (want.address == Address(150) && phone.reason != want.reason)
        EXPECT_EQ(phone.reason, "the phone's address cannot be reached");
      else
        EXPECT_EQ(phone.reason, want.reason) << want.address;
      EXPECT_EQ(phone.success, want.reason.empty()) << want.address;
      EXPECT_EQ(phone.status, want.reason.empty()            ? "Success: Config"
                              : want.address == Address(145) ? "Fail: config error"
                                                             : "Fail: Config")
          << want.address;
    }
    EXPECT_EQ(run->result.failures, 8);
    EXPECT_FALSE(run->result.stopped);
  }
  EXPECT_EQ(several_.table, one_.table);
  EXPECT_EQ(several_.table.size(), fleet_.size() + 2);
}

TEST_F(ParallelPush, EachPhonesEntriesComeAsOneBlock) {
  const Report& one = one_.report;
  const Report& several = several_.report;
  EXPECT_FALSE(one.interleaved);
  EXPECT_FALSE(several.interleaved);
  EXPECT_EQ(several.banner,
            "========================= Update Report =========================\r\n");
  EXPECT_EQ(several.banner, one.banner);
  EXPECT_EQ(several.summary,
            "STAMP\r\n46 phones on CSVFile together.\r\n38 update success!\r\n8 Failed!\r\n"
            "Please check update Log file!");
  EXPECT_EQ(several.summary, one.summary);
  EXPECT_EQ(several.blocks, one.blocks);
  EXPECT_EQ(several.blocks.size(), fleet_.size());
  // One after another, the blocks come in work-list order.
  std::vector<std::string> macs;
  for (std::size_t i = 0; i < fleet_.size(); ++i) macs.push_back(Mac(static_cast<int>(i)));
  EXPECT_EQ(one.order, macs);
}

TEST_F(ParallelPush, NeverMorePhonesAtOnceThanAsked) {
  EXPECT_EQ(one_.mostAtOnce, 1);
  EXPECT_LE(several_.mostAtOnce, 8);
  EXPECT_GE(several_.mostAtOnce, 2);  // .111-.118 answer slowly, side by side
}

TEST_F(ParallelPush, BoxesNameTheirPhoneAndHoldUpOnlyIt) {
  EXPECT_TRUE(several_.othersWentOnWhileBoxesWaited);
  const std::vector<std::string> alone(4, "tcp connection failed");
  std::vector<std::string> boxes(one_.boxes.begin(), one_.boxes.end() - 1);  // the summary last
  EXPECT_EQ(boxes, alone);
  std::set<std::string> named(several_.boxes.begin(), several_.boxes.end() - 1);
  std::set<std::string> want;
  for (int n : {105, 107, 120, 130}) {
    want.insert("tcp connection failed\n\nPhone " + Mac(n - 101) + " at " + Address(n));
  }
  EXPECT_EQ(named, want);
  EXPECT_EQ(several_.boxes.back(), one_.boxes.back());
}

TEST_F(ParallelPush, StopLetsThePhonesInFlightFinish) {
  const std::size_t logBefore = ReadWholeFile(session_->strLogFilePath).size();
  SettingRun run(*session_, *ui_);
  ASSERT_TRUE(StartOverAll(run, 4));
  // The stop comes once six phones have started, while up to four are in flight (the slow
  // phones from the eleventh on keep the run from ending first).
  std::vector<int> startedIndices;
  run.FollowToEnd([&](const RunEvent& event) {
    if (event.kind != RunEvent::Kind::kPhoneStarted) return;
    startedIndices.push_back(event.index);
    if (startedIndices.size() == 6) run.RequestStop();
  });
  const RunResult& result = run.Result();
  EXPECT_TRUE(result.stopped);
  ASSERT_EQ(result.phones.size(), fleet_.size());
  const std::size_t reached = startedIndices.size();
  EXPECT_GE(reached, 6u);
  EXPECT_LT(reached, fleet_.size());
  for (std::size_t i = 0; i < fleet_.size(); ++i) {
    const bool wasStarted = i < reached;
    EXPECT_EQ(result.phones[i].status == kRunStoppedStatus, !wasStarted) << i;
    EXPECT_EQ(session_->phoneTable.Cell(static_cast<int>(i), 0), result.phones[i].status) << i;
  }
  const std::string log = WithoutStamps(ReadWholeFile(session_->strLogFilePath).substr(logBefore));
  EXPECT_NE(log.find("STAMP\r\nRun stopped by the user after " + std::to_string(reached) +
                     " of 46 phones; " + std::to_string(46 - reached) +
                     " phones not updated.\r\n\r\nSTAMP\r\n46 phones on CSVFile together.\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(TableRows(result.resultsTablePath).size(), fleet_.size() + 2);
}

// telvira-cli in a folder of its own, its stdout read as it comes.
// terminal: stderr is a terminal (a pseudo-terminal this object reads) instead of a file.
class Cli {
 public:
  Cli(const fs::path& cwd, const std::vector<std::string>& args, bool terminal = false)
      : errPath_(cwd / "stderr") {
    fs::create_directories(cwd);
    int out[2];
    if (pipe(out) != 0) return;
    int terminalSide = -1;
    if (terminal && openpty(&terminal_, &terminalSide, nullptr, nullptr, nullptr) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      const int err =
          terminal ? terminalSide : open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>(TELVIRA_CLI_EXE), const_cast<char*>("push")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TELVIRA_CLI_EXE, argv.data());
      _exit(127);
    }
    close(out[1]);
    if (terminalSide >= 0) close(terminalSide);
    out_ = fdopen(out[0], "r");
  }
  ~Cli() { End(); }

  // The next line of stdout without its end; false at the end.
  bool ReadLine(std::string& line) {
    line.clear();
    if (!out_) return false;
    for (int c; (c = std::fgetc(out_)) != EOF;) {
      if (c == '\n') return true;
      line += static_cast<char>(c);
    }
    return !line.empty();
  }
  void Interrupt(int signal = SIGINT) { kill(pid_, signal); }
  std::string Err() const { return ReadWholeFile(errPath_); }
  // What reached the terminal, after End.
  const std::string& TerminalText() const { return terminalText_; }
  // Reads the rest of stdout and waits for the exit; the exit status.
  int End(std::vector<std::string>* rest = nullptr) {
    for (std::string line; ReadLine(line);)
      if (rest) rest->push_back(line);
    if (out_) std::fclose(out_);
    out_ = nullptr;
    // The terminal's text, until the program has closed its side (then reading fails).
    char buffer[4096];
    for (ssize_t n; terminal_ >= 0 && (n = read(terminal_, buffer, sizeof buffer)) > 0;)
      terminalText_.append(buffer, static_cast<std::size_t>(n));
    if (terminal_ >= 0) close(terminal_);
    terminal_ = -1;
    if (pid_ <= 0) return status_;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  fs::path errPath_;
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
  int terminal_ = -1;
  std::string terminalText_;
  int status_ = -1;
};

std::vector<std::string> AllLines(Cli& cli, int& status) {
  std::vector<std::string> lines;
  status = cli.End(&lines);
  return lines;
}

// The addresses of the phone lines printed ("address  MAC  status..."), in any order.
std::set<std::string> PrintedPhones(const std::vector<std::string>& lines) {
  std::set<std::string> phones;
  for (const std::string& line : lines)
    if (line.rfind("192.168.1.", 0) == 0) phones.insert(line.substr(0, line.find(' ')));
  return phones;
}

std::string LinesOf(const std::vector<int>& hosts) {
  std::string lines;
  for (int n : hosts) lines += (lines.empty() ? "" : ",") + std::to_string(n - 101 + 3);
  return lines;
}

TEST_F(ParallelPush, CliRetryTakesExactlyTheFailedPhones) {
  const std::string fleet = session_->strStartDir + "fleet.csv";
  const fs::path first = dir_ / "retry-first", second = dir_ / "retry-second";
  fs::create_directories(first / "out");
  // The checks refuse .145's row, so every run here needs --force.
  Cli run1(first, {"--parallel", "4", "--output-dir", "out", "--force", "--lines",
                   LinesOf({101, 102, 103, 104, 106, 108, 109, 110, 145}), fleet});
  int status = 0;
  std::vector<std::string> lines = AllLines(run1, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(PrintedPhones(lines).size(), 9u);
  EXPECT_EQ(run1.Err().find("phones done"), std::string::npos);  // stderr is no terminal
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "192.168.1.110  " + Mac(9) + "  Fail: Config  (refused by the phone)"),
            lines.end());
  // Only the files of the run are in the output folder (the update log, the results table and
  // the backup of the blocks written); the current folder has only stderr.
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(first / "out"))
    written.push_back(entry.path().filename().string().substr(0, 3));
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Bac", "Log", "Upd"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(first), fs::directory_iterator()), 2);

  fs::path table;
  for (const auto& entry : fs::directory_iterator(first / "out"))
    if (entry.path().filename().string().rfind("Update", 0) == 0) table = entry.path();
  Cli run2(second, {"--parallel", "3", "--force", "--retry", table.string(), fleet});
  lines = AllLines(run2, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(PrintedPhones(lines),
            (std::set<std::string>{Address(104), Address(110), Address(145)}));

  // A table of another fleet names none of these phones; it is read as a results table
  // although a byte-order mark starts it and a row of one space ends it.
  WriteBinaryFile(dir_ / "other.csv", "\xEF\xBB\xBF" + NumberLineText() + "\r\n" +
                                          ResultsHeadingText() +
                                          "\r\nFail: Config,26.01.02 03:04:05,00:aa:bb:cc:dd:ee,"
                                          "10.0.0.1\r\n \r\n");
  Cli run3(dir_ / "retry-other", {"--force", "--retry", (dir_ / "other.csv").string(), fleet});
  lines = AllLines(run3, status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(PrintedPhones(lines).empty());
  EXPECT_NE(run3.Err().find("lists no phone of " + fleet + " (no MAC address matches)"),
            std::string::npos)
      << run3.Err();
}

// True when a TCP connection to address (dotted) is established in this network namespace.
bool ConnectedTo(const std::string& address) {
  in_addr a{};
  inet_pton(AF_INET, address.c_str(), &a);
  char remote[16];
  std::snprintf(remote, sizeof remote, "%08X:", a.s_addr);  // as the kernel prints it
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::getline(tcp, line);  // the heading
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, peer, state;
    if (fields >> slot >> local >> peer >> state && peer.rfind(remote, 0) == 0 && state == "01")
      return true;
  }
  return false;
}

TEST_F(ParallelPush, CliCtrlCStopsAndASecondEndsAtOnce) {
  // Two at once, and the first two phones take more than six seconds each (their replies come
  // late but in time): from the moment both are connected, both are in flight and no other
  // phone can start until well after any Ctrl-C that follows, however busy the machine is.
  const std::vector<Phone> phones = {
      {Address(146), ""}, {Address(147), ""}, {Address(143), ""}, {Address(144), ""}};
  const std::string fleet = session_->strStartDir + "ctrl-c.csv";
  WriteBinaryFile(fleet, FleetFile(phones));
  const auto bothInFlight = [] { return ConnectedTo(Address(146)) && ConnectedTo(Address(147)); };

  Cli run(dir_ / "ctrl-c", {"--parallel", "2", "--force", fleet});
  ASSERT_TRUE(WaitFor(bothInFlight));
  run.Interrupt();
  int status = 0;
  std::vector<std::string> rest = AllLines(run, status);
  EXPECT_EQ(status, 1);
  std::map<std::string, std::string> statusOf;
  for (const std::string& line : rest)
    if (line.rfind("192.168.1.", 0) == 0)
      statusOf[line.substr(0, line.find(' '))] = line.substr(line.find("  ", 16) + 2);
  EXPECT_EQ(statusOf, (std::map<std::string, std::string>{
                          {Address(146), "Success: Config"},
                          {Address(147), "Success: Config"},
                          {Address(143),
                           "Not updated: run stopped  (the run was stopped before "
                           "this phone)"},
                          {Address(144),
                           "Not updated: run stopped  (the run was stopped before "
                           "this phone)"}}));
  EXPECT_NE(std::find(rest.begin(), rest.end(), "The run was stopped: not every phone was updated"),
            rest.end());
  fs::path log;
  for (const auto& entry : fs::directory_iterator(dir_ / "ctrl-c"))
    if (entry.path().filename().string().rfind("Log", 0) == 0) log = entry.path();
  EXPECT_NE(WithoutStamps(ReadWholeFile(log))
                .find("STAMP\r\nRun stopped by the user after 2 of 4 phones; 2 phones not "
                      "updated.\r\n\r\n"),
            std::string::npos);

  // The second Ctrl-C ends the program there and then: neither phone in flight gets to
  // finish, and the phones see their connections end.
  const std::size_t sessionsBefore = phonesim::ReadSessions(LabStateDir(), Address(146)).size();
  Cli twice(dir_ / "ctrl-c-twice", {"--parallel", "2", "--force", fleet});
  ASSERT_TRUE(WaitFor(bothInFlight));
  twice.Interrupt();
  ASSERT_TRUE(WaitFor([&] { return twice.Err().find("Stopping") != std::string::npos; }));
  twice.Interrupt();
  rest = AllLines(twice, status);
  EXPECT_EQ(status, 130);
  EXPECT_TRUE(PrintedPhones(rest).empty());
  const auto sessions = phonesim::WaitForSessions(LabStateDir(), Address(146), sessionsBefore + 1);
  ASSERT_GT(sessions.size(), sessionsBefore);
  EXPECT_NE(sessions.back().outcome, "ok");
}

// A service manager or a closed terminal ends a run with SIGTERM or SIGHUP: the run stops as at
// the first Ctrl-C (phones in flight finish, the stop entry and the table are written).
TEST_F(ParallelPush, CliTermAndHangUpStopLikeTheFirstCtrlC) {
  const std::vector<Phone> phones = {
      {Address(146), ""}, {Address(147), ""}, {Address(143), ""}, {Address(144), ""}};
  const std::string fleet = session_->strStartDir + "signals.csv";
  WriteBinaryFile(fleet, FleetFile(phones));
  const auto bothInFlight = [] { return ConnectedTo(Address(146)) && ConnectedTo(Address(147)); };
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path cwd = dir_ / ("signal-" + std::to_string(signal));
    Cli run(cwd, {"--parallel", "2", "--force", fleet});
    ASSERT_TRUE(WaitFor(bothInFlight));
    run.Interrupt(signal);
    int status = 0;
    const std::vector<std::string> rest = AllLines(run, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(
        std::find(rest.begin(), rest.end(), "The run was stopped: not every phone was updated"),
        rest.end());
    std::size_t tables = 0;
    for (const auto& entry : fs::directory_iterator(cwd))
      if (entry.path().filename().string().rfind("Update", 0) == 0) ++tables;
    EXPECT_EQ(tables, 1u);
    ASSERT_TRUE(WaitFor([] { return !ConnectedTo(Address(146)) && !ConnectedTo(Address(147)); }));
  }
}

TEST_F(ParallelPush, CliShowsProgressOnATerminal) {
  // .141 answers slowly: the progress is drawn while it runs.
  Cli run(dir_ / "terminal",
          {"--force", "--lines", LinesOf({140, 141}), session_->strStartDir + "fleet.csv"}, true);
  int status = 0;
  const std::vector<std::string> lines = AllLines(run, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(PrintedPhones(lines), (std::set<std::string>{Address(140), Address(141)}));
  const std::string& text = run.TerminalText();
  EXPECT_NE(text.find("\r1 of 2 phones done, 0 failed, 0:0"), std::string::npos) << text;
  EXPECT_NE(text.find("2 phones on CSVFile together."), std::string::npos) << text;
}

}  // namespace

// telvira-cli firmware against phonesim phones in the lab. The first run: 23 rows, five loaders,
// an image of 5000 bytes (not a multiple of 256): every phone's line and text, what each healthy
// phone received (the image padded with 0xFF to 5120 bytes, its end command; each of those
// phones answers a block only after 40 ms, so that transfers overlap), the report and
// results table, and from the phones' session logs never more than five transfers at once and
// five reached. The second: two processes at once, each over three phones whose rows have the
// same numbers as the other's, while a window of the same user opens and closes: neither run
// may see the other's outcomes or lose its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/main_window_life.h"
#include "app/session.h"
#include "config/item_table.h"
#include "firmware/firmware_report.h"
#include "phonesim/session_record.h"
#include "platform/phone_lock.h"
#include "platform/registry.h"
#include "support/lab_fixture.h"
#include "support/temp_dir.h"
#include "support/text_match.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

struct Phone {
  std::string address;
  std::string updateFirmware;  // item 29
  std::string text;            // what the run must report
};

std::string Mac(int i) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1f:c6:00:02:%02x", i);
  return mac;
}

// A valid row for the phone; only the MAC, address and "Update firmware" matter here.
std::string FleetLine(int i, const Phone& phone) {
  std::vector<std::string> items = LabPhoneItems(Mac(i), phone.address, i);
  items[col::kDigestPassword] = "pw";
  items[col::kUpdateFirmware] = phone.updateFirmware;
  return ConfigLine(items);
}

std::string WriteFleetFile(const fs::path& path, const std::vector<Phone>& fleet) {
  std::string lines;
  for (std::size_t i = 0; i < fleet.size(); ++i) lines += FleetLine(static_cast<int>(i), fleet[i]);
  std::ofstream(path, std::ios::binary) << ConfigFileText(lines);
  return path.string();
}

struct CliRun {
  FILE* pipe = nullptr;
  int status = -1;
  std::string out;
};

// Starts telvira-cli firmware in dir (its start directory); its stderr goes to dir/stderr.
CliRun StartCli(const fs::path& dir, const std::string& args) {
  fs::create_directories(dir);
  const std::string command = "cd '" + dir.string() + "' && '" TELVIRA_CLI_EXE "' firmware " +
                              args + " 2>'" + (dir / "stderr").string() + "'";
  CliRun run;
  run.pipe = popen(command.c_str(), "r");
  return run;
}

void EndCli(CliRun& run) {
  if (!run.pipe) return;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, run.pipe)) > 0;)
    run.out.append(buffer, n);
  const int status = pclose(run.pipe);
  run.pipe = nullptr;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The most firmware transfers that were under way at one moment, from the phones' session logs.
int MostTransfersAtOnce(const std::vector<Phone>& fleet) {
  std::vector<std::pair<long long, int>> edges;
  for (const Phone& phone : fleet)
    for (const phonesim::SessionRecord& r : phonesim::ReadSessions(LabStateDir(), phone.address))
      if (r.kind == "firmware" || (r.kind == "data" && r.chunks > 0)) {
        edges.push_back({r.startMs, +1});
        edges.push_back({r.endMs, -1});
      }
  std::sort(edges.begin(), edges.end());  // an end before a start at the same millisecond
  int running = 0, most = 0;
  for (const auto& edge : edges) most = std::max(most, running += edge.second);
  return most;
}

class FirmwareLab : public testing::Test {
 protected:
  void SetUp() override {
    if (LabStateDir().empty()) GTEST_SKIP() << "needs the lab (lab/with-lab)";
    setenv("TELVIRA_HKCU", (scratch.path() / "hive").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string bytes(5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    image = bytes;
    std::ofstream(imagePath, std::ios::binary) << image;
  }
  // Starts `telvira-cli firmware --loaders 1 FILE` in dir with its stdout on a pipe, whose read
  // end it returns; ownGroup: in a process group of its own, as a shell gives a foreground job.
  pid_t StartOneLoaderRun(const fs::path& dir, const std::string& file, bool ownGroup,
                          int& stdoutFd) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      if (ownGroup) setpgid(0, 0);
      if (chdir(dir.c_str()) != 0) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execl(TELVIRA_CLI_EXE, TELVIRA_CLI_EXE, "firmware", "--image", imagePath.c_str(), "--loaders",
            "1", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    if (ownGroup) setpgid(pid, pid);
    stdoutFd = out[0];
    return pid;
  }

  TempDir scratch{"telvira-fw-lab"};
  fs::path imagePath = scratch.path() / "fw image ü.bin";
  std::string image;
};

TEST_F(FirmwareLab, TwentyThreePhonesWithFiveLoaders) {
  const std::string ok = "Transfer firmware finished!";
  // The healthy phones first, so that the first five loaders all have a transfer to make.
  std::vector<Phone> fleet;
  for (int n :
       {101, 102, 103, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122})
    fleet.push_back({"192.168.1." + std::to_string(n), "YES", ok});
  fleet.push_back({"192.168.1.104", "YES", "Can not connect to IP phone"});  // refuses
  fleet.push_back({"192.168.1.105", "Yes", "Tcp connection failed"});        // never acknowledges
  fleet.push_back({"192.168.1.106", "yES", "Tcp connection failed"});        // drops midway
  fleet.push_back({"192.168.1.107", "yes", "Invalid update method"});  // listens after the image
  fleet.push_back({"192.168.1.108", "no", "Skip update firmware by user configuration"});
  fleet.push_back({"192.168.1.150", "yes", "Can not connect to IP phone"});  // nobody there
  const fs::path dir = scratch.path() / "run";
  fs::create_directories(dir);
  const std::string file = WriteFleetFile(dir / "fleet.csv", fleet);

  CliRun run = StartCli(dir, "--image '" + imagePath.string() + "' --loaders 5 '" + file + "'");
  EndCli(run);
  EXPECT_EQ(run.status, 1);

  // One line per phone as it ends, in whatever order they end.
  std::map<std::string, std::string> printed;
  std::istringstream lines(run.out);
  std::vector<std::string> tail;
  for (std::string line; std::getline(lines, line);) {
    if (const auto m = MatchWhole(line, R"((\S+)  (\S+)  (.+))");
        m && (*m)[1].rfind("192.168.1.", 0) == 0)
      printed[(*m)[1]] = (*m)[2] + "  " + (*m)[3];
    else
      tail.push_back(line);
  }
  ASSERT_EQ(printed.size(), fleet.size()) << run.out;
  // A failed phone's line ends with why it failed.
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    const std::string reason = FirmwareFailureReason(fleet[i].text);
    EXPECT_EQ(printed[fleet[i].address], Mac(static_cast<int>(i)) + "  " + fleet[i].text +
                                             (reason.empty() ? "" : "  (" + reason + ")"))
        << fleet[i].address;
  }
  ASSERT_EQ(tail.size(), 2u) << run.out;
  EXPECT_TRUE(MatchesWhole(tail[0], "23 phones: 17 updated, 5 failed, 1 skipped \\(update log: " +
                                        dir.string() + "/Log[-0-9]+\\.txt\\)"))
      << tail[0];
  EXPECT_TRUE(MatchesWhole(tail[1], "Results table: " + dir.string() + "/Firmware[-0-9]+\\.csv"))
      << tail[1];
  EXPECT_NE(ReadWholeFile(dir / "stderr").find("Update firmware finished!"), std::string::npos);

  // What reached the phones: the healthy ones got the whole image, padded with 0xFF.
  std::string padded = image;
  padded.resize(5120, '\xFF');
  const std::uint32_t crc = phonesim::Crc32(padded.data(), padded.size());
  for (const Phone& phone : fleet) {
    if (phone.text != ok) continue;
    const auto sessions = phonesim::WaitForSessions(LabStateDir(), phone.address, 1);
    ASSERT_FALSE(sessions.empty()) << phone.address;
    EXPECT_EQ(sessions[0].kind, "firmware") << phone.address;
    EXPECT_EQ(sessions[0].outcome, "ok") << phone.address;
    EXPECT_TRUE(sessions[0].firmwareEndCommand) << phone.address;
    EXPECT_EQ(sessions[0].chunks, 40) << phone.address;
    EXPECT_EQ(sessions[0].firmwareSize, 5120u) << phone.address;
    EXPECT_EQ(sessions[0].firmwareCrc, crc) << phone.address;
    EXPECT_EQ(sessions[0].endMs, sessions[0].startMs + sessions[0].durationMs);
  }
  EXPECT_TRUE(phonesim::ReadSessions(LabStateDir(), "192.168.1.108").empty());
  const auto dropped = phonesim::ReadSessions(LabStateDir(), "192.168.1.106");
  ASSERT_FALSE(dropped.empty());
  EXPECT_FALSE(dropped[0].firmwareEndCommand);
  EXPECT_EQ(MostTransfersAtOnce(fleet), 5);

  // The report in the update log file, and the table of all 23 rows.
  std::string log;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".txt" && entry.path().filename().string().rfind("Log", 0) == 0)
      log = ReadWholeFile(entry.path());
  const auto report = log.find(
      "\r\n\r\n==================== Update Firmware Report "
      "=====================\r\n");
  ASSERT_NE(report, std::string::npos);
  // Each phone once, in the report: the entries kept while the run went on are not repeated.
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    const std::string entry = "\r\nPhone(" + Mac(static_cast<int>(i)) + ") ";
    EXPECT_NE(log.find(entry + fleet[i].text + "\r\n\r\n", report), std::string::npos)
        << fleet[i].address;
    EXPECT_EQ(log.find(entry), log.rfind(entry)) << fleet[i].address << " is in the log twice";
  }
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_NE(entry.path().extension(), ".firmware-journal") << entry.path() << " was left";
  EXPECT_NE(log.find("\r\n23 phones on CSVFile together.\r\n17 update success!\r\n6 Failed!\r\n"
                     "Please check update firmware Log file!\r\n\r\n",
                     report),
            std::string::npos);
  const std::string table = ReadWholeFile(tail[1].substr(std::string("Results table: ").size()));
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 25);
  EXPECT_NE(table.find("\r\nInvalid update method,"), std::string::npos);
  EXPECT_NE(table.find("\r\nSkip update firmware by user configuration,"), std::string::npos);
  // The run's own key went with it.
  EXPECT_TRUE(fs::is_empty(scratch.path() / "hive/Brenmark/Mulestate/Log"));
}

TEST_F(FirmwareLab, TwoProcessesAtOnceNeverMixTheirPhones) {
  const std::string ok = "Transfer firmware finished!";
  const std::vector<Phone> first = {
      {"192.168.1.123", "yes", ok}, {"192.168.1.124", "yes", ok}, {"192.168.1.127", "yes", ok}};
  const std::vector<Phone> second = {{"192.168.1.125", "yes", "Can not connect to IP phone"},
                                     {"192.168.1.126", "yes", "Invalid update method"},
                                     {"192.168.1.128", "yes", ok}};
  const fs::path dirA = scratch.path() / "a", dirB = scratch.path() / "b";
  fs::create_directories(dirA);
  fs::create_directories(dirB);
  const std::string fileA = WriteFleetFile(dirA / "a.csv", first);
  const std::string fileB = WriteFleetFile(dirB / "b.csv", second);
  // The same lines, so the same row numbers: a shared key would mix them.
  const std::string image = "--image '" + imagePath.string() + "' --loaders 3 --lines 3,4,5 ";
  CliRun a = StartCli(dirA, image + "'" + fileA + "'");
  CliRun b = StartCli(dirB, image + "'" + fileB + "'");

  // While both run, a window of the same user opens and closes.
  const fs::path parent = scratch.path() / "hive/Brenmark/Mulestate/Log";
  auto runKeys = [&] {
    std::error_code ec;
    int keys = 0;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) ++keys;
    return keys;
  };
  EXPECT_TRUE(WaitFor([&] { return runKeys() == 2; }, std::chrono::seconds(20)));
  Session window;  // a window of a third process opening and closing
  OnMainWindowOpened(window);
  OnMainWindowDestroyed();
  EXPECT_EQ(runKeys(), 2);

  EndCli(a);
  EndCli(b);
  EXPECT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(b.status, 1) << b.out;
  for (const auto& [run, fleet] : {std::pair{&a, &first}, std::pair{&b, &second}})
    for (std::size_t i = 0; i < fleet->size(); ++i) {
      const std::string reason = FirmwareFailureReason((*fleet)[i].text);
      EXPECT_NE(
          run->out.find((*fleet)[i].address + "  " + Mac(static_cast<int>(i)) + "  " +
                        (*fleet)[i].text + (reason.empty() ? "" : "  (" + reason + ")") + "\n"),
          std::string::npos)
          << (*fleet)[i].address << "\n"
          << run->out;
    }
  EXPECT_FALSE(fs::exists(parent / "item0"));
  EXPECT_EQ(runKeys(), 0);
}

// Ctrl-C at a terminal reaches the whole foreground process group (each loader leads a group of
// its own, and blocks the interrupt besides): the run stops, and the loader in flight still
// finishes its phone.
TEST_F(FirmwareLab, CtrlCLetsTheLoaderInFlightFinish) {
  std::vector<Phone> fleet;
  for (int n : {101, 102, 103}) fleet.push_back({"192.168.1." + std::to_string(n), "YES", ""});
  const fs::path dir = scratch.path() / "ctrl-c";
  fs::create_directories(dir);
  const std::string file = WriteFleetFile(dir / "fleet.csv", fleet);
  int output = -1;
  const pid_t pid = StartOneLoaderRun(dir, file, true, output);
  ASSERT_GT(pid, 0);
  // The first loader runs: a child of telvira-cli.
  const auto loaderRuns = [pid] {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string pidText, name, state;
      long long parent = 0;
      if (stat >> pidText >> name >> state >> parent && parent == pid) return true;
    }
    return false;
  };
  ASSERT_TRUE(WaitFor(loaderRuns));
  kill(-pid, SIGINT);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(output);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(text.find("192.168.1.101  " + Mac(0) + "  Transfer firmware finished!\n"),
            std::string::npos)
      << text;
  for (int i : {1, 2})
    EXPECT_NE(text.find(fleet[static_cast<std::size_t>(i)].address + "  " + Mac(i) +
                        "  Not updated: run stopped  (the run was stopped before this phone)\n"),
              std::string::npos)
        << text;
  EXPECT_NE(text.find("The run was stopped: not every phone was updated\n"), std::string::npos);
}

// A run killed after its first phone leaves that phone in a journal beside the log (the log
// gets the phones with the report); the next run in the folder names the journal, in its log and
// on stderr.
TEST_F(FirmwareLab, AKilledRunLeavesItsJournalAndTheNextRunNamesIt) {
  const fs::path dir = scratch.path() / "killed";
  fs::create_directories(dir);
  const std::string file = WriteFleetFile(
      dir / "fleet.csv", {{"192.168.1.109", "YES", ""}, {"192.168.1.110", "YES", ""}});
  int output = -1;
  const pid_t pid = StartOneLoaderRun(dir, file, false, output);
  ASSERT_GT(pid, 0);
  std::string text;
  char buffer[4096];
  while (text.find("192.168.1.109  ") == std::string::npos) {
    const ssize_t n = read(output, buffer, sizeof buffer);
    ASSERT_GT(n, 0) << text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(output);

  std::vector<fs::path> journals, logs;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".firmware-journal")
      journals.push_back(entry.path());
    else if (entry.path().filename().string().rfind("Log", 0) == 0)
      logs.push_back(entry.path());
  }
  ASSERT_EQ(journals.size(), 1u);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(fs::status(journals[0]).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string entry = "\r\nPhone(" + Mac(0) + ") Transfer firmware finished!\r\n\r\n";
  EXPECT_NE(ReadWholeFile(journals[0]).find(entry), std::string::npos);
  EXPECT_EQ(ReadWholeFile(logs[0]).find(entry), std::string::npos);

  const fs::path againFile = dir / "again.csv";
  WriteFleetFile(againFile, {{"192.168.1.111", "YES", ""}});
  CliRun again = StartCli(dir, "--image '" + imagePath.string() + "' '" + againFile.string() + "'");
  EndCli(again);
  EXPECT_EQ(again.status, 0) << again.out;
  const std::string note = "A firmware run was killed before its report: " + journals[0].string() +
                           " holds the phones it finished.";
  const std::string err = ReadWholeFile(dir / "stderr");
  EXPECT_NE(err.find(note + "\n"), std::string::npos) << err;
  EXPECT_EQ(err.find(note), err.rfind(note)) << "named once, by the run, not again by its load";
  std::string againLog;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".txt" && entry.path() != logs[0] &&
        entry.path().filename().string().rfind("Log", 0) == 0)
      againLog = ReadWholeFile(entry.path());
  EXPECT_NE(againLog.find(note + "\r\n"), std::string::npos) << againLog;
  EXPECT_TRUE(fs::exists(journals[0]));  // the user's to read and remove
}

// One phone, one run: a firmware run that reaches a phone while a push is at it waits for the
// push to end (the push holds the phone's lock), so no block of the image ever comes between
// the push's read and write.
TEST_F(FirmwareLab, APushAndAFirmwareRunNeverHitOnePhoneAtOnce) {
  const std::string phone = "192.168.1.129";  // answers each reply 20 ms late: a push takes 2.6 s
  const fs::path dir = scratch.path() / "one-phone";
  fs::create_directories(dir);
  const std::string file = WriteFleetFile(dir / "fleet.csv", {{phone, "YES", ""}});
  FILE* push = popen(("cd '" + dir.string() + "' && '" TELVIRA_CLI_EXE "' push '" + file + "' 2>'" +
                      (dir / "push-stderr").string() + "'")
                         .c_str(),
                     "r");
  ASSERT_NE(push, nullptr);
  // The push has the phone: its lock cannot be taken.
  ASSERT_TRUE(WaitFor([&] {
    PhoneLock probe;
    return !probe.Acquire(phone, 0);
  }));
  CliRun firmware = StartCli(dir, "--image '" + imagePath.string() + "' '" + file + "'");
  std::string pushOut;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, push)) > 0;)
    pushOut.append(buffer, n);
  const int pushStatus = pclose(push);
  EndCli(firmware);
  EXPECT_TRUE(WIFEXITED(pushStatus) && WEXITSTATUS(pushStatus) == 0) << pushOut;
  EXPECT_EQ(firmware.status, 0) << firmware.out;
  EXPECT_NE(firmware.out.find(phone + "  " + Mac(0) + "  Transfer firmware finished!\n"),
            std::string::npos)
      << firmware.out;

  const auto sessions = phonesim::WaitForSessions(LabStateDir(), phone, 3);
  long long firmwareStart = -1;
  for (const phonesim::SessionRecord& r : sessions)
    if (r.kind == "firmware") firmwareStart = r.startMs;
  ASSERT_GE(firmwareStart, 0);
  int pushSessions = 0;
  for (const phonesim::SessionRecord& r : sessions) {
    if (r.kind != "read" && r.kind != "write") continue;
    ++pushSessions;
    EXPECT_LE(r.endMs, firmwareStart) << r.kind << " session of the push";
  }
  EXPECT_EQ(pushSessions, 2);
}

}  // namespace

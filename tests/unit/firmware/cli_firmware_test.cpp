// telvira-cli firmware end to end on this process's loopback phones: usage errors found before
// anything is loaded or written, images that cannot be read, and what the phones of a run receive
// from images of awkward sizes (empty, 300 bytes, exactly 1 MiB) and an address that is not a
// dotted quad.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/item_table.h"
#include "phonesim/session_record.h"
#include "support/loopback_addresses.h"
#include "support/phonesim_runner.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

struct CliRun {
  int status = -1;
  std::string out, err;
};

class CliFirmwareTest : public testing::Test {
 protected:
  void SetUp() override {
    block = LoopbackBlock::Take(73);
    ASSERT_NE(block, nullptr);
    std::string text = NumberLineText() + "\n" + HeadingLineText() + "\n";
    for (const std::string& address : {Addr(1), Addr(2), std::string("phone.lan"), Addr(3)})
      text += "-,-,00:1f:c6:00:03:01," + address +
              ",1001,id1,pw,255.255.255.0,192.168.1.1,NULL,NULL,ENABLE,,NULL,RFC2833,5060,5060,"
              "10000,0,Tone1,G.711U,20,8,DISABLE,ENABLE,NULL,61,NO,YES\n";
    std::ofstream(dir.File("fleet.csv"), std::ios::binary) << text;
    fs::create_directories(dir.path() / "folder.bin");
  }
  std::string Addr(int host) const { return DottedAddress(block->Address(host)); }

  CliRun Run(const std::string& args) {
    const std::string command = "cd '" + dir.path().string() + "' && TELVIRA_HKCU='" +
                                dir.File("hive") +
                                "' DISPLAY= timeout 60 '" TELVIRA_CLI_EXE "' firmware " + args +
                                " 2>'" + dir.File("err") + "'";
    const ShellRun shell = RunShell(command);
    CliRun run{shell.status, shell.out, {}};
    std::ifstream err(dir.File("err"));
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    return run;
  }
  bool WroteALog() const {
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.path().filename().string().rfind("Log", 0) == 0) return true;
    return false;
  }

  TempDir dir{"telvira-cli-fw"};
  std::unique_ptr<LoopbackBlock> block;
};

TEST_F(CliFirmwareTest, RefusalsBeforeAnythingIsLoaded) {
  std::ofstream(dir.File("image.bin")) << "image";
  // Inputs that would hang, never end, or split the loader's command line.
  ASSERT_EQ(::mkfifo(dir.File("pipe.bin").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("pipe.csv").c_str(), 0600), 0);
  std::ofstream(dir.File("tab\tname.bin")) << "image";
  std::ofstream(dir.File("line\nend.bin")) << "image";
  fs::resize_file(dir.File("image.bin"), 64u << 20);  // the largest image taken
  std::ofstream(dir.File("large.bin")) << "x";
  fs::resize_file(dir.File("large.bin"), (64u << 20) + 1);
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"", 64, "FILE is missing"},
      {"fleet.csv", 64, "--image IMAGE is missing"},
      {"--image image.bin --loaders 0 fleet.csv", 64, "bad --loaders '0' (1 to 20)"},
      {"--image image.bin --loaders 21 fleet.csv", 64, "bad --loaders '21'"},
      {"--image image.bin --loaders five fleet.csv", 64, "bad --loaders 'five'"},
      {"--image image.bin --lines 9 fleet.csv", 64, "no phone of fleet.csv is on line 9"},
      {"--image image.bin --phone-timeout 0 fleet.csv", 64,
       "bad --phone-timeout '0' (1 to 3600 seconds)"},
      {"--image image.bin --phone-timeout 3601 fleet.csv", 64, "bad --phone-timeout '3601'"},
      {"--image image.bin --image2 x fleet.csv", 64, "unknown option --image2"},
      {"--image image.bin fleet.csv other.csv", 64, "only one FILE may be given"},
      {"--image image.bin missing.csv", 2, "missing.csv"},
      {"--image missing.bin fleet.csv", 2, "cannot read image 'missing.bin'"},
      {"--image folder.bin fleet.csv", 2, "the image 'folder.bin' is a folder"},
      {"--image pipe.bin fleet.csv", 2, "the image 'pipe.bin' is not a regular file"},
      {"--image /dev/zero fleet.csv", 2, "the image '/dev/zero' is not a regular file"},
      {"--image large.bin fleet.csv", 2, "the image 'large.bin' is larger than 64 MiB"},
      {"--image 'tab\tname.bin' fleet.csv", 2,
       "the image's path 'tab\tname.bin' holds a tab, a carriage return or a line feed"},
      {"--image 'line\nend.bin' fleet.csv", 2, "holds a tab, a carriage return or a line feed"},
      {"--image image.bin pipe.csv", 2, "pipe.csv"},
      {"--image image.bin --retry pipe.csv fleet.csv", 2, "is not a regular file"},
      {"--image image.bin --retry /dev/zero fleet.csv", 2, "is not a regular file"},
  };
  for (const Case& c : cases) {
    const CliRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.args;
  }
  EXPECT_FALSE(WroteALog());
}

TEST_F(CliFirmwareTest, ImagesOfAwkwardSizesReachThePhonesPadded) {
  PhonesimRunner sim;
  PhonesimOptions options;
  options.exe = PHONESIM_EXE;
  options.phones = Addr(1) + "-" + Addr(3);
  options.logFile = dir.File("phonesim.log");
  ASSERT_TRUE(sim.Start(options));

  struct Case {
    std::string name;
    std::size_t size;
    std::size_t padded;
  };
  // One run each; a phone reboots after an image (and refuses connections for a while), so
  // each size goes to a phone of its own: lines 3, 4 and 6.
  const Case cases[] = {
      {"empty image.bin", 0, 0}, {"300 bytes ä.bin", 300, 512}, {"1mib.bin", 1 << 20, 1 << 20}};
  int round = 0;
  for (const Case& c : cases) {
    std::string bytes(c.size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    std::ofstream(dir.File(c.name), std::ios::binary) << bytes;
    const int host = 1 + round;
    const std::string line = std::to_string(round < 2 ? 3 + round : 6);
    // The checks fail on "phone.lan", but as in the window that leaves Update FirmWare on.
    const CliRun run = Run("--lines " + line + ",5 --image '" + c.name + "' fleet.csv");
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.out << run.err;  // phone.lan fails
    EXPECT_NE(run.out.find(Addr(host) + "  00:1f:c6:00:03:01  Transfer firmware finished!\n"),
              std::string::npos)
        << c.name << "\n"
        << run.out;
    EXPECT_NE(
        run.out.find(
            "phone.lan  00:1f:c6:00:03:01  Can not connect to IP phone  (no answer to the loader's "
            "connection)\n"),
        std::string::npos)
        << run.out;
    const auto sessions = phonesim::WaitForSessions(sim.StateDir(), Addr(host), 1);
    ASSERT_EQ(sessions.size(), 1u) << c.name;
    const phonesim::SessionRecord& last = sessions.back();
    bytes.resize(c.padded, '\xFF');
    EXPECT_EQ(last.firmwareSize, c.padded) << c.name;
    EXPECT_EQ(last.chunks, static_cast<long long>(c.padded / 128)) << c.name;
    EXPECT_EQ(last.firmwareCrc, phonesim::Crc32(bytes.data(), bytes.size())) << c.name;
    EXPECT_TRUE(last.firmwareEndCommand) << c.name;
    ++round;
  }
}

// A run that ends at once (killed outright) takes its loaders with it: each loader leads a
// process group of its own, so nothing but its starter's end can reach it, and it must not go
// on flashing a phone that nobody watches.
TEST_F(CliFirmwareTest, ARunKilledOutrightTakesItsLoaderWithIt) {
  PhonesimOptions options;
  options.exe = PHONESIM_EXE;
  options.phones = Addr(1);
  options.faults = {Addr(1) + "=silent"};  // takes the connection and never acknowledges
  options.logFile = dir.File("phonesim.log");
  PhonesimRunner sim(options);
  ASSERT_TRUE(sim.Ready());
  std::ofstream(dir.File("image.bin")) << "image";
  const pid_t cli = fork();
  if (cli == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    setenv("TELVIRA_HKCU", dir.File("hive").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(TELVIRA_CLI_EXE, TELVIRA_CLI_EXE, "firmware", "--image", "image.bin", "--lines", "3",
          "fleet.csv", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(cli, 0);
  // The loader: the child of telvira-cli, with its connection to the phone open (so well past
  // its start), waiting for the phone's first acknowledgement.
  pid_t loader = -1;
  const auto hasSocket = [](const fs::path& process) {
    std::error_code error;
    for (fs::directory_iterator it(process / "fd", error), end; !error && it != end;
         it.increment(error))
      if (fs::read_symlink(it->path(), error).string().rfind("socket:", 0) == 0) return true;
    return false;
  };
  const auto loaderRuns = [&] {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string pid, name, state;
      long long parent = 0;
      if (stat >> pid >> name >> state >> parent && parent == cli && name == "(Loadmule)" &&
          hasSocket(entry.path())) {
        loader = std::stoi(pid);
        return true;
      }
    }
    return false;
  };
  const bool started = WaitFor(loaderRuns);
  kill(cli, SIGKILL);
  waitpid(cli, nullptr, 0);
  ASSERT_TRUE(started);
  const auto gone = [loader] {
    std::ifstream stat("/proc/" + std::to_string(loader) + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z";
  };
  EXPECT_TRUE(WaitFor(gone)) << "the loader outlived the run";
  if (!gone()) kill(loader, SIGKILL);
}

}  // namespace

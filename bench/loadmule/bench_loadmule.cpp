// bench-loadmule: the CPU time of one Loadmule transfer of a 1 MiB image (8,192 acknowledged
// 128-byte blocks, the end byte, the probe) to a phonesim phone on loopback, measured in this
// process around the transfer, against a plain blocking client sending the same blocks to
// another phone of the same phonesim. Twice: as the machine is, and busy, with a spinning
// process (nice 5) on each CPU the benchmark may use, which this benchmark starts and ends:
// a transfer whose threads hand each block to one another costs more the busier the machine.
// Goal: at most 0.25 CPU-seconds for the transfer, in both rounds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/goal.h"
#include "link/winsock_init.h"
#include "loader/firmware_transfer.h"
#include "loader/loader_command_line.h"
#include "loader/transfer_progress.h"
#include "support/loopback_addresses.h"
#include "support/phonesim_runner.h"
#include "support/temp_dir.h"

namespace {

constexpr std::size_t kImageSize = 1 << 20;
constexpr double kGoalCpuSeconds = 0.25;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

// The same blocks and end byte over a blocking socket, each after the last one's 0xFF.
bool PlainTransfer(std::uint32_t hostOrder, const std::vector<std::uint8_t>& image) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(8739);
  sa.sin_addr.s_addr = htonl(hostOrder);
  bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
  unsigned char ack = 0;
  for (std::size_t off = 0; ok && off <= image.size(); off += 128) {
    const unsigned char end = 0x81;
    const void* data = off < image.size() ? static_cast<const void*>(image.data() + off) : &end;
    const std::size_t len = off < image.size() ? 128 : 1;
    ok = send(fd, data, len, MSG_NOSIGNAL) == static_cast<ssize_t>(len) &&
         recv(fd, &ack, 1, MSG_WAITALL) == 1 && ack == 0xFF;
  }
  close(fd);
  return ok;
}

// One spinning child per CPU this process may run on, each pinned there at nice 5; ended with
// the object.
class BusyMachine {
 public:
  BusyMachine() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      const pid_t pid = fork();
      if (pid == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        if (nice(5) < 0) _exit(1);
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
      }
      if (pid > 0) spinners_.push_back(pid);
    }
  }
  ~BusyMachine() {
    for (pid_t pid : spinners_) kill(pid, SIGKILL);
    for (pid_t pid : spinners_) waitpid(pid, nullptr, 0);
  }
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;
  std::size_t Spinners() const { return spinners_.size(); }

 private:
  std::vector<pid_t> spinners_;
};

struct Round {
  double cpu = 0, seconds = 0, plainCpu = 0;
};

// The plain client to phone plain, then Loadmule's transfer to phone loader. False (with the
// reason on stderr) when either failed.
bool MeasureRound(int loader, int plain, const std::string& path,
                  const std::vector<std::uint8_t>& image, Round& round) {
  const double plainBefore = CpuSeconds();
  if (!PlainTransfer(LoopbackAddress(plain), image)) {
    std::fprintf(stderr, "bench-loadmule: the plain transfer failed\n");
    return false;
  }
  round.plainCpu = CpuSeconds() - plainBefore;

  NoTransferProgress noWindow;
  const LoaderCommandLine job =
      ParseLoaderCommandLine(BuildLoaderCommandLine(LoopbackAddressText(loader), 7, path, 1, 0));
  const auto start = std::chrono::steady_clock::now();
  const double before = CpuSeconds();
  FirmwareTransfer transfer(job, noWindow);
  const TransferOutcome outcome = transfer.Run();
  round.cpu = CpuSeconds() - before;
  round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (outcome != TransferOutcome::kFinished) {
    std::fprintf(stderr, "bench-loadmule: the transfer ended \"%s\"\n",
                 TransferOutcomeText(outcome));
    return false;
  }
  return true;
}

void PrintRound(const char* name, const Round& round) {
  std::printf(
      "  %s: transfer %.2f s (the probe's 500 ms pause included), %.3f CPU-s; plain "
      "blocking client %.3f CPU-s; ratio %.2f\n",
      name, round.seconds, round.cpu, round.plainCpu, round.cpu / round.plainCpu);
}

}  // namespace

int main() {
  PhonesimOptions options;
  options.exe = PHONESIM_EXE;
  options.phones = LoopbackAddressText(1) + "-" + LoopbackAddressText(4);
  PhonesimRunner sim(options);
  if (!sim.Ready()) {
    std::fprintf(stderr, "bench-loadmule: phonesim did not start\n");
    return kBenchFailed;
  }
  TempDir dir("telvira-bench-loadmule");
  if (dir.path().empty()) return kBenchFailed;
  setenv("TELVIRA_HKCU", (dir.path() / "hkcu").c_str(), 1);
  std::vector<std::uint8_t> image(kImageSize);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i % 251);
  const std::string path = (dir.path() / "image.bin").string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
  if (!WinSock2Init()) return kBenchFailed;

  // A phone restarts after its image, so each round has two phones of its own.
  Round asItIs, busy;
  if (!MeasureRound(1, 2, path, image, asItIs)) return kBenchFailed;
  std::size_t spinners = 0;
  {
    BusyMachine machine;
    spinners = machine.Spinners();
    if (!MeasureRound(3, 4, path, image, busy)) return kBenchFailed;
  }
  WinSock2Free();
  std::printf("bench-loadmule: one 1 MiB image, 8192 blocks, the end byte and the probe\n");
  PrintRound("as the machine is", asItIs);
  std::printf("  busy (a spinning process at nice 5 on each of its %zu CPUs):\n", spinners);
  PrintRound("busy", busy);
  BenchGoals goals;
  goals.AtMost("Loadmule's transfer of 1 MiB", asItIs.cpu, kGoalCpuSeconds, "CPU-s");
  goals.AtMost("Loadmule's transfer of 1 MiB, busy machine", busy.cpu, kGoalCpuSeconds, "CPU-s");
  return goals.ExitStatus();
}

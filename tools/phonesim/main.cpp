// phonesim: a fleet of simulated Orvo phones in one process, for tests and the demo.
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "discovery_responder.h"
#include "event_loop.h"
#include "options.h"
#include "phone_store.h"
#include "simulator.h"

namespace {

// Every phone costs a listener and every open session a socket: take all the fds allowed.
void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  phonesim::Options options;
  std::string error;
  if (!phonesim::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "phonesim: %s\nTry 'phonesim --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(phonesim::kUsage, stdout);
    return 0;
  }

  // SIGTERM and SIGINT arrive through a signalfd, so shutdown happens between two events
  // and every open session is still recorded.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  RaiseFileLimit();

  phonesim::EventLoop loop;
  const int signalFd = signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (!loop.Ok() || signalFd < 0) {
    std::fprintf(stderr, "phonesim: cannot set up the event loop: %s\n", std::strerror(errno));
    return 1;
  }
  loop.Watch(signalFd, EPOLLIN, [&loop, signalFd](std::uint32_t) {
    signalfd_siginfo info{};
    while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) loop.Stop();
  });

  phonesim::Simulator simulator(loop, options);
  if (!simulator.Start(error)) {
    std::fprintf(stderr, "phonesim: %s\n", error.c_str());
    return 1;
  }
  phonesim::DiscoveryResponder discovery(loop, options);
  // Phones on loopback (the unit tests' phonesim) have no multicast: they serve TCP only.
  if (!discovery.Start(error))
    std::fprintf(stderr, "phonesim: no discovery answers: %s\n", error.c_str());

  if (!options.readyFile.empty()) {
    const std::string text = std::to_string(getpid()) + "\n";
    if (!phonesim::WriteFileAtomically(options.readyFile, text.data(), text.size())) {
      std::fprintf(stderr, "phonesim: cannot write %s: %s\n", options.readyFile.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  std::fprintf(stderr, "phonesim: %zu phone(s) on port %d, state in %s\n", options.phones.size(),
               options.port, options.stateDir.c_str());

  const bool ran = loop.Run();
  simulator.Shutdown();
  close(signalFd);
  if (!ran) {
    std::fprintf(stderr, "phonesim: the event loop failed: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

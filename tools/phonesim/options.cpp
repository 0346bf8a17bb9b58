// Parsing of phonesim's command line, with getopt_long.
#include "options.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "option_values.h"

namespace phonesim {

// The defaults quoted here, 8739 and 8000, repeat the initial values in Options; change them
// together. The discovery-off path likewise matches DiscoveryResponder::Silenced.
const char* const kUsage =
    "Usage: phonesim --state DIR --phones ADDRS[,ADDRS...] [--port 8739] [--reboot-ms 8000]\n"
    "                [--fault ADDR=MODE]... [--ready-file PATH]\n"
    "\n"
    "Simulates one Orvo phone per IPv4 address, each listening on its own address.\n"
    "  --state DIR         per-phone state: DIR/<address>/block.bin and sessions.log\n"
    "  --phones ADDRS      an address (192.168.1.101) or a range (192.168.1.101-192.168.1.120)\n"
    "  --port N            TCP port of the configuration and firmware service (8739)\n"
    "  --reboot-ms N       how long a phone accepts no connection after a firmware image (8000)\n"
    "  --fault ADDR=MODE   ADDR is an address or range; MODE one of: refuse, refuse-after:N,\n"
    "                      silent, split, join, slow:MS, drop-after:N, reset-after:N,\n"
    "                      no-commit-ack, no-reboot (repeatable); split, join and slow take\n"
    "                      @K for the K-th reply of a session only; read: or write: in front\n"
    "                      of silent, split, join, slow, drop-after or reset-after bends only\n"
    "                      that kind of session (write: 128-byte chunks, block or image)\n"
    "                      discovery: no-answer, short-answer, reply-size:N, claim:ADDR,\n"
    "                      duplicate, flood:N, unterminated, non-ascii, delay:MS, ip-type:N\n"
    "                      (a file DIR/<address>/discovery-off silences a phone meanwhile)\n"
    "  --ready-file PATH   written once every listener is up\n"
    "  --help              this text\n"
    "SIGTERM or SIGINT shuts down cleanly.\n";

namespace {

// Limit for the whole fleet, across all --phones lists, and so also for a single range.
constexpr std::size_t kMaxPhones = 65536;

// Gives host order, so that addresses can be compared, counted through and subtracted as plain
// numbers. Leaves address alone on failure.
bool ParseAddress(const std::string& text, std::uint32_t& address) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  address = ntohl(a.s_addr);
  return true;
}

}  // namespace

// Takes host order. The dotted text also names the phone's folder under the state directory, so a
// change here moves where Silenced looks.
std::string AddressText(std::uint32_t address) {
  in_addr a{};
  a.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// Splits at the first dash, so a second dash lands in the last address and fails to parse. A
// reversed range is refused, which lets callers rely on first <= last. On false, first may already
// have been overwritten.
bool ParseAddressRange(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!ParseAddress(text, first)) return false;
    last = first;
    return true;
  }
  return ParseAddress(text.substr(0, dash), first) && ParseAddress(text.substr(dash + 1), last) &&
         first <= last;
}

// Peels the text from the outside in: scope prefix, then @K, then the mode itself.
// "write:slow:250@3" gives scope kWrite, then atReply 3, then slowMs 250. Repeated calls add up on
// the same Faults, and a call that returns false may already have set atReply.
bool ParseFaultMode(const std::string& text, Faults& faults) {
  std::string mode = text;
  Faults::Scope scope = Faults::Scope::kAny;
  if (mode.rfind("read:", 0) == 0) {
    scope = Faults::Scope::kRead;
    mode = mode.substr(5);
  } else if (mode.rfind("write:", 0) == 0) {
    scope = Faults::Scope::kWrite;
    mode = mode.substr(6);
  }
  long long at = 0;
  const std::size_t atSign = mode.find('@');
  if (atSign != std::string::npos) {
    if (!ParseNumber(mode.substr(atSign + 1), 1, 1LL << 40, at)) return false;
    mode = mode.substr(0, atSign);
    // Only these three modes act on a single reply, so "silent@3" is refused. The slow value is
    // not checked until later.
    if (mode != "split" && mode != "join" && mode.rfind("slow:", 0) != 0) return false;
    // One field serves split, join and slow, so a later @K replaces an earlier one.
    faults.atReply = at;
  }
  long long n = 0;
  // Stays true for the modes a read: or write: prefix may narrow; the last branch clears it for
  // the rest.
  bool bendsReplies = true;
  if (mode == "silent") {
    faults.silent = true;
  } else if (mode == "split") {
    faults.split = true;
  } else if (mode == "join") {
    faults.join = true;
  } else if (mode.rfind("slow:", 0) == 0 && ParseNumber(mode.substr(5), 0, 3600000, n)) {
    faults.slowMs = static_cast<int>(n);
  } else if (mode.rfind("drop-after:", 0) == 0 && ParseNumber(mode.substr(11), 0, 1LL << 40, n)) {
    faults.dropAfter = n;
  } else if (mode.rfind("reset-after:", 0) == 0 && ParseNumber(mode.substr(12), 0, 1LL << 40, n)) {
    faults.resetAfter = n;
  } else {
    // Also reached by a known mode with a bad number, such as "slow:abc", because its condition
    // needs both the prefix and a valid number.
    bendsReplies = false;
    // These faults belong to the phone and not to a kind of session, so "read:refuse" is an error.
    if (scope != Faults::Scope::kAny) return false;
    if (mode == "refuse") {
      faults.refuse = true;
    } else if (mode.rfind("refuse-after:", 0) == 0 &&
               ParseNumber(mode.substr(13), 1, 1LL << 40, n)) {
      faults.refuseAfter = n;
    } else if (mode == "no-commit-ack") {
      faults.noCommitAck = true;
    } else if (mode == "no-reboot") {
      faults.noReboot = true;
    } else if (!ParseDiscoveryFault(mode, faults.discovery)) {
      return false;
    }
  }
  // A phone has one scope for all its reply faults, and the last such mode sets it. Modes like
  // "refuse" must not touch it, or they would widen an earlier "write:" fault to every session.
  if (bendsReplies) faults.scope = scope;
  return true;
}

// Works in two stages: the scan checks single values and only collects the --phones and --fault
// texts, then these are expanded, phones first. So --fault may stand before --phones on the
// command line. Expects a fresh Options, since phones are appended, and may leave it partly filled
// on false.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  // Starts at 256, above every character code, so no long option can be mistaken for 'h', ':', '?'
  // or the 1 that marks a plain word.
  enum : int { kState = 256, kPhones, kPort, kRebootMs, kFault, kReadyFile };
  static const option kLongOptions[] = {
      {"state", required_argument, nullptr, kState},
      {"phones", required_argument, nullptr, kPhones},
      {"port", required_argument, nullptr, kPort},
      {"reboot-ms", required_argument, nullptr, kRebootMs},
      {"fault", required_argument, nullptr, kFault},
      {"ready-file", required_argument, nullptr, kReadyFile},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  // "-" hands back every word that is not an option (as 1) in its place, so that it is
  // refused rather than skipped; ":" tells a missing value from an unknown option. The
  // messages are ours, not getopt's.
  static const char kShortOptions[] = "-:h";
  opterr = 0;
  optind = 0;  // a fresh scan of this argv (glibc)
  std::vector<std::string> phoneSpecs;
  std::vector<std::string> faultEntries;
  while (true) {
    // The word being read; getopt_long moves optind past it (or leaves it, inside "-xy").
    const int at = optind == 0 ? 1 : optind;
    // The position has to be saved before this call, because the error messages below quote
    // argv[at] and optind may have moved on by then.
    const int opt = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (opt == -1) break;
    const std::string value = optarg != nullptr ? optarg : "";
    long long n = 0;
    switch (opt) {
      case 'h':
        options.help = true;
        // Returns at once, without asking for --state or --phones; a bad argument before --help
        // still fails first.
        return true;
      case kState:
        options.stateDir = value;
        break;
      case kPhones:
        phoneSpecs.push_back(value);
        break;
      case kFault:
        faultEntries.push_back(value);
        break;
      case kReadyFile:
        options.readyFile = value;
        break;
      case kPort:
        if (!ParseNumber(value, 1, 65535, n)) {
          error = "bad --port \"" + value + "\" (1 to 65535)";
          return false;
        }
        options.port = static_cast<int>(n);
        break;
      case kRebootMs:
        if (!ParseNumber(value, 0, 3600000, n)) {
          error = "bad --reboot-ms \"" + value + "\" (0 to 3600000)";
          return false;
        }
        options.rebootMs = static_cast<int>(n);
        break;
      case ':':
        error = std::string(argv[at]) + " needs a value";
        return false;
      default:  // '?' (unknown or ambiguous) or 1 (not an option)
        error = "unknown argument \"" + std::string(argv[at]) + "\"";
        return false;
    }
  }
  // getopt_long ends the options at "--" and takes it away; nothing may follow the options.
  if (optind > 1 && optind <= argc && std::strcmp(argv[optind - 1], "--") == 0) {
    error = "unknown argument \"--\"";
    return false;
  }
  if (options.stateDir.empty()) {
    error = "--state DIR is required";
    return false;
  }
  if (phoneSpecs.empty()) {
    error = "--phones ADDRS is required";
    return false;
  }

  // Maps each address to its position in options.phones. It finds duplicates here and the phone to
  // bend in the fault loop; positions stay valid because phones are only appended.
  std::map<std::uint32_t, std::size_t> index;
  for (const std::string& list : phoneSpecs) {
    for (const std::string& addrs : SplitList(list)) {
      std::uint32_t first = 0, last = 0;
      if (!ParseAddressRange(addrs, first, last)) {
        error = "bad phone address or range \"" + addrs + "\"";
        return false;
      }
      // last - first is the count less one, hence >=. With 65535 phones held, one more address
      // gives 65535 + 0 and passes; the next gives 65536 and is refused. Checking before the loop
      // keeps a huge range from being expanded first.
      if (last - first >= kMaxPhones || options.phones.size() + (last - first) >= kMaxPhones) {
        error = "too many phones (at most 65536)";
        return false;
      }
      for (std::uint64_t a = first; a <= last; ++a) {
        const auto address = static_cast<std::uint32_t>(a);
        // The size before push_back is the new phone's position. emplace refuses an address
        // already present, which also catches overlapping ranges.
        if (!index.emplace(address, options.phones.size()).second) {
          error = "phone " + AddressText(address) + " is given twice";
          return false;
        }
        options.phones.push_back(PhoneSetup{address, Faults{}});
      }
    }
  }

  for (const std::string& entry : faultEntries) {
    // Splits at the first '=', since an address holds none.
    const std::size_t eq = entry.find('=');
    std::uint32_t first = 0, last = 0;
    if (eq == std::string::npos || !ParseAddressRange(entry.substr(0, eq), first, last)) {
      error = "bad --fault \"" + entry + "\" (ADDR=MODE)";
      return false;
    }
    // Each address in the range must be a phone. The first gap ends the call, so even a vast range
    // takes no more steps than there are phones, plus one.
    for (std::uint64_t a = first; a <= last; ++a) {
      const auto it = index.find(static_cast<std::uint32_t>(a));
      if (it == index.end()) {
        error = "--fault for " + AddressText(static_cast<std::uint32_t>(a)) +
                ", which is not one of the phones";
        return false;
      }
      // Parsed anew for each phone, so entries for the same phone add up in command-line order. An
      // unknown mode already fails at the first phone of the range.
      if (!ParseFaultMode(entry.substr(eq + 1), options.phones[it->second].faults)) {
        error = "unknown fault mode \"" + entry.substr(eq + 1) + "\"";
        return false;
      }
    }
  }
  return true;
}

}  // namespace phonesim

// telvira-cli discover: sends the discovery probe once, as the Phone List window does when it
// opens, lists the phones that answer within the wait, and writes the window's files on
// request. Only the options and the printing are this file's; discovery is the core's.
#include <arpa/inet.h>
#include <getopt.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/cli_probe.h"
#include "discovery/phone_list_rules.h"
#include "discovery/template_files.h"
#include "link/local_address.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kDiscoverCommand = "discover";
constexpr const char* kDiscoverUsage =
    "usage: telvira-cli discover [--wait SECONDS] [--interface NAME|ADDRESS]\n"
    "                            [--config-template FILE] [--address-template FILE]\n"
    "                            [--report FILE]\n"
    "\n"
    "Sends the discovery probe once, as the Phone List window does, and lists every phone that\n"
    "answers within SECONDS (default 3), in the order the answers came: IP address, MAC, type\n"
    "and version, IP type and phone number, separated by tabs.\n"
    "  --wait SECONDS            how long to listen (0 to 3600, decimals allowed)\n"
    "  --interface NAME|ADDRESS  the interface, or one of its IPv4 addresses, to probe from\n"
    "                            (default: the Network/LocalAddress setting, else the\n"
    "                            interface of the default route, else the first multicast one)\n"
    "  --config-template FILE    write the configuration template (the four example rows when\n"
    "                            no phone answered)\n"
    "  --address-template FILE   write the address-book template\n"
    "                            (a FILE named .xlsx or .ods is written as that workbook, its\n"
    "                            columns formatted as text; any other name as CSV)\n"
    "  --report FILE             write the version report (not written when no phone answered)\n"
    "Exit status: 0 at least one phone answered; 1 none did; 2 a file could not be written;\n"
    "64 usage error.\n";

// An empty string means the option was not given, and WriteFiles skips that file. ParseArgs
// therefore refuses an empty FILE, while an empty --interface leaves the choice to the default.
struct DiscoverArgs {
  double waitSeconds = 3;
  std::string interfaceName;
  std::string configTemplate, addressTemplate, report;
};

// -1 when the arguments are good; otherwise the exit status (0 after --help).
int ParseArgs(int argc, char** argv, DiscoverArgs& args) {
  // The short value of each entry is only a switch label. The option string below names just "h",
  // so the others can be given in their long form alone.
  static const option kOptions[] = {{"wait", required_argument, nullptr, 'w'},
                                    {"interface", required_argument, nullptr, 'i'},
                                    {"config-template", required_argument, nullptr, 'c'},
                                    {"address-template", required_argument, nullptr, 'a'},
                                    {"report", required_argument, nullptr, 'r'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  // Zero makes glibc's getopt_long start afresh and drop what an earlier scan left in its internal
  // state.
  optind = 0;
  // getopt prints nothing itself. The leading ':' in the option string makes a missing value come
  // back as ':' and not as '?', so HelpOrOptionError can tell the two apart.
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'w':
        // ParseSeconds stores the value only when it is good, so the default of 3 is never half
        // overwritten.
        if (!ParseSeconds(optarg, args.waitSeconds))
          return UsageError(kDiscoverCommand, std::string("bad --wait '") + optarg + "' (0 to 3600)",
                            kDiscoverUsage);
        break;
      case 'i':
        args.interfaceName = optarg;
        break;
      case 'c':
      case 'a':
      case 'r': {
        if (*optarg == '\0')
          return UsageError(kDiscoverCommand, std::string(argv[optind - 1]) + " needs a FILE", kDiscoverUsage);
        // The three file options share one check and differ only in the field they fill. Given
        // twice, an option keeps its last value.
        std::string& target = c == 'c'   ? args.configTemplate
                              : c == 'a' ? args.addressTemplate
                                         : args.report;
        target = optarg;
        break;
      }
      default:  // --help, a missing value, an unknown option
        return HelpOrOptionError(c, argv, kDiscoverCommand, kDiscoverUsage);
    }
  }
  // getopt_long moves operands behind the options, so a stray word is found here wherever it
  // stood: in "x --wait 5", optind ends at "x".
  if (optind < argc)
    return UsageError(kDiscoverCommand, std::string("unexpected argument '") + argv[optind] + "'", kDiscoverUsage);
  return -1;
}

// What a reply's texts may hold must not steer the terminal: control bytes print as '?'.
std::string PrintableText(const std::string& bytes) {
  // Convert first, then replace: in UTF-8 every byte of a multi-byte character is 0x80 or above,
  // so the loop can hit only ASCII control characters. A tab inside a text becomes '?' too ("A\tB"
  // prints as "A?B"), which keeps each row at five columns.
  std::string shown = Cp932ToUtf8(bytes);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

// ProbeForPhones gets this as its callback, so rows appear while the probe still listens. The
// flush lets a reader at the other end of a pipe see each row at once, not when the buffer fills.
void PrintRow(const PhoneRow& row) {
  const std::string line = PrintableText(row.ipAddress) + "\t" + PrintableText(row.mac) + "\t" +
                           PrintableText(row.typeVersion) + "\t" + PrintableText(row.ipType) +
                           "\t" + PrintableText(row.phoneNumber) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Writes the files asked for; false when one could not be written.
bool WriteFiles(const DiscoverArgs& args, const std::vector<PhoneRow>& rows) {
  // A failed file only clears ok; the remaining files are still tried, and each failure is
  // reported by name.
  bool ok = true;
  if (!args.configTemplate.empty()) {
    if (rows.empty())
      std::fprintf(stderr,
                   "telvira-cli discover: no phone answered; %s holds the four example rows\n",
                   args.configTemplate.c_str());
    if (!WriteConfigTemplate(args.configTemplate, rows, TemplatePassword(), TextEncoding::kCp932)) {
      std::fprintf(stderr, "telvira-cli discover: %s (%s)\n", kWriteFileError,
                   args.configTemplate.c_str());
      ok = false;
    }
  }
  if (!args.addressTemplate.empty() &&
      !WriteAddressTemplate(args.addressTemplate, TextEncoding::kCp932)) {
    std::fprintf(stderr, "telvira-cli discover: %s (%s)\n", kWriteFileError,
                 args.addressTemplate.c_str());
    ok = false;
  }
  if (!args.report.empty()) {
    // A report left out for want of phones is no write error. ok keeps its value, and the empty
    // list then gives exit status 1.
    if (rows.empty()) {
      std::fprintf(stderr, "telvira-cli discover: no phone answered; no report written to %s\n",
                   args.report.c_str());
    } else if (!WriteTemplateFile(args.report, VersionReportText(rows, std::time(nullptr)),
                                  TextEncoding::kCp932)) {
      std::fprintf(stderr, "telvira-cli discover: %s (%s)\n", kWriteLogFileError,
                   args.report.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace

// The interface is resolved before the session starts, so a wrong name ends as a usage error (64)
// without starting the network layer.
int RunDiscoverCommand(int argc, char** argv) {
  DiscoverArgs args;
  if (const int status = ParseArgs(argc, argv, args); status >= 0) return status;
  // Stays empty without --interface, which leaves the choice of interface to the discovery run.
  // Otherwise it holds an address in network byte order.
  std::optional<std::uint32_t> local;
  if (!args.interfaceName.empty()) {
    std::string problem;
    local = InterfaceAddress(args.interfaceName, problem);
    if (!local) return UsageError(kDiscoverCommand, problem, kDiscoverUsage);
  }

  // The session keeps a reference to host, so host must be declared first and thus be destroyed
  // last.
  CliUiHost host;
  CliSession session(host);
  if (!session.Started()) return 2;

  const std::optional<std::vector<PhoneRow>> rows =
      ProbeForPhones(local, args.waitSeconds, PrintRow);
  // No value means the probe never started (status 2); an empty list means it ran and no phone was
  // listed (status 1).
  if (!rows) return Fail(kDiscoverCommand, 2, "discovery could not be started");
  // A write failure outranks the missing answer: no phones and an unwritable template give 2, not
  // 1.
  if (!WriteFiles(args, *rows)) return 2;
  return rows->empty() ? 1 : 0;
}

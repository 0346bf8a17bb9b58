// telvira-cli pull: reads the phones' settings into a configuration file, the phones found by
// the discovery probe or the phones of a configuration file, and on request their phone book and
// FDB into an address file. Nothing is written to any phone. Only the options and the printing
// are this file's; the run is the app layer's.
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/pull_plan.h"
#include "app/pull_run.h"
#include "app/session.h"
#include "cli/cli_commands.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_options.h"
#include "cli/cli_probe.h"
#include "cli/cli_run_args.h"
#include "cli/cli_run_rows.h"
#include "firmware/firmware_options.h"
#include "platform/text_encoding.h"
#include "push/update_setting_options.h"

namespace {

constexpr const char* kPullCommand = "pull";
constexpr const char* kPullUsage =
    "usage: telvira-cli pull --output OUT --discover [--wait SECONDS] [--interface NAME|ADDRESS]\n"
    "                        [--address-output ADDRFILE] [--parallel N]\n"
    "                        [--phone-timeout SECONDS]\n"
    "       telvira-cli pull --output OUT [--lines N,N,...] [--address-output ADDRFILE]\n"
    "                        [--parallel N] [--phone-timeout SECONDS]\n"
    "                        [--encoding auto|cp932|utf-8] FILE\n"
    "\n"
    "Reads each phone's configuration block over one read link and writes what the phones hold\n"
    "as a configuration file OUT, which loads as it is and whose push changes nothing. Nothing\n"
    "is written to any phone.\n"
    "  --output OUT              the configuration file to write: CSV, or an .xlsx or .ods\n"
    "                            workbook by its name; it holds the digest passwords, so\n"
    "                            only its owner may read it\n"
    "  --discover                the phones that answer the discovery probe, one row each: the\n"
    "                            MAC address from the reply, the address, the settings read\n"
    "  --wait SECONDS            how long to listen for answers (0 to 3600, default 3)\n"
    "  --interface NAME|ADDRESS  the interface, or one of its IPv4 addresses, to probe from\n"
    "  FILE                      the phones of a configuration file: its rows with items 4 to\n"
    "                            28 read from each phone, the MAC address and item 29 kept\n"
    "  --lines N,N,...           read only the phones on these lines of FILE (the other rows\n"
    "                            are written as they are)\n"
    "  --address-output ADDRFILE the phone book and FDB of the first phone read, as an address\n"
    "                            file; phones that hold others are named on stderr\n"
    "  --parallel N              read up to N phones at once, 1 to 100 (default 1)\n"
    "  --phone-timeout S         end one phone's whole read after S seconds, 1 to 3600\n"
    "                            (default 60)\n"
    "  --encoding E              how a CSV FILE is read: auto (the default), cp932 or utf-8\n"
    "A phone that cannot be read keeps its row, and its Update result says \"Fail: \" and why.\n"
    "Prints per phone its address, MAC and \"Settings read\" or the failure.\n"
    "Exit status: 0 every phone read; 1 some phone could not be read (or its phone book and FDB\n"
    "could not be written); 2 nothing could be written (FILE could not be loaded, no phone\n"
    "answered, or OUT or ADDRFILE could not be written); 64 usage error.\n";

// Holds the parsed command line. The initialisers are the defaults the usage text promises, and an
// empty addressOutput, interfaceName or lines means that the option was not given, so ParseArgs
// and the functions after it test for emptiness instead of keeping a flag for each.
struct PullArgs {
  std::string output;
  std::string addressOutput;
  bool discover = false;
  double waitSeconds = 3;
  std::string interfaceName;
  // A flag of its own, because waitSeconds starts at 3 and an explicit --wait 3 would look the
  // same as no --wait; ParseArgs needs the difference to refuse the option beside a FILE.
  bool waitOrInterface = false;
  // Needed for the same reason: --encoding auto leaves encoding at its default, yet must still be
  // refused with --discover.
  bool encodingGiven = false;
  EncodingChoice encoding = EncodingChoice::kAuto;
  std::set<std::int32_t> lines;
  int parallel = 1;
  int phoneTimeoutMs = 0;  // 0: the session's bound
  std::string file;
};

// Where a file named on the command line is to be written: empty when it can be; otherwise why
// not.
std::string OutputProblem(const std::string& path) {
  // The error_code overloads report a failed query as false instead of throwing, so a path that
  // cannot be examined is not taken for a folder here, and its parent then fails the folder test
  // below.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return path + " is a folder";
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "out.csv" has an empty parent path, which would fail the folder test, so
  // it is taken as the current directory. For "out/phones.csv" the folder tested is "out".
  if (folder.empty()) folder = ".";
  if (!std::filesystem::is_directory(folder, error))
    return "the folder of " + path + " does not exist";
  return {};
}

// -1 when the arguments are good; otherwise the exit status (0 after --help).
int ParseArgs(int argc, char** argv, PullArgs& args) {
  // The last member of each entry is the letter that the switch below receives. Only 'h' also
  // exists as a short option, since the short list given to getopt_long is ":h". The phone timeout
  // and encoding entries are shared with the other commands and arrive as 'T' and 'e'.
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"address-output", required_argument, nullptr, 'a'},
                                    {"discover", no_argument, nullptr, 'd'},
                                    {"wait", required_argument, nullptr, 'w'},
                                    {"interface", required_argument, nullptr, 'i'},
                                    {"lines", required_argument, nullptr, 'l'},
                                    {"parallel", required_argument, nullptr, 'j'},
                                    kPhoneTimeoutOption,
                                    kEncodingOption,
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  // Setting optind to 0 makes getopt start a fresh scan whatever was parsed before, and opterr 0
  // silences its own messages so that errors are worded by this program. The colon that leads ":h"
  // makes a missing value come back as ':' rather than '?'.
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    std::string error;
    switch (c) {
      case 'o':
      case 'a':
        // An empty value has to be caught here for --address-output: further on an empty
        // addressOutput means that no address file was asked for, and the option would be dropped
        // silently.
        if (*optarg == '\0')
          return UsageError(kPullCommand, std::string(argv[optind - 1]) + " needs a file", kPullUsage);
        (c == 'o' ? args.output : args.addressOutput) = optarg;
        break;
      case 'd':
        args.discover = true;
        break;
      case 'w':
        if (!ParseSeconds(optarg, args.waitSeconds))
          return UsageError(kPullCommand, std::string("bad --wait '") + optarg + "' (0 to 3600)",
                            kPullUsage);
        args.waitOrInterface = true;
        break;
      case 'i':
        args.interfaceName = optarg;
        args.waitOrInterface = true;
        break;
      case 'l':
        if (!ParseLineNumbers(optarg, args.lines, error))
          return UsageError(kPullCommand, error, kPullUsage);
        break;
      case 'T':
        if (const std::string problem = TakePhoneTimeoutOption(optarg, args.phoneTimeoutMs);
            !problem.empty())
          return UsageError(kPullCommand, problem, kPullUsage);
        break;
      case 'j': {
        const std::optional<int> n = IntegerFieldValue(optarg);
        // The test for no value comes first because *n may only be read when the text was an
        // integer. Both bounds are allowed, so 1 and 100 pass while 0 and 101 are refused.
        if (!n || *n < UpdateSettingOptions::kMinPhonesAtOnce ||
            *n > UpdateSettingOptions::kMaxPhonesAtOnce)
          return UsageError(kPullCommand, std::string("bad --parallel '") + optarg + "' (1 to 100)",
                            kPullUsage);
        args.parallel = *n;
        break;
      }
      case 'e':
        if (const std::string problem = TakeEncodingOption(optarg, args.encoding); !problem.empty())
          return UsageError(kPullCommand, problem, kPullUsage);
        args.encodingGiven = true;
        break;
      default:  // --help, a missing value, an unknown option
        return HelpOrOptionError(c, argv, kPullCommand, kPullUsage);
    }
  }
  if (args.discover) {
    if (optind < argc) return UsageError(kPullCommand, "--discover takes no FILE", kPullUsage);
    if (!args.lines.empty()) return UsageError(kPullCommand, "--lines needs a FILE", kPullUsage);
    if (args.encodingGiven) return UsageError(kPullCommand, "--encoding needs a FILE", kPullUsage);
  } else {
    if (const int status = TakeTheOneFile(argc, argv, kPullCommand, kPullUsage, args.file); status >= 0)
      return status;
    if (args.waitOrInterface)
      return UsageError(kPullCommand, "--wait and --interface go with --discover", kPullUsage);
  }
  if (args.output.empty()) return UsageError(kPullCommand, "--output OUT is missing", kPullUsage);
  // Both paths are tried before any phone is contacted, so a mistyped folder is reported at once
  // rather than after a long read. Only addressOutput can still be empty at this point.
  for (const std::string* path : {&args.output, &args.addressOutput}) {
    if (path->empty()) continue;
    if (const std::string problem = OutputProblem(*path); !problem.empty())
      return UsageError(kPullCommand, problem, kPullUsage);
  }
  // Compares the paths as text after normalising, so "./out.csv" and "out.csv" count as the same
  // file. Nothing is looked up on disk, which lets the test work before either file exists.
  if (!args.addressOutput.empty() && std::filesystem::path(args.addressOutput).lexically_normal() ==
                                         std::filesystem::path(args.output).lexically_normal())
    return UsageError(kPullCommand, "OUT and ADDRFILE are the same file", kPullUsage);
  return -1;
}

// The rows of the discovery's phones; nothing (with the exit status) when there are none.
std::optional<std::vector<PullRow>> DiscoveredRows(const PullArgs& args, int& status) {
  // Stays without a value when no --interface was given, which ProbeForPhones takes as the default
  // choice. A named interface that cannot be used is a usage error, unlike the two failures below,
  // which end with status 2.
  std::optional<std::uint32_t> local;
  if (!args.interfaceName.empty()) {
    std::string problem;
    local = InterfaceAddress(args.interfaceName, problem);
    if (!local) {
      status = UsageError(kPullCommand, problem, kPullUsage);
      return std::nullopt;
    }
  }
  // Two outcomes must be kept apart: no value means that the probe could not be started, an empty
  // list that it ran and nobody answered within the wait. The empty callback means that replies
  // are not reported one by one while listening.
  const std::optional<std::vector<PhoneRow>> found = ProbeForPhones(local, args.waitSeconds, {});
  if (!found) {
    status = Fail(kPullCommand, 2, "discovery could not be started");
    return std::nullopt;
  }
  if (found->empty()) {
    status = Fail(kPullCommand, 2, "no phone answered the discovery probe; nothing was written");
    return std::nullopt;
  }
  std::vector<PullRow> rows;
  for (const PhoneRow& reply : *found) rows.push_back(PullRowOfReply(reply));
  return rows;
}

// The rows of the loaded file, those on --lines (all without it) to be read; nothing (with the
// exit status) when the file gave no phone.
std::optional<std::vector<PullRow>> FileRows(const PullArgs& args, const Session& session,
                                             const LoadOutcome& load, int& status) {
  // No message is printed here, only status 2 is set; the caller still prints the path of the
  // update log when the load produced one.
  if (load.result != LoadOutcome::kLoaded) {
    status = 2;
    return std::nullopt;
  }
  // Reading changes nothing, so a file whose checks found errors is read all the same.
  const RunRows chosen = ChooseRunRows(
      {kPullCommand, args.file, args.lines, true, false, "", "no phone to read", nullptr, ""}, session,
      load);
  // Whatever status the choice of rows gave is replaced by 2, since for pull 1 means that OUT was
  // written but some phone failed, and here nothing is written.
  if (chosen.status >= 0) {
    status = Fail(kPullCommand, 2, "nothing was written");
    return std::nullopt;
  }
  // Marks which rows are to be read from their phones. The other rows of the file are not dropped:
  // they go through to OUT as they are, so the row count here can exceed the number of phones
  // contacted.
  const std::set<int> read(chosen.rows.begin(), chosen.rows.end());
  std::string note;
  std::vector<PullRow> rows = PullRowsOfLoadedFile(session, args.file, load, read, note);
  if (!note.empty()) std::fprintf(stderr, "telvira-cli pull: %s\n", note.c_str());
  return rows;
}

// Runs the plan to its end, then prints the outcome and works out the exit status. The order
// matters: the rows are counted before the plan is moved away, and the notes, result and paths are
// read only after FollowRun has returned.
int Pull(const PullArgs& args, CliUiHost& host, Session& session, std::vector<PullRow> rows) {
  PullPlan plan;
  plan.rows = std::move(rows);
  plan.outputPath = args.output;
  plan.addressOutputPath = args.addressOutput;
  plan.phonesAtOnce = args.parallel;
  std::size_t phones = 0;
  for (const PullRow& row : plan.rows) phones += row.read ? 1 : 0;

  PullRun run(session, host);
  if (!run.Start(std::move(plan))) return Fail(kPullCommand, 2, "the pull did not start");
  // Declared after run, so it is destroyed first and its stop action, which refers to run, cannot
  // outlive it.
  StopOnInterrupt interrupt(AnnounceAndStop(run, host, "the phones in flight"));
  FollowRun(run, host, static_cast<int>(phones));

  for (const std::string& note : run.Notes())
    std::fprintf(stderr, "telvira-cli pull: %s\n", MessageToUtf8(note).c_str());
  const RunResult& result = run.Result();
  std::printf("%s\n", PullSummary(result).c_str());
  // The status only rises from here: 0 or 1 from the phones, then 2 if OUT was not written. An
  // empty OutputPath is the sign of that, and OutputProblem holds the reason.
  int status = result.failures > 0 ? 1 : 0;
  if (!run.OutputPath().empty()) {
    std::printf("Settings file: %s\n", run.OutputPath().c_str());
  } else {
    std::fprintf(stderr, "telvira-cli pull: %s not written: %s\n", args.output.c_str(),
                 MessageToUtf8(run.OutputProblem()).c_str());
    status = 2;
  }
  if (!args.addressOutput.empty()) {
    if (!run.AddressOutputPath().empty()) {
      std::printf("Address file: %s\n", run.AddressOutputPath().c_str());
    } else {
      std::fprintf(stderr, "telvira-cli pull: %s not written: %s\n", args.addressOutput.c_str(),
                   MessageToUtf8(run.AddressOutputProblem()).c_str());
      // Raises 0 to 1 but leaves a 2 from OUT alone. With every phone read, OUT written and no
      // address file, the result is 1, or 2 when AddressNotWritten says so on the next line.
      if (status < 1) status = 1;
      if (run.AddressNotWritten()) status = 2;
    }
  }
  std::fflush(stdout);
  return status;
}

}  // namespace

// Parses, checks the file arguments, starts a session, gets the rows from the probe or from FILE,
// and hands them to Pull. Both sources give the same kind of rows, so Pull need not know which one
// was used.
int RunPullCommand(int argc, char** argv) {
  PullArgs args;
  if (const int status = ParseArgs(argc, argv, args); status >= 0) return status;
  // These checks come before the session starts, so a wrong name or line number ends the command
  // before anything is loaded. The lines are looked up with the chosen encoding, the same one the
  // session gets.
  if (!args.discover) {
    if (const std::string problem = ChosenFileProblem(args.file); !problem.empty())
      return Fail(kPullCommand, 2, problem);
    if (const std::string missing = LinesWithoutPhone(args.file, args.lines, args.encoding);
        !missing.empty())
      return UsageError(kPullCommand, "no phone of " + args.file + " is on line " + missing, kPullUsage);
  }

  CliUiHost host;
  CliSession session(host, {}, args.encoding);
  if (!session.Started()) return 2;
  // Zero means that --phone-timeout was not given, and the session then keeps its own bound. This
  // has to be set before Pull starts the run.
  if (args.phoneTimeoutMs > 0) session.State().exchangeTimeouts.phoneMs = args.phoneTimeoutMs;
  int status = 2;
  std::optional<std::vector<PullRow>> rows;
  // A copy, because load is visible only inside the else branch while the path is printed after
  // the run. With --discover no file is loaded, so it stays empty and no log line appears.
  std::string logPath;
  if (args.discover) {
    rows = DiscoveredRows(args, status);
  } else {
    const LoadOutcome& load = session.Load(args.file);
    logPath = load.logPath;
    rows = FileRows(args, session.State(), load, status);
  }
  if (rows) status = Pull(args, host, session.State(), std::move(*rows));
  if (!logPath.empty()) std::printf("Update log: %s\n", logPath.c_str());
  return status;
}

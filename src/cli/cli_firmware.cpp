// telvira-cli firmware: loads a configuration file as `check` does, then runs the window's
// firmware run over its phones (all of them, or those of the given lines), one Loadmule per
// phone with at most N at once, printing each phone as it ends. Only the options and the
// printing are this file's; the run is the app layer's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/firmware_loader_check.h"
#include "app/firmware_run.h"
#include "app/session.h"
#include "app/work_list_builder.h"
#include "cli/cli_commands.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_options.h"
#include "cli/cli_retry.h"
#include "cli/cli_run_args.h"
#include "cli/cli_run_rows.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_options.h"
#include "firmware/firmware_report.h"
#include "firmware/firmware_texts.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"

namespace {

constexpr const char* kFirmwareCommand = "firmware";
// The 194 s come from 1 MiB / 128 = 8192 blocks at 20 ms, about 164 s, plus 30 s. The loader range
// and default are repeated in ParseArgs and FirmwareArgs and must change together with this text.
constexpr const char* kFirmwareUsage =
    "usage: telvira-cli firmware --image IMAGE [--loaders N] [--lines N,N,...] [--force]\n"
    "                            [--retry RESULTS.csv] [--output-dir DIR]\n"
    "                            [--encoding auto|cp932|utf-8] [--phone-timeout SECONDS] FILE\n"
    "\n"
    "Loads FILE as `telvira-cli check` does (update log file in the current directory), then\n"
    "sends the firmware IMAGE to its phones as Tools > Update FirmWare does: one Loadmule per\n"
    "phone, found beside this program or in its helper folder (lib/telvira), at most N at once.\n"
    "Phones whose \"Update firmware\" item is \"no\" are skipped.\n"
    "  --image IMAGE        the firmware image file\n"
    "  --loaders N          the most loaders at once, 1 to 20 (default 5)\n"
    "  --lines N,N,...      only the phones on these lines of FILE\n"
    "  --force              run even when the checks of FILE found errors\n"
    "  --retry RESULTS.csv  only the phones that this results table of an earlier run lists\n"
    "                       as failed (matched by MAC address)\n"
    "  --output-dir DIR     write the update log file and the results table into DIR\n"
    "  --encoding E         how a CSV FILE (and ADDRFILE, RESULTS.csv) is read: auto (the\n"
    "                       default: UTF-8 when marked or valid as such, else CP932; a file\n"
    "                       that reads both ways is refused), cp932 or utf-8\n"
    "  --phone-timeout S    end a phone's loader (and all it started) after S seconds, 1 to\n"
    "                       3600; also the longest wait for a phone another run is updating.\n"
    "                       Default: 30 s plus 20 ms per 128-byte block of IMAGE (194 s for\n"
    "                       1 MiB)\n"
    "Prints one line per phone as it ends (address, MAC, result, and why a phone failed) and\n"
    "one per rejected line of FILE, then one line of counts with the update log file, and the\n"
    "results table. Message boxes go to stderr and are answered at once. On a terminal,\n"
    "stderr shows the progress. The first Ctrl-C stops the run: the loaders that run finish,\n"
    "no other starts, and the files are written; a second Ctrl-C ends at once (status 130).\n"
    "Exit status: 0 every phone that was not skipped reports \"Transfer firmware finished!\";\n"
    "1 otherwise (also when a line of FILE was rejected), or the checks of FILE failed and\n"
    "--force was not given, or the run was stopped; 2 FILE or RESULTS.csv could not be\n"
    "loaded, RESULTS.csv names no phone of FILE, or IMAGE cannot be read; 64 usage error.\n";

// An empty image means --image was not given, which ParseArgs refuses once all options are read.
struct FirmwareArgs : RunArgs {
  std::string image;
  int loaders = 5;
};

// -1 when the arguments are good; otherwise the exit status (0 after --help).
int ParseArgs(int argc, char** argv, FirmwareArgs& args) {
  static const option kOptions[] = {{"image", required_argument, nullptr, 'i'},
                                    {"loaders", required_argument, nullptr, 'n'},
                                    kLinesOption,
                                    kForceOption,
                                    kRetryOption,
                                    kOutputDirOption,
                                    kEncodingOption,
                                    kPhoneTimeoutOption,
                                    kHelpOption,
                                    kEndOfOptions};
  // The callback handles the two options that are this command's own. It follows the same
  // convention as ParseArgs: -1 for a good value, otherwise the exit status.
  const int status = ParseRunArgs(
      argc, argv, kOptions, kFirmwareCommand, kFirmwareUsage, args, [&args](int option, const char* value) {
        if (option == 'i') {
          if (*value == '\0') return UsageError(kFirmwareCommand, "--image needs an IMAGE", kFirmwareUsage);
          args.image = value;
          return -1;
        }
        // Whatever is not 'i' is taken as --loaders here, so a further option of this command
        // needs its own branch above.
        const std::optional<int> n = IntegerFieldValue(value);  // --loaders
        if (!n || *n < 1 || *n > 20)
          return UsageError(kFirmwareCommand, std::string("bad --loaders '") + value + "' (1 to 20)",
                            kFirmwareUsage);
        args.loaders = *n;
        return -1;
      });
  if (status >= 0) return status;
  // Checked only after the status test, so --help succeeds without an image.
  if (args.image.empty()) return UsageError(kFirmwareCommand, "--image IMAGE is missing", kFirmwareUsage);
  return -1;
}

int Firmware(const FirmwareArgs& args, const RetryTable* retry, CliUiHost& host,
             CliSession& session) {
  // The run names a killed run's journal, in its log and on stderr.
  const LoadOutcome& load = session.Load(args.file, false);
  // A problem with the update log ends the command like a failed load, even when the phones
  // themselves were read.
  if (load.result != LoadOutcome::kLoaded || !load.logProblem.empty()) return 2;
  // Applies --lines, --force and --retry to the loaded phones. A status of 0 or more means there
  // is nothing to run and is the exit status; a null retry means no earlier results table was
  // given.
  const RunRows chosen = ChooseRunRows(
      {kFirmwareCommand, args.file, args.lines, args.force, false,
       "no firmware was sent (--force sends anyway)", "no phone to update", retry, args.retryTable},
      session.State(), load);
  if (chosen.status >= 0) return chosen.status;
  const int rejected = chosen.rejected;
  // Checked before a plan is made, so a problem with the loader ends the command with 1 before a
  // run exists.
  if (!CheckFirmwareLoader(host)) return 1;

  // Must be in the session state before the run is started from it.
  session.State().phoneTimeoutMs = args.phoneTimeoutMs;
  // The Update Firmware Option dialog as a user who names the image and types N fills it.
  FirmwareRun run(session.State(), host);
  // The callback refers to run and host, so this object is declared after run and destroyed before
  // it. It also has to exist before Start, or an early Ctrl-C would simply kill the program.
  StopOnInterrupt interrupt(AnnounceAndStop(run, host, "the loaders that run"));
  // The callback stands in for the dialog: it sets the image path and hands the loader count over
  // as text, as if typed. No plan comes back when the options are not accepted.
  std::optional<RunPlan> plan = AskFirmwarePlan(
      session.State(), host,
      [&](FirmwareOptions& options) {
        options.TakeFirmwarePath(args.image);
        return options.OnButtonOk(std::to_string(args.loaders));
      },
      chosen.rows);
  // Start takes the plan over by move, so plan must not be used after this line. Without a plan,
  // Start is not called at all.
  if (!plan || !run.Start(std::move(*plan)))
    return Fail(kFirmwareCommand, 1, "the firmware run did not start");
  FollowRun(run, host, static_cast<int>(chosen.rows.size()));

  // The result is read only after FollowRun has returned.
  const RunResult& result = run.Result();
  // Only the two known texts count as skipped or updated; any other status is a failure. Of five
  // phones with one skipped and three finished, one is failed, and the exit status is 1.
  int updated = 0, skipped = 0, failed = 0;
  for (const PhoneOutcome& phone : result.phones) {
    if (phone.status == kFirmwareSkipText)
      ++skipped;
    else if (phone.status == kFirmwareFinishedText)
      ++updated;
    else
      ++failed;
  }
  std::printf("%d phones: %d updated, %d failed, %d skipped (update log: %s)\n",
              static_cast<int>(result.phones.size()), updated, failed, skipped,
              result.logPath.c_str());
  if (result.stopped) std::printf("The run was stopped: not every phone was updated\n");
  if (!result.resultsTablePath.empty())
    std::printf("Results table: %s\n", result.resultsTablePath.c_str());
  std::fflush(stdout);
  // A problem with the run's files outranks the phone results: it gives 2 even when every phone
  // was updated.
  if (!result.fileProblems.empty()) return 2;
  // Skipped phones do not spoil a 0, so a run that skips all its phones succeeds. One rejected
  // line of FILE is enough for 1, even when every chosen phone was updated.
  return failed == 0 && rejected == 0 && !result.stopped ? 0 : 1;
}

}  // namespace

// Arguments, FILE, the retry table and the image are checked in turn before the session starts, so
// a bad one ends the command before the network layer is up or FILE is loaded.
int RunFirmwareCommand(int argc, char** argv) {
  FirmwareArgs args;
  if (const int status = ParseArgs(argc, argv, args); status >= 0) return status;
  RetryTable retry;
  if (const int status = CheckRunFile(args, kFirmwareCommand, kFirmwareUsage, retry); status >= 0) return status;
  if (const std::string problem = FirmwareImageProblem(args.image); !problem.empty()) {
    std::fprintf(stderr, "telvira-cli: %s\n", problem.c_str());
    return 2;
  }

  // Declared before the session, which refers to it until its destructor has run.
  CliUiHost host;
  CliSession session(host, args);
  if (!session.Started()) return 2;
  // The table is passed on only when --retry named one; an empty RetryTable must not be mistaken
  // for a list without failures.
  return Firmware(args, args.retryTable.empty() ? nullptr : &retry, host, session);
}

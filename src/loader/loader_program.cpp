/*
 * Decides from the first field of the command line whether to show a message or to run a transfer,
 * and stores the transfer's outcome under the item number. StartLoadmule must have succeeded
 * before RunLoaderDialog, and StopLoadmule comes last.
 */
#include "loader/loader_program.h"

#include "link/program_start.h"
#include "link/rj45_thread.h"
#include "loader/loader_command_line.h"
#include "loader/state_log.h"
#include "platform/build_info.h"
#include "platform/registry.h"
#include "platform/ui_host.h"

bool StartLoadmule(UiHost& host) { return StartLinkProgram("Loadmule", host); }

void StopLoadmule() { StopLinkProgram(); }

LoaderDialogResult RunLoaderDialog(const std::vector<std::string>& arguments, UiHost& host,
                                   TransferProgress& progress, TransferTiming timing) {
  const LoaderCommandLine command = ParseLoaderCommandLine(JoinLoaderArguments(arguments));
  // Tested before the launcher token, because this switch would otherwise be refused as a foreign
  // token.
  if (command.token == kBuildInfoSwitch) {
    host.ShowMessage(ThisBuildInfoText(), MessageStyle::kInformation);
    return LoaderDialogResult::kBuildInfo;
  }
  if (command.token != kLauncherToken) {
    host.ShowMessage("Pls run main program.", MessageStyle::kPlain);
    return LoaderDialogResult::kRefused;
  }
  FirmwareTransfer transfer(command, progress, std::move(timing));
  // Blocks until the outcome is known, so exactly one value is written per transfer.
  const TransferOutcome outcome = transfer.Run();
  // Nobody is told when the key cannot be written: Telvira then reads no value.
  WriteStateLog(StateLogKey(), command.item, TransferOutcomeText(outcome));
  return LoaderDialogResult::kTransferred;
}

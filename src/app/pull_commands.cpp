/*
 * Starts a pull from either of two sources of rows and words its ending. Both starters check that
 * the session is idle, build their list of rows and hand it to one local Start, which fills the
 * plan and returns the run, or nullptr when the run refuses. Once the run has ended, its result,
 * output path and notes become one message, and a Yes to it can open the written file.
 */
#include "app/pull_commands.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/session.h"
#include "config/config_load.h"
#include "discovery/phone_reply.h"
#include "platform/registry.h"
#include "push/update_setting_options.h"

namespace {

// As many phones at once as the last setting run took.
int PhonesAtOnce() {
  // The profile may hold a number outside the dialog's range, so it is clamped; without an entry
  // the minimum applies.
  return static_cast<int>(std::clamp<long long>(
      Profile::GetInt("UpdateSetting", "PhonesAtOnce", UpdateSettingOptions::kMinPhonesAtOnce),
      UpdateSettingOptions::kMinPhonesAtOnce, UpdateSettingOptions::kMaxPhonesAtOnce));
}

std::unique_ptr<PullRun> Start(Session& session, UiHost& host, std::vector<PullRow> rows,
                               const std::string& outputPath, std::function<void()> wake) {
  PullPlan plan;
  plan.rows = std::move(rows);
  plan.outputPath = outputPath;
  plan.phonesAtOnce = PhonesAtOnce();
  auto run = std::make_unique<PullRun>(session, host);
  // Set before the run starts, so that the wake function is in place for the first event.
  run->Events().SetWake(std::move(wake));
  // A refused start destroys the run here, so a caller only ever holds one that has started.
  if (!run->Start(std::move(plan))) return nullptr;
  return run;
}

}  // namespace

// "/a/fleet.xlsx" gives "/a/fleet-phones.xlsx", and "/a/fleet" gives "/a/fleet-phones.csv".
std::string RefreshProposedPath(const std::string& loadedPath) {
  const std::filesystem::path loaded(loadedPath);
  std::string ext = loaded.extension().string();
  if (ext.empty()) ext = ".csv";
  return (loaded.parent_path() / (loaded.stem().string() + "-phones" + ext)).string();
}

std::string ReadSettingsProposedPath(const Session& session) {
  // Plain joining works because OnMainWindowOpened records the directory with its "/"; if it is
  // empty, the name is relative.
  return session.strStartDir + "PhoneSettings.csv";
}

std::unique_ptr<PullRun> StartRefreshFromPhones(Session& session, UiHost& host,
                                                const LoadOutcome& load,
                                                const std::string& outputPath,
                                                std::function<void()> wake) {
  if (!session.Idle()) return nullptr;
  if (session.phoneTable.Empty()) {
    host.ShowMessage("No phone is loaded: open a configuration file first.",
                     MessageStyle::kInformation);
    return nullptr;
  }
  // Every table row is marked for reading; lines the load rejected are added by
  // PullRowsOfLoadedFile and stay unread.
  std::set<int> every;
  for (int r = 0; r < session.phoneTable.RowCount(); ++r) every.insert(r);
  std::string note;
  std::vector<PullRow> rows = PullRowsOfLoadedFile(session, load.path, load, every, note);
  // A note means the rejected lines were left out; the pull goes on without them.
  if (!note.empty()) host.ShowMessage(note, MessageStyle::kInformation);
  return Start(session, host, std::move(rows), outputPath, std::move(wake));
}

std::unique_ptr<PullRun> StartReadSettings(Session& session, UiHost& host,
                                           const std::vector<PhoneRow>& phones,
                                           const std::string& outputPath,
                                           std::function<void()> wake) {
  if (!session.Idle() || phones.empty()) return nullptr;
  std::vector<PullRow> rows;
  for (const PhoneRow& phone : phones) rows.push_back(PullRowOfReply(phone));
  return Start(session, host, std::move(rows), outputPath, std::move(wake));
}

PullEndMessage PullEndMessageOf(const PullRun& run, const std::string& outputPath) {
  PullEndMessage message;
  message.text = PullSummary(run.Result());
  // An empty output path is the sign that no file was written: the message ends with the reason,
  // without notes or an offer to open.
  if (run.OutputPath().empty()) {
    message.text +=
        "\nThe settings could not be written to " + outputPath + ": " + run.OutputProblem() + ".";
    message.style = MessageStyle::kError;
    return message;
  }
  message.text += "\nThe settings were written to " + run.OutputPath() + ".";
  if (run.Result().failures > 0)
    message.text += "\nThe phones that could not be read say why in their Update result.";
  for (const std::string& note : run.Notes()) message.text += "\n" + note + ".";
  message.text += "\n\nOpen it now?";
  message.style = MessageStyle::kQuestion;
  message.offersOpen = true;
  return message;
}

void TellPullEnded(UiHost& host, const PullRun& run, const std::string& outputPath,
                   const std::function<void(const std::string& path)>& openDocument) {
  const PullEndMessage message = PullEndMessageOf(run, outputPath);
  const MessageAnswer answer = host.ShowMessage(message.text, message.style);
  if (message.offersOpen && answer == MessageAnswer::kYes && openDocument)
    openDocument(run.OutputPath());
}

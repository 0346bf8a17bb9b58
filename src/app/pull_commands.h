// The two ways the windows start a pull: File > Refresh from Phones... (every row of the
// loaded file read from its phone) and the Phone List's Read Settings... (one row per phone
// found), the file names they propose, and what the window says when the pull has ended.
// UI thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pull_run.h"
#include "platform/ui_host.h"

class Session;
struct LoadOutcome;
struct PhoneRow;

// Refresh from Phones...: the file beside the loaded one, "<name>-phones<ext>" (CSV when the
// loaded file was no CSV file of its own).
std::string RefreshProposedPath(const std::string& loadedPath);
// Read Settings...: "PhoneSettings.csv" in the session's start directory.
std::string ReadSettingsProposedPath(const Session& session);

// Starts the pull of every row of the load into outputPath, phones as many at once as the
// Update Setting Option dialog was left with. Nothing while a run or pass 2 is active or when
// no phone is loaded; the user has been told when it matters.
std::unique_ptr<PullRun> StartRefreshFromPhones(Session& session, UiHost& host,
                                                const LoadOutcome& load,
                                                const std::string& outputPath,
                                                std::function<void()> wake = {});
// The same for the phones the Phone List shows.
std::unique_ptr<PullRun> StartReadSettings(Session& session, UiHost& host,
                                           const std::vector<PhoneRow>& phones,
                                           const std::string& outputPath,
                                           std::function<void()> wake = {});

// What the window shows once the pull into outputPath has ended (after Finish): where the file
// went and an offer to open it (a question), or why it could not be written (an error).
struct PullEndMessage {
  std::string text;
  MessageStyle style = MessageStyle::kInformation;
  bool offersOpen = false;  // a Yes opens the file
};
PullEndMessage PullEndMessageOf(const PullRun& run, const std::string& outputPath);
// Shows that message and, when the user answers Yes, opens the file with openDocument.
void TellPullEnded(UiHost& host, const PullRun& run, const std::string& outputPath,
                   const std::function<void(const std::string& path)>& openDocument);

#include "app/run_base.h"

#include <array>

#include "app/telvira_globals.h"
#include "config/command_numbers.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"

namespace {

// The commands that could disturb a run: grayed at its start, enabled at its end.
constexpr std::array<int, 6> kRunCommands = {cmd::kUpdateSetting,  cmd::kUpdateFirmware,
                                             cmd::kCreateTemplate, cmd::kOpen,
                                             cmd::kClose,          cmd::kExit};

void EnableRunCommands(UiHost& ui, bool enable) {
  for (int command : kRunCommands) ui.EnableCommand(command, enable);
}

}  // namespace

RunBase::~RunBase() { JoinThread(); }

void RunBase::JoinThread() {
  if (m_thread.joinable()) m_thread.join();
}

void RunBase::BeginThread(std::function<void()> body) {
  bBusy = true;
  // An earlier run's summary ends the update log without a line end; this run's first entry
  // starts on a line of its own.
  if (!strLogFilePath.empty()) EndLastLine(strLogFilePath);
  EnableRunCommands(m_host, false);
  m_thread = std::thread(std::move(body));
}

void RunBase::Finish() {
  if (m_finished) return;
  if (m_thread.joinable()) m_thread.join();
  EnableRunCommands(m_host, true);
  bBusy = false;
  m_finished = true;
}

void RunBase::FollowToEnd(const std::function<void(const RunEvent&)>& onEvent) {
  if (!Started()) return;
  while (!m_finished) {
    m_events.WaitForEvent(1000);
    for (const RunEvent& event : m_events.TakeAll()) {
      if (onEvent) onEvent(event);
      if (event.kind == RunEvent::Kind::kRunEnded) Finish();
    }
  }
}

void RunBase::NoteFileProblem(const std::string& problem) {
  std::lock_guard lock(m_problemMutex);
  // A disk that is full fails every phone's append the same way: once is enough.
  for (const std::string& known : m_fileProblems)
    if (known == problem) return;
  m_fileProblems.push_back(problem);
}

void RunBase::PushRunEnded() {
  {
    std::lock_guard lock(m_problemMutex);
    m_result.fileProblems = m_fileProblems;
  }
  if (!m_result.fileProblems.empty()) {
    std::string text = "Not every file of this run could be written:";
    for (const std::string& problem : m_result.fileProblems) text += "\n" + problem;
    m_host.ShowMessage(text + "\n", MessageStyle::kError);
  }
  m_events.Push({RunEvent::Kind::kRunEnded, -1, {}});
}

std::vector<int> WorkListRows() {
  const int count = workList.empty() ? 0 : workList[0];
  std::vector<int> rows;
  for (int i = 1; i <= count && i < static_cast<int>(workList.size()); ++i)
    rows.push_back(workList[i]);
  return rows;
}

std::string RunStoppedEntry(int reached, int phones) {
  return FormatLocalTime(kReportTimeFormat) + "\nRun stopped by the user after " +
         std::to_string(reached) + " of " + std::to_string(phones) + " phones; " +
         std::to_string(phones - reached) + " phones not updated.\n\n";
}

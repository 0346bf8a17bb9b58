#include "app/run_base.h"

#include "app/run_plan.h"
#include "app/session.h"
#include "config/item_table.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"

RunPlan PlanFor(const Session& session, std::vector<int> rows) {
  RunPlan plan;
  plan.rows = std::move(rows);
  plan.exchange.push = session;
  plan.exchange.logPath = session.strLogFilePath;
  plan.exchange.logName = session.strLogFileName;
  plan.exchange.encoding = session.configFileEncoding;
  plan.exchange.rowLines = session.rowLines;
  plan.firmware = session;
  plan.outputDir = session.strStartDir;
  plan.configFileName = session.strConfigFileName;
  plan.timeouts = session.exchangeTimeouts;
  return plan;
}

RunBase::~RunBase() { JoinThread(); }

void RunBase::JoinThread() {
  if (thread_.joinable()) thread_.join();
}

void RunBase::BeginThread(std::function<void()> body) {
  session_.bBusy = true;
  // An earlier run's summary ends the update log without a line end; this run's first entry
  // starts on a line of its own.
  if (!session_.strLogFilePath.empty()) EndLastLine(session_.strLogFilePath);
  thread_ = std::thread(std::move(body));
}

void RunBase::Finish() {
  if (finished_) return;
  if (thread_.joinable()) thread_.join();
  session_.bBusy = false;
  finished_ = true;
}

void RunBase::FollowToEnd(const std::function<void(const RunEvent&)>& onEvent) {
  if (!Started()) return;
  while (!finished_) {
    events_.WaitForEvent(1000);
    for (const RunEvent& event : events_.TakeAll()) {
      if (onEvent) onEvent(event);
      if (event.kind == RunEvent::Kind::kRunEnded) Finish();
    }
  }
}

void RunBase::NoteFileProblem(const std::string& problem) {
  std::lock_guard lock(problemMutex_);
  // A disk that is full fails every phone's append the same way: once is enough.
  for (const std::string& known : fileProblems_)
    if (known == problem) return;
  fileProblems_.push_back(problem);
}

void RunBase::PushRunEnded() {
  ending_ = true;
  {
    std::lock_guard lock(problemMutex_);
    result_.fileProblems = fileProblems_;
  }
  if (!result_.fileProblems.empty()) {
    std::string text = "Not every file of this run could be written:";
    for (const std::string& problem : result_.fileProblems) text += "\n" + problem;
    host_.ShowMessage(text + "\n", MessageStyle::kError);
  }
  events_.Push({RunEvent::Kind::kRunEnded, -1, {}});
}

void RunBase::ShowEndMessage(const std::string& text, MessageStyle style) {
  // Set before the box shows: by the time its answer lets the user press anything else, a close
  // sees that the run is ending.
  ending_ = true;
  host_.ShowMessage(text, style);
}

PhoneOutcome RunBase::PhoneOf(int row) const {
  PhoneOutcome phone;
  phone.row = row;
  phone.address = session_.phoneTable.Cell(row, col::kIpAddress);
  phone.mac = session_.phoneTable.Cell(row, col::kMac);
  return phone;
}

std::string RunStoppedEntry(int reached, int phones) {
  return FormatLocalTime(kReportTimeFormat) + "\nRun stopped by the user after " +
         std::to_string(reached) + " of " + std::to_string(phones) + " phones; " +
         std::to_string(phones - reached) + " phones not updated.\n\n";
}

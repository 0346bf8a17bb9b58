// CompareRun: a dry run of a setting run. For each phone of the work list it reads the block
// over one read link, patches a copy as the push would, and tells which settings would change
// (decoded, the password only named); it writes nothing to any phone. The phone's "Update
// result" cell gets "Same as file" or "Differs: N settings", and a diff report file goes beside
// the update log. Start on the UI thread; events, Finish and Result as for every run.
#pragma once
#include <string>
#include <vector>

#include "app/run_base.h"
#include "app/setting_run.h"
#include "push/block_diff.h"

class PhoneExchange;

struct PhoneCompare {
  bool compared = false;  // read and patched: diff is what the push would change
  BlockDiff diff;
};

class CompareRun : public RunBase {
 public:
  CompareRun(Session& session, UiHost& host) : RunBase(session, host) {}
  ~CompareRun() override { JoinThread(); }
  const char* DoneText() const override { return "compared"; }

  // UI thread: as SettingRun::Start, over a plan of the same dialog (AskSettingPlan); skipping
  // unchanged phones does not apply to a run that writes nothing.
  bool Start(RunPlan plan);

  std::size_t Phones() const override { return plan_.rows.size(); }

  // Whole after Finish: one per phone of the work list, in its order.
  const std::vector<PhoneCompare>& Compares() const { return compares_; }
  // The rows whose phone would change, in work-list order.
  std::vector<int> DifferingRows() const;
  // The diff report file; empty when it could not be written.
  const std::string& ReportPath() const { return reportPath_; }

 private:
  void CompareProc();
  PhoneOutcome CompareOnePhone(PhoneExchange& exchange, int index, int row,
                               const std::string& partLabel, PhoneCompare& compare);

  RunPlan plan_;
  std::vector<PhoneCompare> compares_;
  std::string reportPath_;
};

// The diff report: the run's phones (outcomes and compares side by side, work-list order), the
// configuration file's name and the parts compared. Lines end "\n".
std::string CompareReportText(const std::vector<PhoneOutcome>& phones,
                              const std::vector<PhoneCompare>& compares,
                              const std::string& configFile, const std::string& partLabel);
// The counts of a compare: "3 phones compared: 1 same as file, 1 differ, 1 not compared."
std::string CompareSummary(const std::vector<PhoneCompare>& compares);

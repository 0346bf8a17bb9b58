// SettingRun: one setting run as an object. Start (UI thread) takes the work list the command
// built, runs the Update Setting Option dialog and starts the run's thread; the thread pushes
// the chosen parts to one phone after another, reports into the update log file, the phone
// table, a results table and the summary box, and streams its progress as RunEvents. The front
// end drains the events on its own thread and, on kRunEnded, calls Finish() there, which gives
// the commands back and clears bBusy; Result() is whole from then on.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/run_base.h"

class UiHost;
class UpdateSettingOptions;

// Shows the Update Setting Option dialog over the options; false when it ended with Cancel.
using SettingDialog = std::function<bool(UpdateSettingOptions&)>;

class SettingRun : public RunBase {
 public:
  explicit SettingRun(UiHost& host) : RunBase(host) {}
  ~SettingRun() override { JoinThread(); }

  // UI thread. The run over the work list's rows (workList: entry 0 the count): clears both
  // buffers and the flags, runs the dialog (false = Cancel: nothing starts), sets the flags
  // from its values, sets bBusy, grays the six commands and starts the run's thread. True when
  // the run was started; false also while another run is busy.
  bool Start(const SettingDialog& runDialog);

 private:
  void UpdateSettingProc();
  PhoneOutcome UpdateOnePhone(int index, int row, const std::string& partLabel);

  std::vector<int> m_rows;  // the work list's rows, in order, as the run started
};

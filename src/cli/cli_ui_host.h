// CliUiHost: the terminal stands in for the main window. Message boxes go to stderr, one per
// box, and are answered at once (OK, or Yes for a question); a box of one phone of a run starts
// with the phone's name; there is no file chooser (every path comes from the command line), and
// what may run is decided from the load's outcome, not from menus. A run's progress may hold the
// last line of stderr (a terminal): every text printed through this host clears that line first and
// draws it again after. Every function may be called from any thread (pass 2 and the runs show
// their boxes from their worker threads).
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui_host.h"

class CliUiHost : public UiHost {
 public:
  // Prints the box's text on stderr and answers by the terminal's rule at once, on the asking
  // thread: OK, or Yes for a question (nobody is there to choose; a run's stop answers nothing
  // as nothing waits). A phone's box starts with the phone: "00:1f:c6:00:01:05 at
  // 192.168.1.105: tcp connection failed".
  PendingAnswer Ask(Question question) override;

  // Writes text (UTF-8) to stdout at once.
  void PrintOut(const std::string& text);
  // Shows text as the last line of stderr, replacing the one shown before; empty clears it.
  void SetStatusLine(const std::string& text);

 private:
  void WriteErr(const std::string& text);  // with mutex_ held
  void ClearStatusLine();                  // with mutex_ held
  void DrawStatusLine();                   // with mutex_ held

  std::string statusLine_;
  std::mutex mutex_;
};

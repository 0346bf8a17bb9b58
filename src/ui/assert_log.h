// A failed wx assertion must never end Telvira: by default wx shows a box whose Stop button
// (or Esc) traps the process, losing a run's log, summary and results table. Installed at
// start-up, this handler writes the assertion to the debug output and stderr and goes on.
#pragma once
#include <wx/string.h>

// The text logged for one assertion.
wxString AssertLogText(const wxString& file, int line, const wxString& function,
                       const wxString& condition, const wxString& message);
// Installs the handler for the whole program. Main thread, before wx starts.
void LogWxAssertions();

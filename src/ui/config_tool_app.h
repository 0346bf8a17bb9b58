// CConfigToolApp: the Telvira application object: start-up (profile, network, link events),
// the main window for the life of the program, then the end in reverse order. UI thread.
#pragma once
#include <wx/app.h>

class CConfigToolApp : public wxApp {
 public:
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;

 private:
  bool started_ = false;
  bool windowShown_ = false;
};

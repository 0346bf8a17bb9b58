// CLoaderApp: the Loadmule application object with its windows: start-up, the main dialog
// (which does all the work), the end. UI thread.
#pragma once
#include <wx/app.h>

class CLoaderApp : public wxApp {
 public:
  // Always false: the work is done when it returns, so no event loop follows.
  bool OnInit() override;
};

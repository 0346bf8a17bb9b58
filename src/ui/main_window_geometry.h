// The main window's size, place and column widths as the profile remembers them, or on the
// first start as wide as its columns within the screen (rules in app/window_geometry.h). UI
// thread.
#pragma once

class wxFrame;
class CPhoneListCtrl;

// Before the window is shown: the remembered column widths and rectangle (kept on the screen),
// else the first start's. margin: the list's distance to each side of the client area.
void PlaceMainWindow(wxFrame& frame, CPhoneListCtrl& list, int margin);
// When the window closes: its rectangle and the column widths, for the next start.
void RememberMainWindow(const wxFrame& frame, const CPhoneListCtrl& list);

// Loadmule with its windows. Declared without wx so that the entry point can choose between
// the windows and the run without them. Main thread.
#pragma once

// Opens the display and runs the program with its windows; false, with nothing done, when the
// display cannot be opened.
bool RunLoadmuleWindows(int argc, char** argv);

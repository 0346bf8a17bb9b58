// The start and end that both programs share: the profile's program name and the network layer.
// Main thread, before anything else touches the network, and after the main window or dialog
// has closed.
#pragma once
#include <string>

class UiHost;

// Sets the profile's program, starts the network layer (on failure tells the user "Winsock 2.0
// failed" in a plain box and returns false; nothing else is started).
bool StartLinkProgram(const std::string& program, UiHost& host);
// Stops the network layer.
void StopLinkProgram();

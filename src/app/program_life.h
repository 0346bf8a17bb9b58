// Telvira's start-up before its main window and its end after it. Main thread.
#pragma once

class UiHost;

// Turns core files off (the program holds the digest passwords), sets the profile's program to
// "Telvira", starts the network layer (on failure tells the user
// "Winsock 2.0 failed" and returns false; nothing else is started) and creates the link events.
bool StartTelvira(UiHost& host);
// After the main window has closed: closes the link events and stops the network layer.
void StopTelvira();

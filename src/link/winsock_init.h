// Network start-up and end for each program: WinSock2Init once at start, before anything else
// touches the network and before the link events exist; WinSock2Free once at the end. Both on
// the program's main thread.
#pragma once

// True when an IPv4 TCP socket can be created. On false the program shows
// "Winsock 2.0 failed" and ends.
bool WinSock2Init();
void WinSock2Free();

#include "link/winsock_init.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/debug_out.h"

bool WinSock2Init() {
  // The stack must offer an IPv4 stream socket over TCP; that is the one kind of socket every
  // connection is created as.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    WinSock2Free();
    return false;
  }
  close(fd);
  DebugOut("WinSock2 Init\n");
  return true;
}

void WinSock2Free() { DebugOut("WinSock2 Free\n"); }

/*
 * Turns a failed multicast join into readable debug text in two steps. The UDP socket's set-up
 * saves errno, JoinErrorCode maps it to a Winsock-style number, and JoinErrorText maps that number
 * to a message. Both are plain switches without state, so they can be called from any thread. An
 * errno with no counterpart passes through as 0 and comes out as an empty text.
 */
#include "link/udp_join_errors.h"

#include <cerrno>

// The views point at string literals, so they stay valid for the whole run and nobody frees them.
// Each text brings its own line end.
std::string_view JoinErrorText(int wsaCode) {
  switch (wsaCode) {
    case 10004:
      return "A blockingWindows Socket 1.1 call was canceled through WSACancelBlockingCall. \n";
    case 10014:
      return "The name or the namelen parameter is not a valid part of the user address space, "
             "the namelen parameter is too small, the buffer length for lpCalleeData, lpSQOS, "
             "and lpGQOS are too small, or the buffer length for lpCallerData is too large. \n";
    case 10036:
      return "A blocking Windows Sockets 1.1 call is in progress, or the service provider is "
             "still processing a callback function. \n";
    case 10037:
      return "A nonblocking WSAJoinLeaf call is in progress on the specified socket. \n";
    case 10038:
      return "The descriptor is not a socket. \n";
    case 10043:
      return "The lpCallerData augment is not supported by the service provider. \n";
    case 10045:
      return "The FLOWSPEC structures specified in lpSQOS and lpGQOS cannot be satisfied. \n";
    case 10047:
      return "Addresses in the specified family cannot be used with this socket. \n";
    case 10048:
      return "The socket's local address is already in use and the socket was not marked to "
             "allow address reuse with SO_REUSEADDR. This error usually occurs at the time of "
             "bind, but could be delayed until this function if the bind was to a partially "
             "wild-card address (involving ADDR_ANY) and if a specific address needs to be "
             "\"committed\" at the time of this function. \n";
    case 10049:
      return "The remote address is not a valid address (such as ADDR_ANY). \n";
    case 10050:
      return "The network subsystem has failed. \n";
    case 10051:
      return "The network cannot be reached from this host at this time. \n";
    case 10055:
      return "No buffer space is available. The socket cannot be joined. \n";
    case 10056:
      return "The socket is already member of the multipoint session. \n";
    case 10060:
      return "Attempt to join timed out without establishing a multipoint session \n";
    case 10061:
      return "The attempt to join was forcefully rejected. \n";
    case 10093:
      return "A successful WSAStartup must occur before using this function. \n";
    // Code 0 from JoinErrorCode lands here too, so the caller can pass the result on unchecked.
    default:
      return {};
  }
}

// Several errnos may share one code: ENODEV gives 10049, and so the same text as EADDRNOTAVAIL.
int JoinErrorCode(int err) {
  switch (err) {
    case EINTR:
      return 10004;
    case EFAULT:
      return 10014;
    case EINPROGRESS:
      return 10036;
    case EALREADY:
      return 10037;
    case EBADF:
    case ENOTSOCK:
      return 10038;
    case EPROTONOSUPPORT:
    case ENOPROTOOPT:
      return 10043;
    // On Linux ENOTSUP has the same value, so adding it as a further case would not compile.
    case EOPNOTSUPP:
      return 10045;
    case EAFNOSUPPORT:
      return 10047;
    case EADDRNOTAVAIL:
    case EINVAL:  // not a multicast group
    case ENODEV:  // no interface holds the local address
      return 10049;
    case ENETDOWN:
      return 10050;
    case ENETUNREACH:
      return 10051;
    case ENOBUFS:
    case ENOMEM:
      return 10055;
    case EISCONN:
    // Not 10048, Winsock's own address-in-use code: that text is about bind, while here the
    // membership is the duplicate.
    case EADDRINUSE:  // this socket is already a member of the group on that interface
      return 10056;
    case ETIMEDOUT:
      return 10060;
    case ECONNREFUSED:
      return 10061;
    default:
      return 0;
  }
}

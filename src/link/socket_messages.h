// What a connection posts to its owner window, and the socket-level codes those messages carry.
// The error codes keep the values that the connection's debug texts depend on.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

// A connection's socket, as the notification messages name it in wParam: the descriptor in the
// low 32 bits and a per-process serial number above it, so that a descriptor number the system
// reuses never matches a stale message of an earlier connection.
using SOCKET = std::uint64_t;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};

inline constexpr UINT WM_SOCKET_CONNECT = 0x601;  // lParam: select reply (FD_CONNECT, error)
inline constexpr UINT WM_SOCKET_DATA = 0x602;     // lParam: WSABUF*, owned by the message
inline constexpr UINT WM_SOCKET_CLOSE = 0x603;    // lParam: peer address, network order

inline constexpr unsigned FD_READ = 0x01;
inline constexpr unsigned FD_WRITE = 0x02;
inline constexpr unsigned FD_CONNECT = 0x10;
inline constexpr unsigned FD_CLOSE = 0x20;

inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAEOTHER = 10004;  // any other system error

// The system's errno as the socket error code it stands for.
int WsaErrorFromErrno(int err);

inline constexpr LPARAM WSAMAKESELECTREPLY(unsigned event, int error) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(error) << 16) | (event & 0xFFFF));
}
inline constexpr int WSAGETSELECTERROR(LPARAM lParam) {
  return static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFF);
}
inline constexpr unsigned WSAGETSELECTEVENT(LPARAM lParam) {
  return static_cast<unsigned>(lParam) & 0xFFFF;
}

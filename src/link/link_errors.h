// Why a link's connect failed, as the link tells its caller.
#pragma once

enum class ConnectError {
  kNone,         // connected
  kRefused,      // the phone answered that nothing listens on the port
  kUnreachable,  // the address did not answer, or cannot be reached
};

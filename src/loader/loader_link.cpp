/*
 * Starts the link to the phone, unless the address is the value that stands for no address.
 */
#include "loader/loader_link.h"

#include "link/event_loop.h"
#include "link/link_config.h"
#include "link/rj45_thread.h"
#include "loader/loader_command_line.h"
#include "platform/debug_out.h"

CRj45Thread* OpenLoaderLink(EventLoop& loop, std::uint32_t hostOrderAddress, LinkEvents& events) {
  if (hostOrderAddress == kNoPhoneAddress) {
    DebugOut("No phone address to connect to\n");
    return nullptr;
  }
  // Comes before Start, so that the setting is in place when the link begins.
  SetLinkVariantLoader(hostOrderAddress);
  return CRj45Thread::Start(loop, {hostOrderAddress, kPhonePort}, events);
}

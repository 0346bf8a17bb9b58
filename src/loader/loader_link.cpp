#include "loader/loader_link.h"

#include "link/link_config.h"
#include "link/rj45_thread.h"
#include "loader/loader_command_line.h"
#include "platform/debug_out.h"

CRj45Thread* OpenLoaderLink(std::uint32_t hostOrderAddress, LinkEvents& events) {
  if (hostOrderAddress == kNoPhoneAddress) {
    DebugOut("No phone address to connect to\n");
    return nullptr;
  }
  SetLinkVariantLoader(hostOrderAddress);
  return CRj45Thread::Start({hostOrderAddress, kPhonePort}, events);
}

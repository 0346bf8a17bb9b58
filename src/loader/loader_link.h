// How Loadmule opens its link to the phone: the one place that hands the phone's address to
// the link. UI thread of the loader.
#pragma once
#include <cstdint>

class CRj45Thread;
class EventLoop;
struct LinkEvents;

// Starts a link on loop to hostOrderAddress on the phones' port 8739 that answers through
// events (see CRj45Thread::Start). The address of a text that was no dotted quad (all ones, also
// the broadcast address) is never connected to: nullptr, as for a link that could not be started;
// no closed event follows.
CRj45Thread* OpenLoaderLink(EventLoop& loop, std::uint32_t hostOrderAddress, LinkEvents& events);

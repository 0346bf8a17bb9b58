// How Loadmule opens its link to the phone: the one place that hands the phone's address to
// the link. UI thread of the loader.
#pragma once
#include <cstdint>

class CRj45Thread;

// Starts a link to hostOrderAddress on the phones' port 8739 (see CRj45Thread::Start). The
// address of a text that was no dotted quad (all ones, also the broadcast address) is never
// connected to: nullptr, as for a link that could not be started; no hLinkClosed follows.
CRj45Thread* OpenLoaderLink(std::uint32_t hostOrderAddress);

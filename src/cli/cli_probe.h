// What `discover` and `pull --discover` share: the --wait and --interface values, and one
// probe with the phones that answer it within the wait. Main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/phone_reply.h"

// "2.5": seconds from 0 to 3600, decimals allowed; false for anything else.
bool ParseSeconds(const char* text, double& seconds);

// The address (network order) of the interface named by its name or one of its addresses;
// nothing, with the reason, when it cannot be probed from.
std::optional<std::uint32_t> InterfaceAddress(const std::string& wanted, std::string& problem);

// Sends the discovery probe once from local (nothing: the default choice) and lists the phones
// that answer within waitSeconds, handing each row to onListed as it comes (may be empty).
// Nothing when discovery could not be started.
std::optional<std::vector<PhoneRow>> ProbeForPhones(
    std::optional<std::uint32_t> local, double waitSeconds,
    const std::function<void(const PhoneRow&)>& onListed);

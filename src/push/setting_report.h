// The texts a setting run reports: the label of the chosen parts, a phone's status text, the
// summary of the run, and the "Peer"/"IPAddress" value of a phone's address.
#pragma once
#include <cstdint>
#include <string>

// The summary of a run over `phones` phones of which `successes` succeeded.
std::string SettingRunSummary(int phones, int successes);
// The label of the chosen parts: "Config", "PhoneBook", "FDB" joined by "&".
std::string PartLabel(bool config, bool phoneBook, bool fdb);
// The text a phone's "Update result" cell gets for an exchange result.
std::string StatusText(int result, const std::string& partLabel);
// "Peer"/"IPAddress" for an address text: the dotted quad with its first number in the most
// significant byte, or 0xFFFFFFFF for a text that is not a dotted quad.
std::uint32_t PeerAddressValue(const std::string& text);
// Whether a link may be opened to the address text of a row, whatever its checks found (a run
// with --force takes rows that failed them): a dotted quad that is neither 0.x.x.x nor a
// multicast or broadcast address. Loopback addresses stay reachable; they never leave the host.
bool IsContactableAddress(const std::string& text);
// The failure reason of a row whose address is not contactable.
inline constexpr const char* kNotContactedReason =
    "its IP address is not one a phone can have: it was not contacted";

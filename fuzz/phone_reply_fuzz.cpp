// A datagram on the discovery port, decoded as a phone's reply and listed as the Phone List
// window lists it: once from the address it carries and once from another sender.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "discovery/phone_reply.h"
#include "discovery/phone_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::uint32_t carried = 0;
  if (size >= sizeof carried) std::memcpy(&carried, data, sizeof carried);
  PhoneRows rows;
  if (const auto row = DecodePhoneReply(bytes, size, carried)) {
    // The texts stay inside their fields.
    if (row->typeVersion.size() > 30 || row->phoneNumber.size() > 20) __builtin_trap();
    rows.AddPhoneRow(*row);
    if (rows.AddPhoneRow(*row)) __builtin_trap();  // one row per address
  }
  if (DecodePhoneReply(bytes, size, ~carried)) __builtin_trap();  // a reply for another phone
  return 0;
}

// The bound of one phone's whole firmware update: how long its loader may run before it is
// ended. Each of the loader's waits has its own time-out, but a phone that acknowledges every
// block just inside its 10 s would keep a loader of a 1 MiB image for almost a day; the bound
// follows the image's size instead. Stateless; any thread.
#pragma once
#include <cstdint>
#include <string>

// The loader's fixed waits (the image's open retries, the connection, the end command's
// acknowledgement, the pause and the probe, the state log's retries) with room to spare.
inline constexpr int kFirmwareBoundBaseMs = 30000;
// Each 128-byte block of the padded image: 20 ms, twenty times a phone on a busy LAN takes.
inline constexpr int kFirmwareBoundPerBlockMs = 20;

// The bound for an image of imageBytes: kFirmwareBoundBaseMs plus kFirmwareBoundPerBlockMs per
// block of the padded image, rounded up to whole seconds (1 MiB: 194 s; 64 MiB: 10,516 s).
int FirmwarePhoneBoundMs(std::uintmax_t imageBytes);

// The bound as a status says it: whole seconds, rounded up, and " s".
std::string FirmwareBoundText(int boundMs);

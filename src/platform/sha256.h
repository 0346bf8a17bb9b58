// SHA-256 (FIPS 180-4) of a byte string, for checking that a stored block is the one that was
// kept. Stateless; any thread.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

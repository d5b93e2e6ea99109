#pragma once
// The tool's one 64-bit byte hash: wyhash final version 4, seed 0, default secret. Its values
// reach the output (shape hashes, minhash values, digest lines), so they must match bit for bit.
#include <cstdint>
#include <string_view>

namespace tarnid {

std::uint64_t wyhash_bytes(std::string_view bytes) noexcept;

}  // namespace tarnid

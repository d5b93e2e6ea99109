#pragma once
// UTF-8 validation and lossy decoding (each invalid sequence becomes one U+FFFD, the way Rust's
// from_utf8_lossy cuts them, so offsets downstream agree byte for byte).
#include <string>
#include <string_view>

namespace tarnid {

bool is_valid_utf8(std::string_view bytes) noexcept;

std::string decode_utf8_lossy(std::string bytes);

}  // namespace tarnid

#pragma once
// Rust's `{:?}` rendering of a str, which serde_json uses for the unexpected string of an
// "invalid type" message.
#include <string>
#include <string_view>

namespace tarnid::json {

void append_rust_debug(std::string& out, std::string_view s);

}  // namespace tarnid::json

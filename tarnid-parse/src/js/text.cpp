/*
 * UTF-8 text helpers measured in JavaScript terms: length in UTF-16 code units, a prefix cut at a
 * UTF-16 unit limit, decoding one code point, and trimming JavaScript white space from either end.
 * Valid UTF-8 is assumed throughout. `ascii_block_prefix` gives the fast path by skipping whole
 * 64-byte runs of ASCII, where one byte is one unit.
 */
#include "js/text.h"

#include <algorithm>
#include <cstring>

namespace tarnid {

namespace {

constexpr std::size_t kBlock = 64;
// The top bit of each of eight bytes. The OR of a block's words has one of them set exactly when
// some byte is 0x80 or above.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Length of the leading run of whole 64-byte blocks that hold only ASCII bytes.
std::size_t ascii_block_prefix(std::string_view text) noexcept {
    const char* p = text.data();
    std::size_t done = 0;
    // A tail shorter than 64 bytes is left for the callers' byte loops.
    while (text.size() - done >= kBlock) {
        std::uint64_t acc = 0;
        for (std::size_t k = 0; k < kBlock; k += 8) {
            std::uint64_t word;
            // memcpy reads eight bytes whatever their alignment.
            std::memcpy(&word, p + done + k, 8);
            acc |= word;
        }
        if (acc & kHighBits) break;
        done += kBlock;
    }
    return done;
}

bool all_ascii(std::string_view text) noexcept {
    std::size_t i = ascii_block_prefix(text);
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    }
    return true;
}

// Byte length of the code point whose lead byte is `lead` (valid UTF-8 assumed).
inline std::size_t seq_len(unsigned char lead) noexcept {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

inline char32_t decode_at(std::string_view text, std::size_t i, std::size_t n) noexcept {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    switch (n) {
        case 1: return b(0);
        case 2: return (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
                   (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

}  // namespace

std::uint64_t utf16_len(std::string_view text) noexcept {
    const std::size_t ascii = ascii_block_prefix(text);
    std::uint64_t units = ascii;
    // In valid UTF-8 every byte that is not a continuation byte starts one code point, and a
    // four-byte lead (0xF0 and up) starts one that needs a surrogate pair.
    for (std::size_t i = ascii; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Example: "aé😀" is 61, C3 A9, F0 9F 98 80. The three lead bytes count 3 and F0 adds 1,
        // giving 4 = 1 + 1 + 2.
        units += (c & 0xC0) != 0x80;
        units += c >= 0xF0;
    }
    return units;
}

// Returns the prefix whose UTF-16 length is exactly `limit`, or the whole text when it is shorter.
// Returns nullopt when `limit` falls inside a surrogate pair.
std::optional<std::string_view> utf16_prefix(std::string_view text, std::uint64_t limit) noexcept {
    const std::size_t head = limit < text.size() ? static_cast<std::size_t>(limit) : text.size();
    // The first `limit` bytes are all ASCII, so they are exactly `limit` units, or the whole text
    // when it is shorter.
    if (all_ascii(text.substr(0, head))) return text.substr(0, head);

    // The walk may start after the whole ASCII blocks: there units equal bytes.
    std::size_t pos = ascii_block_prefix(text.substr(0, head));
    std::uint64_t sum = pos;
    while (pos < text.size()) {
        // The sum can pass `limit` only when a four-byte sequence jumps from limit - 1 to limit +
        // 1. Example: "😀" with limit 1 goes from 0 to 2, and the check after the loop returns
        // nullopt.
        if (sum > limit) return std::nullopt;
        if (sum == limit) return text.substr(0, pos);
        const std::size_t n = seq_len(static_cast<unsigned char>(text[pos]));
        sum += n == 4 ? 2 : 1;
        pos += n;
    }
    if (sum > limit) return std::nullopt;
    return text;
}

CodePoint code_point_at(std::string_view text, std::size_t at) noexcept {
    // The length is clamped to the bytes left, so a truncated final sequence is not read past the
    // end; `at` must be below text.size().
    const std::size_t n = std::min(seq_len(static_cast<unsigned char>(text[at])), text.size() - at);
    return {decode_at(text, at, n), n};
}

bool is_js_whitespace(char32_t cp) noexcept {
    if (cp < 0x80) return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20;
    switch (cp) {
        case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
        case 0x3000: case 0xFEFF:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

std::string_view js_trim_start(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = seq_len(static_cast<unsigned char>(text[i]));
        // A truncated final sequence stops the trim.
        if (i + n > text.size() || !is_js_whitespace(decode_at(text, i, n))) break;
        i += n;
    }
    return text.substr(i);
}

std::string_view js_trim_end(std::string_view text) noexcept {
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const std::size_t n = end - start;
        if (n != seq_len(static_cast<unsigned char>(text[start])) ||
            !is_js_whitespace(decode_at(text, start, n))) {
            break;
        }
        end = start;
    }
    return text.substr(0, end);
}

std::string_view js_trim(std::string_view text) noexcept { return js_trim_end(js_trim_start(text)); }

}  // namespace tarnid

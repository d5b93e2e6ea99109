/*
 * Converts UTF-8 text into the UTF-16 code units the parser reads, recording for each unit the
 * byte offset it came from. Pure ASCII text takes a fast path with no offset table. node_text
 * depends on that table, halving the parser's byte positions into units before mapping them back
 * to UTF-8 offsets.
 */
#include "textutil/text_index.h"

#include <cstring>

namespace tarnid {

namespace {

bool all_ascii(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    std::size_t i = 0;
    // 64-byte blocks: OR the words together and test the high bits once.
    for (; i + 64 <= n; i += 64) {
        std::uint64_t acc = 0;
        for (std::size_t k = 0; k < 64; k += 8) {
            std::uint64_t w;
            // memcpy reads each unaligned 8-byte word without breaking aliasing rules.
            std::memcpy(&w, p + i + k, 8);
            acc |= w;
        }
        if (acc & 0x8080808080808080ULL) return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80) return false;
    return true;
}

}  // namespace

TextIndex build_text_index(std::string_view text) {
    TextIndex index;
    index.text = text;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // For ASCII text, each byte is its own unit, and offsets stays empty, which
    // byte_offset_of_unit treats as identity.
    if (all_ascii(text)) {
        index.utf16.assign(p, p + n);
        return index;
    }
    // Units never outnumber bytes (a four-byte sequence gives two units), so these reservations
    // cover the whole loop.
    index.utf16.reserve(n);
    index.offsets.reserve(n + 1);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        std::uint32_t cp;
        std::size_t len;
        // The text is valid UTF-8 (decoded with replacement before it gets here).
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if (b < 0xE0) {
            cp = ((b & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
            len = 2;
        } else if (b < 0xF0) {
            cp = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            len = 3;
        } else {
            cp = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
                 (p[i + 3] & 0x3Fu);
            len = 4;
        }
        const auto offset = static_cast<std::uint32_t>(i);
        // Example: U+1F600 gives v = 0xF600, a high unit of 0xD800 + 0x3D = 0xD83D and a low unit
        // of 0xDC00 + 0x200 = 0xDE00, both mapped to the sequence's first byte.
        if (cp >= 0x10000) {
            const std::uint32_t v = cp - 0x10000;
            index.utf16.push_back(static_cast<std::uint16_t>(0xD800 + (v >> 10)));
            index.utf16.push_back(static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
            index.offsets.push_back(offset);
            index.offsets.push_back(offset);
        } else {
            index.utf16.push_back(static_cast<std::uint16_t>(cp));
            index.offsets.push_back(offset);
        }
        i += len;
    }
    index.offsets.push_back(static_cast<std::uint32_t>(n));
    return index;
}

std::string_view node_text(const TextIndex& index, TSNode node) {
    const std::uint32_t start = index.byte_offset_of_ts_byte(ts_node_start_byte(node));
    const std::uint32_t end = index.byte_offset_of_ts_byte(ts_node_end_byte(node));
    // An empty or reversed range gives an empty view at start.
    if (end <= start) return index.text.substr(start, 0);
    return index.text.substr(start, end - start);
}

std::string node_text_owned(const TextIndex& index, TSNode node) {
    return std::string(node_text(index, node));
}

}  // namespace tarnid

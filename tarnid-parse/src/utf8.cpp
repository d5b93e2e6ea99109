/*
 * Validates UTF-8 and replaces each invalid run with U+FFFD. sequence_length makes every decision:
 * it returns a valid sequence's length or reports how many bytes form the invalid prefix. Both
 * is_valid_utf8 and decode_utf8_lossy step through the input by its answer.
 */
#include "utf8.h"

namespace tarnid {

namespace {

// Length of the valid sequence at p[i], or 0 with `bad` set to the length of the invalid prefix.
std::size_t sequence_length(const unsigned char* p, std::size_t i, std::size_t n, std::size_t& bad) {
    const unsigned char b0 = p[i];
    if (b0 < 0x80) return 1;
    auto cont = [&](std::size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    // bad grows with each byte that still fits a valid prefix, so the longest such prefix becomes
    // one replacement. Example: E2 82 41 gives 0 with bad 2, so one U+FFFD is emitted and then "A"
    // is read on its own.
    bad = 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (i + 1 >= n) return 0;
        const unsigned char b1 = p[i + 1];
        // E0 excludes overlong forms, and ED excludes the surrogate range; UTF-8 forbids both.
        const bool ok1 = b0 == 0xE0 ? (b1 >= 0xA0 && b1 <= 0xBF)
                         : b0 == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)
                                      : (b1 >= 0x80 && b1 <= 0xBF);
        if (!ok1) return 0;
        bad = 2;
        return cont(2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (i + 1 >= n) return 0;
        const unsigned char b1 = p[i + 1];
        // F0 excludes overlong forms, and F4 caps code points at U+10FFFF.
        const bool ok1 = b0 == 0xF0 ? (b1 >= 0x90 && b1 <= 0xBF)
                         : b0 == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)
                                      : (b1 >= 0x80 && b1 <= 0xBF);
        if (!ok1) return 0;
        bad = 2;
        if (!cont(2)) return 0;
        bad = 3;
        return cont(3) ? 4 : 0;
    }
    // Continuation bytes, C0, C1 and F5 to FF never start a sequence.
    return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t len = sequence_length(p, i, n, bad);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string decode_utf8_lossy(std::string bytes) {
    if (is_valid_utf8(bytes)) return bytes;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::string out;
    out.reserve(n + 16);
    std::size_t i = 0;
    while (i < n) {
        std::size_t bad = 0;
        const std::size_t len = sequence_length(p, i, n, bad);
        if (len) {
            out.append(bytes, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            i += bad;
        }
    }
    return out;
}

}  // namespace tarnid

#include "text.h"

#include <cstdint>

#include <utf8proc.h>

#include "platform/utf8.h"

namespace ostrel {
namespace {

// Decodes one scalar at `i`; gives its length, or 0 for an ill-formed sequence, and in that case
// `bad` is the length of the maximal ill-formed subpart (at least 1).
std::size_t decode(std::string_view text, std::size_t i, std::uint32_t& cp, std::size_t& bad) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    bad = 1;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) {
            bad = k;
            return 0;
        }
        const unsigned char next = byte(i + k);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (next < lo || next > hi) {
            bad = k;
            return 0;
        }
        cp = (cp << 6) | (next & 0x3Fu);
    }
    return length;
}

// The full Unicode simple lower-case mapping (one scalar to one scalar).
std::uint32_t lowerScalar(std::uint32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    return static_cast<std::uint32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
}

bool isHorizontalSpace(std::uint32_t cp) {
    return cp == 0x09 || cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool isValidUTF8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::uint32_t cp;
        std::size_t bad;
        const std::size_t length = decode(text, i, cp, bad);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string repairUTF8(std::string_view text) {
    if (isValidUTF8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp;
        std::size_t bad;
        const std::size_t length = decode(text, i, cp, bad);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string lowercased(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp;
        std::size_t bad;
        const std::size_t length = decode(text, i, cp, bad);
        if (length == 0) {
            out.append(text.substr(i, bad));
            i += bad;
            continue;
        }
        platform::appendUTF8(out, lowerScalar(cp));
        i += length;
    }
    return out;
}

std::string trimmedHorizontalSpace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::uint32_t cp;
        std::size_t bad;
        const std::size_t length = decode(text, begin, cp, bad);
        if (length == 0 || !isHorizontalSpace(cp)) break;
        begin += length;
    }
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        std::uint32_t cp;
        std::size_t bad;
        const std::size_t length = decode(text, i, cp, bad);
        const std::size_t step = length == 0 ? bad : length;
        if (length == 0 || !isHorizontalSpace(cp)) end = i + step;
        i += step;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace ostrel

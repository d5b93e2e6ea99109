#include "json/json_writer.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace tarnid::json {

void append_string(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s, run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: {
            const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(s, run, s.size() - run);
    out += '"';
}

// The bytes each byte takes inside a JSON string: a table, so that sizing a long text is one
// load and one addition per byte.
constexpr std::array<std::uint8_t, 256> kEscapedWidth = [] {
    std::array<std::uint8_t, 256> width{};
    for (std::size_t c = 0; c < width.size(); ++c) width[c] = c < 0x20 ? 6 : 1;
    for (const char c : {'"', '\\', '\b', '\t', '\n', '\f', '\r'}) width[static_cast<unsigned char>(c)] = 2;
    return width;
}();

void append_string(FirstPass& out, std::string_view s) {
    // Six bytes for each byte is the most the escapes can take; only when that might not fit is
    // the string sized.
    if (!out.fits(6 * s.size() + 2)) {
        std::size_t size = 2;
        for (const char c : s) size += kEscapedWidth[static_cast<unsigned char>(c)];
        if (!out.room_for(size)) {
            out.count(size);
            return;
        }
    }
    append_string(out.text(), s);
}

void append_u64(std::string& out, std::uint64_t v) {
    char buf[20];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_u64(FirstPass& out, std::uint64_t v) {
    if (out.room_for(20)) {
        append_u64(out.text(), v);
        return;
    }
    std::size_t digits = 1;
    for (; v >= 10; v /= 10) ++digits;
    out.count(digits);
}

}  // namespace tarnid::json

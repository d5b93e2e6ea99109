#include "target.h"

#include <limits>

namespace ostrel {

Target readTarget(const Json& target) {
    Target out;
    if (const Json* kind = member(target, "kind"); kind != nullptr && kind->is_string()) out.kind = kind->get<std::string>();
    if (const Json* id = member(target, "id"); id != nullptr && id->is_string()) out.id = id->get<std::string>();
    return out;
}

std::string targetKey(const Json& target) {
    const Target parsed = readTarget(target);
    return parsed.kind + ":" + parsed.id;
}

std::optional<std::uint32_t> parseWindowNumber(const std::string& text) {
    std::size_t i = !text.empty() && text[0] == '+' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace ostrel

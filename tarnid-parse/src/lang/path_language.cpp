#include "lang/path_language.h"

#include <array>
#include <utility>

#include "lang/header_sniff.h"
#include "tables.h"

namespace tarnid {

namespace {

constexpr std::string_view kUnknown = "unknown";

std::string_view base_name(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Every table key and prefix is ASCII, so of the Unicode lower-case mappings only those that
// can yield ASCII change a look-up: A-Z, and U+212A KELVIN SIGN to "k". (U+0130 yields "i" plus
// a combining dot, which no key holds.) Every other byte is kept as it is.
std::string lower_file_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == '\xE2' && name.substr(i, 3) == "\xE2\x84\xAA") {
            out += 'k';
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kPrefixRules = {{
    {"dockerfile.", "dockerfile"},
    {"containerfile.", "dockerfile"},
    {"makefile.", "makefile"},
    {"justfile.", "just"},
}};

std::string_view table_language(const std::string& name) {
    const Tables& t = tables();
    if (const auto it = t.bareFilenameToLanguage.find(name); it != t.bareFilenameToLanguage.end()) {
        return it->second;
    }
    for (const auto& [prefix, language] : kPrefixRules) {
        if (name.starts_with(prefix)) return language;
    }
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return kUnknown;
    const std::string_view ext = std::string_view(name).substr(dot);
    if (const auto it = t.extToLanguage.find(ext); it != t.extToLanguage.end()) return it->second;
    return kUnknown;
}

// The whole path's last dot and what follows it, lower-cased, is ".h".
bool is_header_path(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot != std::string_view::npos && dot + 2 == path.size() &&
           (path[dot + 1] == 'h' || path[dot + 1] == 'H');
}

}  // namespace

std::string path_language(std::string_view abs_path, std::string_view text) {
    const std::string_view language = table_language(lower_file_name(base_name(abs_path)));
    if (is_header_path(abs_path)) return std::string(sniff_header(text, language));
    return std::string(language);
}

}  // namespace tarnid

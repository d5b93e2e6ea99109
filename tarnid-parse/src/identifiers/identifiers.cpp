#include "identifiers/identifiers.h"

#include <array>
#include <unordered_set>
#include <vector>

#include "js/patterns.h"
#include "json/json_writer.h"
#include "tables.h"

namespace tarnid {

namespace {

constexpr std::size_t kMinLength = 4;
constexpr std::size_t kMaxLength = 59;
constexpr std::size_t kMaxNames = 5'000;

const StringSet* stop_list(std::string_view language) {
    if (language.empty() || language == "unknown") return nullptr;
    const Tables& t = tables();
    if (language == "typescript" || language == "javascript" || language == "vue" || language == "mdx") {
        return &t.scriptIdentifierKeywords;
    }
    return &t.identifierKeywords;
}

std::array<const JsRegex*, 2> patterns(std::string_view language) {
    if (language == "elisp") return {&UPPER_IDENT_DASH_RE(), &LOWER_IDENT_DASH_RE()};
    if (tables().plainLowerLanguages.contains(language)) return {&UPPER_IDENT_RE(), &SNAKE_IDENT_RE()};
    return {&UPPER_IDENT_RE(), &LOWER_IDENT_RE()};
}

// Views into `text`, in the order the two passes first meet them.
std::vector<std::string_view> collect_names(std::string_view text, std::string_view language) {
    const StringSet* stop = stop_list(language);
    std::vector<std::string_view> names;
    std::unordered_set<std::string_view> seen;
    // Each pattern's whole match is its capture group 1, so no group extraction is needed.
    for (const JsRegex* re : patterns(language)) {
        for (const RegexSpan m : re->find_iter(text)) {
            if (m.size() < kMinLength || m.size() > kMaxLength) continue;
            const std::string_view w = m.in(text);
            // Stop words go into `seen` too, so each repeat costs one hash look-up.
            if (!seen.insert(w).second) continue;
            if (stop != nullptr && stop->contains(w)) continue;
            names.push_back(w);
            if (names.size() == kMaxNames) return names;
        }
    }
    return names;
}

}  // namespace

std::string list_identifiers(std::string_view text, std::string_view job_language) {
    json::Writer out;
    out.begin_array();
    for (const std::string_view w : collect_names(text, job_language)) out.string(w);
    out.end_array();
    return out.take();
}

}  // namespace tarnid

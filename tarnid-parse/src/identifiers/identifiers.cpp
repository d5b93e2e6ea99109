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

// The word patterns of the languages without dashes in names are, with ASCII word boundaries,
// whole maximal runs of ASCII word characters: a run is a match when its first byte and its
// length fit (the plain lower-case family also wants no upper-case letter in it). One scan of
// the runs replaces the pattern engine for them.
enum class WordRule { upper, lower, snake };

constexpr std::array<bool, 256> kWordBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}();

bool is_word_byte(unsigned char c) { return kWordBytes[c]; }

bool run_matches(std::string_view run, WordRule rule) {
    const unsigned char first = static_cast<unsigned char>(run.front());
    if (rule == WordRule::upper) return first >= 'A' && first <= 'Z';
    if (!(first >= 'a' && first <= 'z') || run.size() < 3) return false;
    if (rule == WordRule::snake) {
        for (const char c : run)
            if (c >= 'A' && c <= 'Z') return false;
    }
    return true;
}

template <typename Visit>
void for_each_word_match(std::string_view text, WordRule rule, Visit&& visit) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        if (!is_word_byte(p[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < n && is_word_byte(p[i])) ++i;
        const std::string_view run = text.substr(start, i - start);
        if (run_matches(run, rule) && !visit(run)) return;
    }
}

// Views into `text`, in the order the two passes first meet them.
std::vector<std::string_view> collect_names(std::string_view text, std::string_view language) {
    const StringSet* stop = stop_list(language);
    std::vector<std::string_view> names;
    std::unordered_set<std::string_view> seen;
    // False once the list is full.
    auto take = [&](std::string_view w) {
        if (w.size() < kMinLength || w.size() > kMaxLength) return true;
        // Stop words go into `seen` too, so each repeat costs one hash look-up.
        if (!seen.insert(w).second) return true;
        if (stop != nullptr && stop->contains(w)) return true;
        names.push_back(w);
        return names.size() < kMaxNames;
    };
    if (language == "elisp") {
        // Dashes join names here, and a word boundary may fall inside a run: the patterns decide.
        for (const JsRegex* re : {&UPPER_IDENT_DASH_RE(), &LOWER_IDENT_DASH_RE()}) {
            for (const RegexSpan m : re->find_iter(text))
                if (!take(m.in(text))) return names;
        }
        return names;
    }
    const WordRule lower = tables().plainLowerLanguages.contains(language) ? WordRule::snake : WordRule::lower;
    bool open = true;
    for (const WordRule rule : {WordRule::upper, lower}) {
        if (open) for_each_word_match(text, rule, [&](std::string_view w) { return open = take(w); });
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

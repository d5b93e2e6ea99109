#include "lang/header_sniff.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "js/patterns.h"
#include "js/text.h"

namespace tarnid {

namespace {

constexpr std::uint64_t kSampleUnits = 65'536;

// The longest prefix within the budget; an astral character that would straddle it is left out.
std::string_view sample_of(std::string_view text) {
    if (auto whole = utf16_prefix(text, kSampleUnits)) return *whole;
    // Only a surrogate pair starting at unit 65,535 refuses the cut, so one unit less cuts before it.
    return utf16_prefix(text, kSampleUnits - 1).value_or(std::string_view{});
}

std::string scrub(std::string_view sample) {
    std::string s = BLOCK_COMMENT_RE().replace_all(sample, " ");
    s = LINE_COMMENT_RE().replace_all(s, " ");
    s = DQ_STRING_RE().replace_all(s, "\"\"");
    return SQ_STRING_RE().replace_all(s, "''");
}

bool opens_cplusplus_block(std::string_view t) {
    if (PP_IFDEF_CPLUSPLUS_RE().is_match(t)) return true;
    return PP_IF_RE().is_match(t) && DEFINED_CPLUSPLUS_RE().is_match(t) && !NOT_DEFINED_RE().is_match(t);
}

// The lines a C or Objective-C compiler sees, joined with line feeds.
std::string retained_lines(std::string_view scrubbed) {
    std::string kept;
    kept.reserve(scrubbed.size());
    bool first = true;
    std::size_t pp_depth = 0;
    std::size_t cpp_depth = 0;  // 0, or the depth of the block a "__cplusplus" test opened
    std::size_t pos = 0;
    for (;;) {
        const std::size_t nl = scrubbed.find('\n', pos);
        const std::string_view line =
            scrubbed.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        const std::string_view t = js_trim_start(line);
        bool directive = false;
        // Every directive pattern starts with "#": other lines need no regex at all.
        if (!t.empty() && t.front() == '#') {
            directive = true;
            if (PP_IF_ANY_RE().is_match(t)) {
                ++pp_depth;
                if (cpp_depth == 0 && opens_cplusplus_block(t)) cpp_depth = pp_depth;
            } else if (PP_ELSE_RE().is_match(t)) {
                if (cpp_depth == pp_depth) cpp_depth = 0;
            } else if (PP_ENDIF_RE().is_match(t)) {
                if (cpp_depth == pp_depth) cpp_depth = 0;
                if (pp_depth > 0) --pp_depth;
            } else {
                directive = false;
            }
        }
        if (!directive && cpp_depth == 0) {
            if (!first) kept += '\n';
            kept.append(line);
            first = false;
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return kept;
}

}  // namespace

std::string_view sniff_header(std::string_view text, std::string_view language) {
    const std::string kept = retained_lines(scrub(sample_of(text)));
    if (OBJC_MARKER_RE().is_match(kept)) return "objc";
    for (const JsRegex& marker : CPP_MARKER_RES()) {
        if (marker.is_match(kept)) return "cpp";
    }
    return language;
}

}  // namespace tarnid

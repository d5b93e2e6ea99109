/*
 * Runs patterns written in JavaScript syntax on RE2. The constructor translates each pattern, adds
 * the multi-line flag where asked, and compiles it; every search then goes through haystack and
 * then search or search_groups. haystack gives a multi-line pattern a copy of the text in which
 * each lone carriage return becomes a line feed, of equal length, so offsets still index the
 * caller's text. Empty matches that would fall inside a UTF-8 sequence are stepped over, and
 * JsMatchIter also skips an empty match that touches the previous match. The replace, remove and
 * split helpers are built on find and the match iteration.
 */
#include "js/regex.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "js/regex_translate.h"
#include "panic.h"

namespace tarnid {

namespace {

// Leftmost-first matching (longest_match off) makes the first alternative that matches win, rather
// than the longest.
RE2::Options engine_options() {
    RE2::Options o;
    o.set_encoding(RE2::Options::EncodingUTF8);
    o.set_log_errors(false);
    o.set_longest_match(false);
    // Enough DFA cache that 1 MiB texts never fall back to the much slower NFA.
    o.set_max_mem(int64_t{64} << 20);
    return o;
}

// A non-null base for empty texts, so an empty match still has a position.
const char kEmptyText[1] = {0};

// An index at or past the end counts as a boundary. Otherwise, a byte whose top two bits are 10
// continues a UTF-8 sequence: in "é" (C3 A9), index 1 is not a boundary.
inline bool is_char_boundary(std::string_view s, std::size_t i) {
    return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

inline std::size_t next_char_boundary(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && !is_char_boundary(s, i)) ++i;
    return i;
}

}  // namespace

std::string translate_js_regex(std::string_view js) { return translate(js).text; }

// A failed translation check or compile goes to panic with the JavaScript source in the message.
// groups_ counts the whole-match slot 0 plus every capturing group.
JsRegex::JsRegex(std::string js, bool multiline) : js_(std::move(js)), multiline_(multiline) {
    const Translation t = translate(js_);
    if (multiline_) {
        // The lone-CR rewrite keeps "^" exact; "$" before a CR and atoms that tell CR from LF
        // would silently change meaning, so such patterns are refused.
        if (t.dollar) {
            panic("regex " + js_ + " does not compile: multi-line \"$\" is not supported "
                  "(no CRLF-aware end-of-line anchor)");
        }
        if (t.cr_lf_distinct) {
            panic("regex " + js_ + " does not compile: a multi-line pattern may not tell "
                  "\\r from \\n");
        }
        // RE2's multi-line "^" treats only "\n" as a line end, which is why haystack rewrites lone
        // CRs before each search.
        engine_ = "(?m)" + t.text;
    } else {
        engine_ = t.text;
    }
    re_ = std::make_unique<re2::RE2>(engine_, engine_options());
    if (!re_->ok()) panic("regex " + js_ + " does not compile: " + re_->error());
    groups_ = 1 + static_cast<std::size_t>(re_->NumberOfCapturingGroups());
}

JsRegex::JsRegex(JsRegex&&) noexcept = default;
JsRegex& JsRegex::operator=(JsRegex&&) noexcept = default;
JsRegex::~JsRegex() = default;

JsRegex compile_js_regex(std::string_view js) { return JsRegex(std::string(js), false); }

JsRegex compile_js_regex_multiline(std::string_view js) { return JsRegex(std::string(js), true); }

// The copy is made only when the first lone CR is found; a CR followed by LF is left as is. "a\rb"
// becomes "a\nb", so ^b matches at 2. The view returned may point into buffer, so buffer must
// outlive the search.
std::string_view JsRegex::haystack(std::string_view text, std::string& buffer) const {
    if (!multiline_ || text.empty()) return text;
    const char* cr = static_cast<const char*>(std::memchr(text.data(), '\r', text.size()));
    bool copied = false;
    while (cr != nullptr) {
        const std::size_t k = static_cast<std::size_t>(cr - text.data());
        if (k + 1 == text.size() || text[k + 1] != '\n') {
            if (!copied) {
                buffer.assign(text);
                copied = true;
            }
            buffer[k] = '\n';
        }
        cr = static_cast<const char*>(std::memchr(cr + 1, '\r', text.size() - k - 1));
    }
    return copied ? std::string_view(buffer) : text;
}

// RE2 finds the leftmost match starting at or after start. An empty match inside a UTF-8 sequence
// is discarded, and the search resumes at the next character start.
std::optional<RegexSpan> JsRegex::search(std::string_view hay, std::size_t start) const {
    const char* base = hay.empty() ? kEmptyText : hay.data();
    const re2::StringPiece whole(base, hay.size());
    while (start <= hay.size()) {
        re2::StringPiece m;
        if (!re_->Match(whole, start, hay.size(), re2::RE2::UNANCHORED, &m, 1)) return std::nullopt;
        const auto s = static_cast<std::size_t>(m.data() - base);
        if (m.empty() && !is_char_boundary(hay, s)) {
            start = next_char_boundary(hay, s);
            continue;
        }
        return RegexSpan{s, s + m.size()};
    }
    return std::nullopt;
}

// Up to 16 slots fit on the stack, and larger group counts use the heap. Each group that did not
// take part stays nullopt, because RE2 leaves its piece with a null data pointer.
bool JsRegex::search_groups(std::string_view hay, std::size_t start, RegexCaptures& slots) const {
    const char* base = hay.empty() ? kEmptyText : hay.data();
    const re2::StringPiece whole(base, hay.size());
    re2::StringPiece local[16];
    std::vector<re2::StringPiece> heap;
    re2::StringPiece* subs = local;
    if (groups_ > std::size(local)) {
        heap.resize(groups_);
        subs = heap.data();
    }
    while (start <= hay.size()) {
        if (!re_->Match(whole, start, hay.size(), re2::RE2::UNANCHORED, subs,
                        static_cast<int>(groups_))) {
            return false;
        }
        const auto s = static_cast<std::size_t>(subs[0].data() - base);
        if (subs[0].empty() && !is_char_boundary(hay, s)) {
            start = next_char_boundary(hay, s);
            continue;
        }
        slots.assign(groups_, std::nullopt);
        for (std::size_t g = 0; g < groups_; ++g) {
            if (subs[g].data() == nullptr) continue;
            const auto gs = static_cast<std::size_t>(subs[g].data() - base);
            slots[g] = RegexSpan{gs, gs + subs[g].size()};
        }
        return true;
    }
    return false;
}

bool JsRegex::is_match(std::string_view text) const { return find(text).has_value(); }

// A start equal to the text length is allowed, so a pattern that can match empty still matches at
// the end.
std::optional<RegexSpan> JsRegex::find(std::string_view text, std::size_t start) const {
    if (start > text.size()) return std::nullopt;
    std::string buffer;
    return search(haystack(text, buffer), start);
}

bool JsRegex::captures_into(std::string_view text, std::size_t start, RegexCaptures& slots) const {
    if (start > text.size()) return false;
    std::string buffer;
    return search_groups(haystack(text, buffer), start, slots);
}

std::optional<RegexCaptures> JsRegex::captures(std::string_view text, std::size_t start) const {
    RegexCaptures slots;
    if (!captures_into(text, start, slots)) return std::nullopt;
    return slots;
}

// The index comes from the compiled RE2 pattern and can be used directly as a position in the
// capture slots.
std::optional<std::size_t> JsRegex::group_index(std::string_view name) const {
    const auto& names = re_->NamedCapturingGroups();
    const auto it = names.find(std::string(name));
    if (it == names.end()) return std::nullopt;
    return static_cast<std::size_t>(it->second);
}

// The replacement is inserted literally, with no group references expanded, and the text between
// matches is copied unchanged.
std::string JsRegex::replace_all(std::string_view text, std::string_view replacement) const {
    std::string out;
    std::size_t last = 0;
    for (const RegexSpan m : find_iter(text)) {
        out.append(text.substr(last, m.start - last));
        out.append(replacement);
        last = m.end;
    }
    out.append(text.substr(last));
    return out;
}

std::string JsRegex::replace_first(std::string_view text, std::string_view replacement) const {
    const auto m = find(text);
    if (!m) return std::string(text);
    std::string out;
    out.reserve(text.size() - m->size() + replacement.size());
    out.append(text.substr(0, m->start));
    out.append(replacement);
    out.append(text.substr(m->end));
    return out;
}

// A match at either edge is cut away as a view of text with no copy. Only an inner match is joined
// in storage, and the caller must keep storage alive while it uses the result.
std::string_view JsRegex::remove_first(std::string_view text, std::string& storage) const {
    const auto m = find(text);
    if (!m) return text;
    if (m->start == 0) return text.substr(m->end);
    if (m->end == text.size()) return text.substr(0, m->start);
    storage.assign(text.substr(0, m->start)).append(text.substr(m->end));
    return storage;
}

// n matches always give n+1 pieces, with empty ones kept: a whitespace-run pattern on " a b" gives
// "", "a", "b".
std::vector<std::string_view> JsRegex::split(std::string_view text) const {
    std::vector<std::string_view> pieces;
    std::size_t last = 0;
    for (const RegexSpan m : find_iter(text)) {
        pieces.push_back(text.substr(last, m.start - last));
        last = m.end;
    }
    pieces.push_back(text.substr(last));
    return pieces;
}

// The copied haystack is moved into crlf_copy_, and next rebuilds its view from that member on
// every call, so no view into the moved-from buffer is kept.
JsMatchIter::JsMatchIter(const JsRegex& re, std::string_view text) : re_(&re), text_(text) {
    std::string buffer;
    if (re.haystack(text, buffer).data() != text.data()) {
        crlf_copy_ = std::move(buffer);
        use_copy_ = true;
    }
}

std::optional<RegexSpan> JsMatchIter::next() {
    if (done_) return std::nullopt;
    const std::string_view hay = use_copy_ ? std::string_view(crlf_copy_) : text_;
    while (pos_ <= hay.size()) {
        const auto m = re_->search(hay, pos_);
        if (!m) break;
        // For example, "x*" over "xa" yields [0,1), skips the empty match at 1 that touches it,
        // then yields [2,2). A later empty match at 2 ends the iteration.
        if (m->empty() && last_end_ == m->end) {
            // An empty match right where the previous one ended: move on by one code point.
            if (m->start >= hay.size()) break;
            pos_ = next_char_boundary(hay, m->start);
            continue;
        }
        pos_ = m->end;
        last_end_ = m->end;
        return m;
    }
    done_ = true;
    return std::nullopt;
}

}  // namespace tarnid

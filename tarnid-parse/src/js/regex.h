#pragma once
// JavaScript-syntax regular expressions on top of RE2. `translate_js_regex` rewrites a pattern
// into RE2 syntax that keeps its JavaScript meaning (code-point classes, ASCII \d \w \b,
// JavaScript's \s and "."); `JsRegex` is the compiled form with the search operations the tool
// uses. Offsets are UTF-8 byte offsets into the searched text.
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace tarnid {

// The RE2 form of a JavaScript-syntax pattern. Never fails: a malformed pattern is translated
// all the same and fails when compiled.
std::string translate_js_regex(std::string_view js);

struct RegexSpan {
    std::size_t start = 0;
    std::size_t end = 0;

    bool empty() const noexcept { return start == end; }
    std::size_t size() const noexcept { return end - start; }
    // The matched text, cut from the text that was searched (always the caller's original).
    std::string_view in(std::string_view text) const noexcept { return text.substr(start, end - start); }
    friend bool operator==(const RegexSpan&, const RegexSpan&) = default;
};

// Group 0 is the whole match; a group that took no part in the match is empty (nullopt).
using RegexCaptures = std::vector<std::optional<RegexSpan>>;

class JsRegex;

// All non-overlapping matches, left to right. An empty match that ends where the previous match
// ended is skipped and the search moves on by one code point; no match starts inside a code
// point. Holds a view of the text (which must outlive it).
class JsMatchIter {
public:
    std::optional<RegexSpan> next();

    // Range-for support: `for (RegexSpan m : re.find_iter(text))`.
    class iterator {
    public:
        using value_type = RegexSpan;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        const RegexSpan& operator*() const { return *current_; }
        iterator& operator++() {
            current_ = owner_->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !current_.has_value(); }

    private:
        friend class JsMatchIter;
        explicit iterator(JsMatchIter* owner) : owner_(owner), current_(owner->next()) {}
        JsMatchIter* owner_ = nullptr;
        std::optional<RegexSpan> current_;
    };
    iterator begin() { return iterator(this); }
    std::default_sentinel_t end() const { return {}; }

private:
    friend class JsRegex;
    JsMatchIter(const JsRegex& re, std::string_view text);

    const JsRegex* re_;
    std::string_view text_;
    std::string crlf_copy_;  // multi-line mode only, when the text holds a lone carriage return
    bool use_copy_ = false;
    std::size_t pos_ = 0;
    std::optional<std::size_t> last_end_;
    bool done_ = false;
};

class JsRegex {
public:
    JsRegex(JsRegex&&) noexcept;
    JsRegex& operator=(JsRegex&&) noexcept;
    ~JsRegex();

    bool is_match(std::string_view text) const;
    // The leftmost match that starts at or after `start`. "^" and "\b" still see the text before
    // `start`: in plain mode "^" matches only at offset 0 of `text`.
    std::optional<RegexSpan> find(std::string_view text, std::size_t start = 0) const;
    std::optional<RegexCaptures> captures(std::string_view text, std::size_t start = 0) const;
    // As `captures`, reusing the caller's slots (resized to group_count()); false when no match.
    bool captures_into(std::string_view text, std::size_t start, RegexCaptures& slots) const;

    JsMatchIter find_iter(std::string_view text) const { return JsMatchIter(*this, text); }
    // The replacement is literal text (no group references).
    std::string replace_all(std::string_view text, std::string_view replacement) const;
    std::string replace_first(std::string_view text, std::string_view replacement) const;
    // The text without its first match, as a view when the match touches the start or the end of
    // the text (as one of a pattern anchored there does); otherwise cut out into `storage`.
    std::string_view remove_first(std::string_view text, std::string& storage) const;
    // The pieces between matches, a leading and a trailing (possibly empty) piece included.
    std::vector<std::string_view> split(std::string_view text) const;

    // Capture groups including group 0.
    std::size_t group_count() const noexcept { return groups_; }
    std::optional<std::size_t> group_index(std::string_view name) const;

    const std::string& js_pattern() const noexcept { return js_; }
    // The text handed to RE2 ("(?m)" first in multi-line mode).
    const std::string& engine_pattern() const noexcept { return engine_; }
    bool multiline() const noexcept { return multiline_; }

private:
    friend JsRegex compile_js_regex(std::string_view js);
    friend JsRegex compile_js_regex_multiline(std::string_view js);
    friend class JsMatchIter;
    JsRegex(std::string js, bool multiline);

    // The text RE2 searches: `text` itself, or in multi-line mode with a lone carriage return a
    // copy in `buffer` where each lone carriage return is a line feed (same offsets).
    std::string_view haystack(std::string_view text, std::string& buffer) const;
    std::optional<RegexSpan> search(std::string_view hay, std::size_t start) const;
    bool search_groups(std::string_view hay, std::size_t start, RegexCaptures& slots) const;

    std::string js_;
    std::string engine_;
    bool multiline_ = false;
    std::size_t groups_ = 1;
    std::unique_ptr<re2::RE2> re_;
};

// Plain mode: "^" and "$" match only at the start and the end of the text. A pattern that does
// not compile raises an internal failure "regex {js} does not compile: {engine error}".
JsRegex compile_js_regex(std::string_view js);

// Multi-line mode with CRLF-aware "^": at the start and after every line feed or carriage return,
// never between a carriage return and its line feed. Patterns that use "$" outside a class, or
// that tell a carriage return from a line feed, are refused (the lone-CR rewrite could not keep
// their meaning).
JsRegex compile_js_regex_multiline(std::string_view js);

}  // namespace tarnid

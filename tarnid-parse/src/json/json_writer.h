#pragma once
// The compact JSON writer of every result head and embedded JSON text. The digest hashes these
// bytes, so the form is fixed: no blanks; strings escape only '"', '\\' and U+0000-U+001F
// (\b \t \n \f \r by name, the rest as \u00xx in lower-case hex); U+007F, '/' and non-ASCII are
// written as they are; unsigned integers in plain decimal.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarnid::json {

// The sink of a text's first writing. It holds the text while the text stays within `kLimit`;
// past it, it drops the text and only counts the bytes, so that a long text is written a second
// time into a buffer of its size instead of being copied while it grows.
class FirstPass {
public:
    static constexpr std::size_t kLimit = std::size_t{1} << 20;

    void reserve(std::size_t bytes) { text_.reserve(bytes < kLimit ? bytes : kLimit); }
    void push_back(char c) {
        if (room_for(1)) text_.push_back(c); else ++counted_;
    }
    void append(std::string_view s) {
        if (room_for(s.size())) text_.append(s); else counted_ += s.size();
    }

    // Whether `bytes` more fit in the text.
    bool fits(std::size_t bytes) const noexcept { return !counting_ && text_.size() + bytes <= kLimit; }
    // The same, but once they do not fit the text is dropped and the rest of the writing only
    // counted.
    bool room_for(std::size_t bytes) {
        if (fits(bytes)) return true;
        if (!counting_) {
            counted_ = text_.size();
            text_ = std::string();
            counting_ = true;
        }
        return false;
    }
    void count(std::size_t bytes) noexcept { counted_ += bytes; }

    bool holds_text() const noexcept { return !counting_; }
    std::string& text() noexcept { return text_; }
    std::size_t size() const noexcept { return counting_ ? counted_ : text_.size(); }

private:
    std::string text_;
    std::size_t counted_ = 0;
    bool counting_ = false;
};

// Appends `s` as a JSON string (with its quotation marks).
void append_string(std::string& out, std::string_view s);
void append_string(FirstPass& out, std::string_view s);
// Appends `v` in decimal.
void append_u64(std::string& out, std::uint64_t v);
void append_u64(FirstPass& out, std::uint64_t v);

// Appending writer that places the separators: a comma goes before every member and element
// except the first of its object or array. `Out` is a std::string or a FirstPass.
template <typename Out>
class BasicWriter {
public:
    BasicWriter() { reserve(128); }
    explicit BasicWriter(std::size_t capacity) { reserve(capacity); }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // The key of the next member; its value follows with one of the value calls.
    void key(std::string_view name) {
        separate();
        append_string(out_, name);
        out_.push_back(':');
    }

    void string(std::string_view s) {
        separate();
        append_string(out_, s);
        need_comma_ = true;
    }
    void u64(std::uint64_t v) {
        separate();
        append_u64(out_, v);
        need_comma_ = true;
    }
    void boolean(bool b) {
        separate();
        out_.append(b ? std::string_view("true") : std::string_view("false"));
        need_comma_ = true;
    }
    void null() {
        separate();
        out_.append(std::string_view("null"));
        need_comma_ = true;
    }
    // An optional string: null when absent.
    void string_or_null(std::optional<std::string_view> s) {
        if (s) string(*s); else null();
    }

    const Out& text() const noexcept { return out_; }
    Out take() { return std::move(out_); }

private:
    void reserve(std::size_t capacity) {
        if constexpr (requires(Out& o, std::size_t n) { o.reserve(n); }) out_.reserve(capacity);
    }
    void separate() {
        if (need_comma_) out_.push_back(',');
        need_comma_ = false;
    }
    void open(char c) {
        separate();
        out_.push_back(c);
    }
    void close(char c) {
        out_.push_back(c);
        need_comma_ = true;
    }

    Out out_;
    bool need_comma_ = false;
};

using Writer = BasicWriter<std::string>;

// The text that `write(writer)` produces (`write` takes any BasicWriter), or none when it would be
// longer than `max_size`: such a text is counted, never built. A short text is written once; a
// long one is counted first and written again into a buffer of exactly its size, so a text of
// megabytes is never copied while it grows.
template <typename Write>
std::optional<std::string> write_within(std::size_t max_size, Write&& write) {
    BasicWriter<FirstPass> first;
    write(first);
    FirstPass pass = first.take();
    if (pass.size() > max_size) return std::nullopt;
    if (pass.holds_text()) return std::move(pass.text());
    Writer writer(pass.size());
    write(writer);
    return writer.take();
}

// The same without a limit.
template <typename Write>
std::string write_exactly(Write&& write) {
    return *write_within(std::numeric_limits<std::size_t>::max(), write);
}

}  // namespace tarnid::json

#pragma once
// The compact JSON writer of every result head and embedded JSON text. The digest hashes these
// bytes, so the form is fixed: no blanks; strings escape only '"', '\\' and U+0000-U+001F
// (\b \t \n \f \r by name, the rest as \u00xx in lower-case hex); U+007F, '/' and non-ASCII are
// written as they are; unsigned integers in plain decimal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarnid::json {

// Appends `s` as a JSON string (with its quotation marks).
void append_string(std::string& out, std::string_view s);
// Appends `v` in decimal.
void append_u64(std::string& out, std::uint64_t v);

// Appending writer that places the separators: a comma goes before every member and element
// except the first of its object or array.
class Writer {
public:
    Writer() { out_.reserve(128); }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // The key of the next member; its value follows with one of the value calls.
    void key(std::string_view name) {
        separate();
        append_string(out_, name);
        out_ += ':';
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
        out_ += b ? "true" : "false";
        need_comma_ = true;
    }
    void null() {
        separate();
        out_ += "null";
        need_comma_ = true;
    }
    // An optional string: null when absent.
    void string_or_null(std::optional<std::string_view> s) {
        if (s) string(*s); else null();
    }

    const std::string& text() const noexcept { return out_; }
    std::string take() { return std::move(out_); }

private:
    void separate() {
        if (need_comma_) out_ += ',';
        need_comma_ = false;
    }
    void open(char c) {
        separate();
        out_ += c;
    }
    void close(char c) {
        out_ += c;
        need_comma_ = true;
    }

    std::string out_;
    bool need_comma_ = false;
};

}  // namespace tarnid::json

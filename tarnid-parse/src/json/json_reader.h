#pragma once
// A streaming JSON reader over one byte string. Its error texts and positions are those of
// serde_json (from_str with derived records): job-line diagnostics are compared byte for byte.
//
// Positions: line 1-based; the column counts the bytes since the last line feed, so it names the
// last byte consumed (1-based), and is 0 right after a line feed. Errors raised on a byte that was
// only looked at ("peeked") name that byte instead. Record-level errors without a position of
// their own ("missing field", "duplicate field", "invalid length", "invalid value") take the
// position the reader has when the enclosing value reader returns, as serde_json does.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tarnid::json {

struct Error {
    std::string text;      // the message without its position
    std::size_t line = 0;  // 0 while the error has no position yet
    std::size_t column = 0;

    // "TEXT at line L column C" (just TEXT while unpositioned).
    std::string message() const;
};

enum class Syntax : std::uint8_t {
    EofWhileParsingList,
    EofWhileParsingObject,
    EofWhileParsingString,
    EofWhileParsingValue,
    ExpectedColon,
    ExpectedListCommaOrEnd,
    ExpectedObjectCommaOrEnd,
    ExpectedSomeIdent,
    ExpectedSomeValue,
    InvalidEscape,
    InvalidNumber,
    NumberOutOfRange,
    ControlCharacterWhileParsingString,
    KeyMustBeAString,
    LoneLeadingSurrogateInHexEscape,
    TrailingComma,
    TrailingCharacters,
    UnexpectedEndOfHexEscape,
    RecursionLimitExceeded,
};

std::string_view syntax_text(Syntax code);

// A value or the reader error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// Reader over `text`, which must outlive it. Every reading call returns false on failure and
// leaves the error in the reader; after a failure the reader must not be used for more reading.
class Reader {
public:
    // serde_json's remaining_depth: the 128th nested array or object is refused.
    static constexpr int depth_limit = 128;

    explicit Reader(std::string_view text) noexcept : text_(text) {}

    bool failed() const noexcept { return failed_; }
    const Error& error() const noexcept { return error_; }
    Error take_error() { return std::move(error_); }
    std::size_t offset() const noexcept { return index_; }

    // Skips blanks (tab, line feed, carriage return, space) and returns the next byte without
    // consuming it, or -1 at the end of the text.
    int skip_blanks() noexcept;
    // Consumes the byte that skip_blanks returned.
    void eat() noexcept { ++index_; }

    // Only blanks may follow the value: "trailing characters" otherwise.
    bool end();

    // Value readers; `expecting` texts are those of the matching Rust visitors.
    bool read_u64(std::uint64_t& out);     // expecting "u64"
    bool read_bool(bool& out);             // expecting "a boolean"
    bool read_string(std::string& out);    // expecting "a string"
    // Like read_string; the view is valid until the next reading call.
    bool read_str(std::string_view& out, std::string_view expecting = "a string");
    // Reads and drops any value; like serde_json it applies no nesting limit here.
    bool ignore_value();

    // An array: `element(Reader&)` reads one element value per call.
    template <class F>
    bool read_seq(std::string_view expecting, F&& element);
    // An object: `entry(Reader&, std::string_view key)` reads the value of each member; the key
    // view is valid only until the value is read.
    template <class F>
    bool read_map(std::string_view expecting, F&& entry);
    // A derived struct named `name` with these members, as an object (members in any order,
    // unknown keys read and dropped) or as an array of the members in order.
    // `field(Reader&, std::size_t index)` reads the value of member `index`.
    template <class F>
    bool read_struct(std::string_view name, std::span<const std::string_view> fields, F&& field);

    // Reads the value at hand to report it: "invalid type: ..., expected EXPECTING".
    bool invalid_type(std::string_view expecting);

    // Errors for record readers built on this class. fail() points at the last byte consumed,
    // fail_at_peek() at the byte looked at; fail_custom() is positioned later (see above).
    bool fail(Syntax code);
    bool fail_at_peek(Syntax code);
    bool fail_custom(std::string text);
    bool fail_missing_field(std::string_view name);
    bool fail_duplicate_field(std::string_view name);
    bool fail_invalid_length(std::size_t length, std::string_view expecting);

private:
    struct Number;

    // Opens '[' or '{' (whichever is accepted) after the blanks; 0 on failure.
    int enter(bool accept_seq, bool accept_map, std::string_view expecting);
    // Closes what enter() opened once the contents were read (or failed, when !ok).
    bool leave(int open, bool ok);
    bool next_element(bool& first, bool& has);
    bool next_key(bool& first, bool& has);
    bool read_key(std::string_view& key);
    bool parse_colon();
    bool end_seq();
    bool end_map();
    bool finish(bool ok);  // positions an unpositioned error

    bool parse_ident(std::string_view rest);
    bool parse_str(std::string_view& out);
    bool parse_escape();
    bool decode_hex_escape(std::uint16_t& out);
    bool ignore_str();
    bool ignore_escape();
    bool parse_integer(bool positive, Number& out);
    bool parse_number(bool positive, std::uint64_t significand, Number& out);
    bool parse_long_integer(bool positive, std::uint64_t significand, double& out);
    bool parse_decimal(bool positive, std::uint64_t significand, int exponent_before, double& out);
    bool parse_decimal_overflow(bool positive, std::uint64_t significand, int exponent, double& out);
    bool parse_exponent(bool positive, std::uint64_t significand, int starting_exp, double& out);
    bool f64_from_parts(bool positive, std::uint64_t significand, int exponent, double& out);
    bool ignore_integer();
    bool ignore_decimal();
    bool ignore_exponent();

    int peek() const noexcept { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1; }
    void set_error(std::string text, std::size_t at);
    bool unexpected(std::string description, std::string_view expecting, bool invalid_value = false);

    std::string_view text_;
    std::size_t index_ = 0;
    int remaining_depth_ = depth_limit;
    bool failed_ = false;
    Error error_;
    std::string scratch_;  // unescaped string text
    std::string frames_;   // open brackets of ignore_value
};

// Reads the whole text as one value with `read(Reader&)`, then requires only blanks after it.
template <class F>
bool read_document(Reader& reader, F&& read) {
    return read(reader) && reader.end();
}

template <class F>
bool Reader::read_seq(std::string_view expecting, F&& element) {
    const int open = enter(true, false, expecting);
    if (!open) return finish(false);
    bool ok = true;
    bool first = true;
    for (;;) {
        bool has = false;
        if (!next_element(first, has)) { ok = false; break; }
        if (!has) break;
        if (!element(*this)) { ok = false; break; }
    }
    return leave(open, ok);
}

template <class F>
bool Reader::read_map(std::string_view expecting, F&& entry) {
    const int open = enter(false, true, expecting);
    if (!open) return finish(false);
    bool ok = true;
    bool first = true;
    for (;;) {
        bool has = false;
        std::string_view key;
        if (!next_key(first, has)) { ok = false; break; }
        if (!has) break;
        if (!read_key(key) || !parse_colon() || !entry(*this, key)) { ok = false; break; }
    }
    return leave(open, ok);
}

template <class F>
bool Reader::read_struct(std::string_view name, std::span<const std::string_view> fields, F&& field) {
    std::string expecting = "struct ";
    expecting += name;
    const int open = enter(true, true, expecting);
    if (!open) return finish(false);
    bool ok = true;
    if (open == '[') {
        bool first = true;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            bool has = false;
            if (!next_element(first, has)) { ok = false; break; }
            if (!has) {
                expecting += " with " + std::to_string(fields.size()) + (fields.size() == 1 ? " element" : " elements");
                ok = fail_invalid_length(i, expecting);
                break;
            }
            if (!field(*this, i)) { ok = false; break; }
        }
    } else {
        std::uint64_t seen = 0;  // records have at most 64 members
        bool first = true;
        for (;;) {
            bool has = false;
            std::string_view key;
            if (!next_key(first, has)) { ok = false; break; }
            if (!has) break;
            if (!read_key(key)) { ok = false; break; }
            std::size_t index = fields.size();
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i] == key) { index = i; break; }
            }
            if (index < fields.size() && (seen >> index & 1)) { ok = fail_duplicate_field(fields[index]); break; }
            if (!parse_colon()) { ok = false; break; }
            if (index == fields.size()) {
                if (!ignore_value()) { ok = false; break; }
                continue;
            }
            seen |= std::uint64_t{1} << index;
            if (!field(*this, index)) { ok = false; break; }
        }
        if (ok) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (!(seen >> i & 1)) { ok = fail_missing_field(fields[i]); break; }
            }
        }
    }
    return leave(open, ok);
}

}  // namespace tarnid::json

#include "json/json_reader.h"
#include "json/rust_debug.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>

namespace tarnid::json {

namespace {

// Line is 1-based; column is the count of bytes from the start of the line up to the offset, so it
// is the 1-based column of the byte just before the offset.
struct Position {
    std::size_t line;
    std::size_t column;
};

// Line and column of the byte before offset `i`: the column counts the bytes since the last
// line feed before `i`.
Position position_of(std::string_view text, std::size_t i) {
    const std::string_view before = text.substr(0, i);
    const std::size_t last_lf = before.rfind('\n');
    const std::size_t start = last_lf == std::string_view::npos ? 0 : last_lf + 1;
    const auto lines = std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(start), '\n');
    return {1 + static_cast<std::size_t>(lines), i - start};
}

bool is_digit(int b) { return b >= '0' && b <= '9'; }

// These bytes stop the fast scan of a string body: the closing quote, a backslash, or a control
// byte below 0x20. Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 is borrowed or copied as
// it is.
bool is_string_special(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// Would a * 10 + b exceed `max`?
template <class T>
bool overflows(T a, T b, T max) {
    // For u64, max / 10 is 1844674407370955161 and max % 10 is 5. With a equal to that quotient, b
    // = 5 still fits and b = 6 overflows, while any larger a overflows whatever b is.
    return a >= max / 10 && (a > max / 10 || b > max % 10);
}

// Chooses one to four bytes by the code point's range. parse_escape only passes values outside the
// surrogate range, or a combined pair from 0x10000 up.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}


// The shortest round-trip digits laid out the way the ryu crate prints an f64.
void append_ryu(std::string& out, double v) {
    // NaN is tested before the sign, so it never prints a minus. -0.0 and negative infinity keep
    // the minus that signbit finds.
    if (std::isnan(v)) { out += "NaN"; return; }
    if (std::signbit(v)) out += '-';
    v = std::fabs(v);
    if (std::isinf(v)) { out += "inf"; return; }
    if (v == 0) { out += "0.0"; return; }
    char buf[40];
    // With no precision given, to_chars in scientific form yields the shortest digits that
    // round-trip, as d.ddde±XX. The dot is dropped and the exponent is parsed so that the layout
    // can be chosen below.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char ch : sci.substr(0, e)) {
        if (ch != '.') digits += ch;
    }
    int exp10 = 0;
    std::string_view exp_text = sci.substr(e + 1);
    if (!exp_text.empty() && exp_text[0] == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);
    const int length = static_cast<int>(digits.size());
    const int k = exp10 - (length - 1);  // value = digits * 10^k
    const int kk = length + k;           // 10^(kk-1) <= value < 10^kk
    // Whole numbers below 10^16 print in full with ".0": 150 has digits "15" and k = 1, so kk = 3
    // and the result is "150.0".
    if (0 <= k && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (0 < kk && kk <= 16) {
        out.append(digits, 0, static_cast<std::size_t>(kk));
        out += '.';
        out.append(digits, static_cast<std::size_t>(kk));
    } else if (-5 < kk && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
}

}  // namespace

std::string Error::message() const {
    if (line == 0) return text;
    std::string out = text;
    out += " at line ";
    out += std::to_string(line);
    out += " column ";
    out += std::to_string(column);
    return out;
}

// Gives the fixed text for each syntax code; Error::message adds the position after it.
std::string_view syntax_text(Syntax code) {
    switch (code) {
    case Syntax::EofWhileParsingList: return "EOF while parsing a list";
    case Syntax::EofWhileParsingObject: return "EOF while parsing an object";
    case Syntax::EofWhileParsingString: return "EOF while parsing a string";
    case Syntax::EofWhileParsingValue: return "EOF while parsing a value";
    case Syntax::ExpectedColon: return "expected `:`";
    case Syntax::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case Syntax::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case Syntax::ExpectedSomeIdent: return "expected ident";
    case Syntax::ExpectedSomeValue: return "expected value";
    case Syntax::InvalidEscape: return "invalid escape";
    case Syntax::InvalidNumber: return "invalid number";
    case Syntax::NumberOutOfRange: return "number out of range";
    case Syntax::ControlCharacterWhileParsingString:
        return "control character (\\u0000-\\u001F) found while parsing a string";
    case Syntax::KeyMustBeAString: return "key must be a string";
    case Syntax::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
    case Syntax::TrailingComma: return "trailing comma";
    case Syntax::TrailingCharacters: return "trailing characters";
    case Syntax::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case Syntax::RecursionLimitExceeded: return "recursion limit exceeded";
    }
    return "";
}

// A number as serde_json parses it before a visitor sees it.
struct Reader::Number {
    // kind says which of u, i or f holds the value; the other two keep their zero defaults.
    enum Kind { U64, I64, F64 } kind = U64;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;

    // Names the value the way errors show it, such as "integer `5`" or "floating point `1.5`",
    // with floats laid out by append_ryu.
    std::string describe() const {
        std::string out;
        switch (kind) {
        case U64: out = "integer `" + std::to_string(u) + "`"; break;
        case I64: out = "integer `" + std::to_string(i) + "`"; break;
        case F64:
            out = "floating point `";
            append_ryu(out, f);
            out += '`';
            break;
        }
        return out;
    }
};

// ---- errors ----

void Reader::set_error(std::string text, std::size_t at) {
    // Every syntax error is positioned here, so a positioned error always has a line of at least
    // 1.
    const Position p = position_of(text_, at);
    failed_ = true;
    error_ = Error{std::move(text), p.line, p.column};
}

// Positions the error at the cursor, which normally already stands past the byte that caused it.
bool Reader::fail(Syntax code) {
    set_error(std::string(syntax_text(code)), index_);
    return false;
}

bool Reader::fail_at_peek(Syntax code) {
    // Positions the error as if the peeked byte had been consumed, so the column names that byte.
    // The cap keeps an error at end of input inside the text.
    set_error(std::string(syntax_text(code)), std::min(text_.size(), index_ + 1));
    return false;
}

bool Reader::fail_custom(std::string text) {
    failed_ = true;
    error_ = Error{std::move(text), 0, 0};
    return false;
}

bool Reader::fail_missing_field(std::string_view name) {
    return fail_custom("missing field `" + std::string(name) + "`");
}

bool Reader::fail_duplicate_field(std::string_view name) {
    return fail_custom("duplicate field `" + std::string(name) + "`");
}

bool Reader::fail_invalid_length(std::size_t length, std::string_view expecting) {
    return fail_custom("invalid length " + std::to_string(length) + ", expected " + std::string(expecting));
}

bool Reader::unexpected(std::string description, std::string_view expecting, bool invalid_value) {
    // Builds text such as "invalid type: null, expected a boolean". invalid_value switches the
    // prefix for a value of the right type but not allowed, as read_u64 does for a negative
    // integer.
    std::string text = invalid_value ? "invalid value: " : "invalid type: ";
    text += description;
    text += ", expected ";
    text += expecting;
    return fail_custom(std::move(text));
}

bool Reader::finish(bool ok) {
    // Stamps the cursor position only on an unpositioned custom error; a syntax error keeps the
    // position it was raised at, and success passes through.
    if (!ok && error_.line == 0) {
        const Position p = position_of(text_, index_);
        error_.line = p.line;
        error_.column = p.column;
    }
    return ok;
}

// ---- cursor ----

int Reader::skip_blanks() noexcept {
    // Skips only space, line feed, tab and carriage return, then returns the next byte without
    // consuming it. Callers treat a negative result as end of input.
    while (index_ < text_.size()) {
        const char c = text_[index_];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
        ++index_;
    }
    return peek();
}

bool Reader::end() {
    // Any non-blank byte after the top-level value is an error that points at that byte.
    if (skip_blanks() >= 0) return fail_at_peek(Syntax::TrailingCharacters);
    return true;
}

bool Reader::parse_ident(std::string_view rest) {
    // Matches the rest of a keyword whose first byte was already eaten. End of input gives an EOF
    // error; a wrong byte is consumed and gives "expected ident" positioned just after it.
    for (char expected : rest) {
        if (index_ >= text_.size()) return fail(Syntax::EofWhileParsingValue);
        if (text_[index_++] != expected) return fail(Syntax::ExpectedSomeIdent);
    }
    return true;
}

// ---- value readers ----

bool Reader::invalid_type(std::string_view expecting) {
    // Reads the value of the wrong type so that the error can describe it, then finish positions
    // the error after that value. Parse errors met on the way are returned as they are, already
    // positioned.
    const int b = skip_blanks();
    if (b < 0) return fail_at_peek(Syntax::EofWhileParsingValue);
    switch (b) {
    case 'n':
        eat();
        if (!parse_ident("ull")) return false;
        unexpected("null", expecting);
        break;
    case 't':
        eat();
        if (!parse_ident("rue")) return false;
        unexpected("boolean `true`", expecting);
        break;
    case 'f':
        eat();
        if (!parse_ident("alse")) return false;
        unexpected("boolean `false`", expecting);
        break;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
        // The number is parsed in full so that its kind shows in the error: "-1" gives "integer
        // `-1`" and "1.5" gives "floating point `1.5`".
        const bool positive = b != '-';
        if (!positive) eat();
        Number n;
        if (!parse_integer(positive, n)) return false;
        unexpected(n.describe(), expecting);
        break;
    }
    case '"': {
        eat();
        std::string_view s;
        if (!parse_str(s)) return false;
        std::string description = "string ";
        append_rust_debug(description, s);
        unexpected(std::move(description), expecting);
        break;
    }
    // Containers are not consumed, so finish positions the error just before the bracket.
    case '[': unexpected("sequence", expecting); break;
    case '{': unexpected("map", expecting); break;
    default: return fail_at_peek(Syntax::ExpectedSomeValue);
    }
    return finish(false);
}

bool Reader::read_u64(std::uint64_t& out) {
    const int b = skip_blanks();
    if (b < 0) return fail_at_peek(Syntax::EofWhileParsingValue);
    // A minus is let through here, and the parsed number decides the error below.
    if (b != '-' && !is_digit(b)) return invalid_type("u64");
    const bool positive = b != '-';
    if (!positive) eat();
    Number n;
    if (!parse_integer(positive, n)) return false;
    // Integers from 0 to 2^64 - 1 succeed. A negative integer is an invalid value; a float, or
    // "-0" (which parses as -0.0), is an invalid type, as in "invalid type: floating point `-0.0`,
    // expected u64".
    switch (n.kind) {
    case Number::U64: out = n.u; return true;
    case Number::I64:
        if (n.i >= 0) {
            out = static_cast<std::uint64_t>(n.i);
            return true;
        }
        unexpected(n.describe(), "u64", true);
        break;
    case Number::F64: unexpected(n.describe(), "u64"); break;
    }
    return finish(false);
}

bool Reader::read_bool(bool& out) {
    const int b = skip_blanks();
    if (b < 0) return fail_at_peek(Syntax::EofWhileParsingValue);
    if (b == 't') {
        eat();
        // out is written before the rest of the keyword is checked, so it holds the value even
        // when the call then fails.
        out = true;
        return parse_ident("rue");
    }
    if (b == 'f') {
        eat();
        out = false;
        return parse_ident("alse");
    }
    return invalid_type("a boolean");
}

// On success out views text_ if the string had no escapes, else scratch_. A view of scratch_ is
// valid only until the next string is parsed, because that clears scratch_.
bool Reader::read_str(std::string_view& out, std::string_view expecting) {
    const int b = skip_blanks();
    if (b < 0) return fail_at_peek(Syntax::EofWhileParsingValue);
    if (b != '"') return invalid_type(expecting);
    eat();
    return parse_str(out);
}

bool Reader::read_string(std::string& out) {
    std::string_view s;
    if (!read_str(s)) return false;
    out.assign(s);
    return true;
}

// ---- arrays and objects ----

int Reader::enter(bool accept_seq, bool accept_map, std::string_view expecting) {
    // Consumes the opening bracket and returns it, or returns 0 after recording an error.
    // accept_seq and accept_map choose which brackets this caller allows.
    const int b = skip_blanks();
    if (b < 0) {
        fail_at_peek(Syntax::EofWhileParsingValue);
        return 0;
    }
    if ((b == '[' && accept_seq) || (b == '{' && accept_map)) {
        // The depth count is lowered before the check, so a start value of N allows N - 1
        // containers open at once; leave raises it again.
        if (--remaining_depth_ == 0) {
            fail_at_peek(Syntax::RecursionLimitExceeded);
            return 0;
        }
        eat();
        return b;
    }
    invalid_type(expecting);
    return 0;
}

// open is the byte that enter returned; raising the count here undoes the lowering done by enter.
bool Reader::leave(int open, bool ok) {
    ++remaining_depth_;
    if (!ok) {
        // serde_json closes the value even when its contents failed; only the first error
        // counts, but the closing moves the position an unpositioned error gets.
        Error first = std::move(error_);
        if (open == '[') end_seq(); else end_map();
        error_ = std::move(first);
        failed_ = true;
        return finish(false);
    }
    return finish(open == '[' ? end_seq() : end_map());
}

bool Reader::next_element(bool& first, bool& has) {
    // Called in a loop with first starting true; has reports whether a value follows. The closing
    // bracket is left for end_seq to consume.
    const int b = skip_blanks();
    if (b < 0) return fail_at_peek(Syntax::EofWhileParsingList);
    has = false;
    if (b == ']') return true;
    // The first element needs no comma, and whatever byte stands here is left for the value reader
    // to judge.
    if (first) {
        first = false;
        has = true;
        return true;
    }
    if (b != ',') return fail_at_peek(Syntax::ExpectedListCommaOrEnd);
    eat();
    const int c = skip_blanks();
    // The closing bracket is checked before end of input, so "[1,]" reports a trailing comma at
    // the bracket.
    if (c == ']') return fail_at_peek(Syntax::TrailingComma);
    if (c < 0) return fail_at_peek(Syntax::EofWhileParsingValue);
    has = true;
    return true;
}

bool Reader::next_key(bool& first, bool& has) {
    // Works like next_element, but every member must start with a quotation mark, which is left
    // for read_key to consume.
    const int b = skip_blanks();
    if (b < 0) return fail_at_peek(Syntax::EofWhileParsingObject);
    has = false;
    if (b == '}') return true;
    if (first) {
        first = false;
        if (b != '"') return fail_at_peek(Syntax::KeyMustBeAString);
        has = true;
        return true;
    }
    if (b != ',') return fail_at_peek(Syntax::ExpectedObjectCommaOrEnd);
    eat();
    const int c = skip_blanks();
    if (c == '"') {
        has = true;
        return true;
    }
    if (c == '}') return fail_at_peek(Syntax::TrailingComma);
    if (c < 0) return fail_at_peek(Syntax::EofWhileParsingValue);
    // After a comma, end of input is reported as EOF while parsing a value, not an object.
    return fail_at_peek(Syntax::KeyMustBeAString);
}

// Valid only right after next_key has set has, when the cursor stands on the key's opening quote.
bool Reader::read_key(std::string_view& key) {
    eat();  // the opening quotation mark next_key saw
    return parse_str(key);
}

// Blanks may come before the colon. End of input here is reported as EOF while parsing an object.
bool Reader::parse_colon() {
    const int b = skip_blanks();
    if (b == ':') {
        eat();
        return true;
    }
    return fail_at_peek(b < 0 ? Syntax::EofWhileParsingObject : Syntax::ExpectedColon);
}

// Normally reached with the closing bracket next. A comma means elements remain that the caller
// did not read: ",]" is a trailing comma, and ", 3]" gives trailing characters at the 3.
bool Reader::end_seq() {
    const int b = skip_blanks();
    if (b == ']') {
        eat();
        return true;
    }
    if (b == ',') {
        eat();
        return fail_at_peek(skip_blanks() == ']' ? Syntax::TrailingComma : Syntax::TrailingCharacters);
    }
    return fail_at_peek(b < 0 ? Syntax::EofWhileParsingList : Syntax::TrailingCharacters);
}

bool Reader::end_map() {
    const int b = skip_blanks();
    if (b == '}') {
        eat();
        return true;
    }
    // Unlike end_seq, a comma here is not consumed and is always reported as a trailing comma.
    if (b == ',') return fail_at_peek(Syntax::TrailingComma);
    return fail_at_peek(b < 0 ? Syntax::EofWhileParsingObject : Syntax::TrailingCharacters);
}

// ---- strings ----

bool Reader::parse_str(std::string_view& out) {
    // Scans the body after the opening quote. Runs of plain bytes stay borrowed from text_ until
    // the first escape; after that every run and each decoded escape is appended to scratch_. The
    // closing quote is consumed.
    scratch_.clear();
    bool copied = false;
    std::size_t start = index_;
    for (;;) {
        while (index_ < text_.size() && !is_string_special(static_cast<unsigned char>(text_[index_]))) ++index_;
        if (index_ == text_.size()) return fail(Syntax::EofWhileParsingString);
        const char c = text_[index_];
        if (c == '"') {
            // Once anything has been copied, the last run must be copied too, because the result
            // has to be one contiguous view.
            if (copied) {
                scratch_.append(text_.substr(start, index_ - start));
                out = scratch_;
            } else {
                out = text_.substr(start, index_ - start);
            }
            ++index_;
            return true;
        }
        if (c == '\\') {
            scratch_.append(text_.substr(start, index_ - start));
            copied = true;
            ++index_;
            if (!parse_escape()) return false;
            start = index_;
            continue;
        }
        // The control byte is consumed first, so the error column names it.
        ++index_;
        return fail(Syntax::ControlCharacterWhileParsingString);
    }
}

// The backslash is already consumed, and each simple escape appends its byte to scratch_ directly.
bool Reader::parse_escape() {
    if (index_ == text_.size()) return fail(Syntax::EofWhileParsingString);
    switch (text_[index_++]) {
    case '"': scratch_ += '"'; return true;
    case '\\': scratch_ += '\\'; return true;
    case '/': scratch_ += '/'; return true;
    case 'b': scratch_ += '\b'; return true;
    case 'f': scratch_ += '\f'; return true;
    case 'n': scratch_ += '\n'; return true;
    case 'r': scratch_ += '\r'; return true;
    case 't': scratch_ += '\t'; return true;
    case 'u': break;
    default: return fail(Syntax::InvalidEscape);
    }
    std::uint16_t n1 = 0;
    if (!decode_hex_escape(n1)) return false;
    // A trailing surrogate standing alone is reported with the lone-leading-surrogate code.
    if (n1 >= 0xDC00 && n1 <= 0xDFFF) return fail(Syntax::LoneLeadingSurrogateInHexEscape);
    if (n1 < 0xD800 || n1 > 0xDBFF) {
        append_utf8(scratch_, n1);
        return true;
    }
    // A leading surrogate must be followed by the escape of a trailing one.
    for (char expected : {'\\', 'u'}) {
        // End of input here is reported as an unterminated string; any other wrong byte as an
        // unexpected end of the hex escape, positioned after it.
        if (index_ == text_.size()) return fail(Syntax::EofWhileParsingString);
        if (text_[index_++] != expected) return fail(Syntax::UnexpectedEndOfHexEscape);
    }
    std::uint16_t n2 = 0;
    if (!decode_hex_escape(n2)) return false;
    // The second escape must be a trailing surrogate; otherwise the first one counts as lone.
    if (n2 < 0xDC00 || n2 > 0xDFFF) return fail(Syntax::LoneLeadingSurrogateInHexEscape);
    append_utf8(scratch_, ((static_cast<std::uint32_t>(n1) - 0xD800) << 10 | (static_cast<std::uint32_t>(n2) - 0xDC00)) + 0x10000);
    return true;
}

bool Reader::decode_hex_escape(std::uint16_t& out) {
    // With fewer than four bytes left, the cursor jumps to the end, so the EOF error is positioned
    // at the end of the text.
    if (text_.size() - index_ < 4) {
        index_ = text_.size();
        return fail(Syntax::EofWhileParsingString);
    }
    unsigned n = 0;
    for (int k = 0; k < 4; ++k) {
        const int v = hex_value(static_cast<unsigned char>(text_[index_++]));
        // The bad digit is already consumed, so the error points just after it.
        if (v < 0) return fail(Syntax::InvalidEscape);
        n = n << 4 | static_cast<unsigned>(v);
    }
    out = static_cast<std::uint16_t>(n);
    return true;
}

// Checks a string body the same way parse_str does but keeps nothing, so scratch_ is not touched.
bool Reader::ignore_str() {
    for (;;) {
        while (index_ < text_.size() && !is_string_special(static_cast<unsigned char>(text_[index_]))) ++index_;
        if (index_ == text_.size()) return fail(Syntax::EofWhileParsingString);
        const char c = text_[index_];
        if (c == '"') {
            ++index_;
            return true;
        }
        // Unlike parse_str, serde_json reports a control character here before consuming it.
        if (c != '\\') return fail(Syntax::ControlCharacterWhileParsingString);
        ++index_;
        if (!ignore_escape()) return false;
    }
}

bool Reader::ignore_escape() {
    if (index_ == text_.size()) return fail(Syntax::EofWhileParsingString);
    switch (text_[index_++]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return true;
    case 'u': {
        std::uint16_t ignored = 0;
        return decode_hex_escape(ignored);
    }
    default: return fail(Syntax::InvalidEscape);
    }
}

// ---- numbers (serde_json without its float_roundtrip feature) ----

bool Reader::parse_integer(bool positive, Number& out) {
    // Called with the cursor on the first digit, any minus already consumed, and fills out as U64,
    // I64 or F64.
    if (index_ == text_.size()) return fail(Syntax::EofWhileParsingValue);
    const int c = static_cast<unsigned char>(text_[index_++]);
    if (c == '0') {
        // A leading zero may not be followed by another digit: "01" fails at the 1.
        if (is_digit(peek())) return fail_at_peek(Syntax::InvalidNumber);  // one leading zero only
        return parse_number(positive, 0, out);
    }
    if (!is_digit(c)) return fail(Syntax::InvalidNumber);
    std::uint64_t significand = static_cast<std::uint64_t>(c - '0');
    for (;;) {
        const int p = peek();
        if (!is_digit(p)) return parse_number(positive, significand, out);
        const auto digit = static_cast<std::uint64_t>(p - '0');
        // At overflow the digit is not added. The value becomes an f64 built from the 19 digits
        // read so far, and each further integer digit raises the exponent: 18446744073709551616
        // keeps 1844674407370955161 with exponent 1, about 1.8446744073709552e19.
        if (overflows(significand, digit, u64_max)) {
            out.kind = Number::F64;
            return parse_long_integer(positive, significand, out.f);
        }
        ++index_;
        significand = significand * 10 + digit;
    }
}

bool Reader::parse_number(bool positive, std::uint64_t significand, Number& out) {
    const int p = peek();
    if (p == '.' || p == 'e' || p == 'E') {
        out.kind = Number::F64;
        return p == '.' ? parse_decimal(positive, significand, 0, out.f)
                        : parse_exponent(positive, significand, 0, out.f);
    }
    if (positive) {
        out.kind = Number::U64;
        out.u = significand;
        return true;
    }
    // The negation wraps around: 0 - 9223372036854775808 converts to the i64 minimum and stays an
    // integer. 0 - 0 is 0, and larger magnitudes come out non-negative; both of those become f64.
    const auto neg = static_cast<std::int64_t>(0 - significand);
    if (neg >= 0) {  // beyond i64, or -0
        out.kind = Number::F64;
        out.f = -static_cast<double>(significand);
    } else {
        out.kind = Number::I64;
        out.i = neg;
    }
    return true;
}

// The significand is full, so each remaining integer digit is dropped and counted as one power of
// ten.
bool Reader::parse_long_integer(bool positive, std::uint64_t significand, double& out) {
    int exponent = 0;
    for (;;) {
        const int p = peek();
        if (is_digit(p)) {
            ++index_;
            ++exponent;
        } else if (p == '.') {
            return parse_decimal(positive, significand, exponent, out);
        } else if (p == 'e' || p == 'E') {
            return parse_exponent(positive, significand, exponent, out);
        } else {
            return f64_from_parts(positive, significand, exponent, out);
        }
    }
}

// Called on the '.'. Each fraction digit joins the significand and lowers the exponent by one, so
// "2.25" becomes 225 with exponent -2.
bool Reader::parse_decimal(bool positive, std::uint64_t significand, int exponent_before, double& out) {
    ++index_;  // '.'
    int exponent_after = 0;
    for (int p = peek(); is_digit(p); p = peek()) {
        const auto digit = static_cast<std::uint64_t>(p - '0');
        if (overflows(significand, digit, u64_max))
            return parse_decimal_overflow(positive, significand, exponent_before + exponent_after, out);
        ++index_;
        significand = significand * 10 + digit;
        --exponent_after;
    }
    // At least one digit must follow the dot: "1." at end of text gives an EOF error, and "1.x"
    // gives an invalid number at the x.
    if (exponent_after == 0)
        return fail_at_peek(index_ < text_.size() ? Syntax::InvalidNumber : Syntax::EofWhileParsingValue);
    const int exponent = exponent_before + exponent_after;
    const int p = peek();
    // The exponent adds to the one built so far: "1.5e3" is 15 with -1, then 15 with 2, which is
    // 1500.
    if (p == 'e' || p == 'E') return parse_exponent(positive, significand, exponent, out);
    return f64_from_parts(positive, significand, exponent, out);
}

// Reached when the significand can take no more fraction digits; the exponent stays at the last
// digit that was kept.
bool Reader::parse_decimal_overflow(bool positive, std::uint64_t significand, int exponent, double& out) {
    while (is_digit(peek())) ++index_;  // digits past u64 precision are dropped
    const int p = peek();
    if (p == 'e' || p == 'E') return parse_exponent(positive, significand, exponent, out);
    return f64_from_parts(positive, significand, exponent, out);
}

// Called on 'e' or 'E'. An optional sign, then at least one digit, must follow.
bool Reader::parse_exponent(bool positive, std::uint64_t significand, int starting_exp, double& out) {
    ++index_;  // 'e' or 'E'
    bool positive_exp = true;
    if (peek() == '+') {
        ++index_;
    } else if (peek() == '-') {
        ++index_;
        positive_exp = false;
    }
    if (index_ == text_.size()) return fail(Syntax::EofWhileParsingValue);
    const int c = static_cast<unsigned char>(text_[index_++]);
    if (!is_digit(c)) return fail(Syntax::InvalidNumber);
    int exp = c - '0';
    for (int p = peek(); is_digit(p); p = peek()) {
        ++index_;
        const int digit = p - '0';
        // Checks against the int range before adding. In "1e2147483648" the digits 214748364 then
        // 8 would exceed 2147483647, so the number is out of range; with a zero significand or a
        // negative exponent the result is a signed zero instead.
        if (overflows(exp, digit, std::numeric_limits<int>::max())) {
            // An exponent beyond i32: zero, or out of range.
            if (significand != 0 && positive_exp) return fail(Syntax::NumberOutOfRange);
            while (is_digit(peek())) ++index_;
            out = positive ? 0.0 : -0.0;
            return true;
        }
        exp = exp * 10 + digit;
    }
    const long long wide = positive_exp ? static_cast<long long>(starting_exp) + exp
                                        : static_cast<long long>(starting_exp) - exp;
    // The sum is formed in long long and clamped, so a long fraction plus a huge exponent cannot
    // wrap. f64_from_parts then turns either clamped end into out of range or zero.
    const int final_exp = static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX));
    return f64_from_parts(positive, significand, final_exp, out);
}

namespace {
// Powers 10^0 through 10^308, indexed by the exponent's magnitude.
constexpr double powers_of_ten[309] = {
    1e000, 1e001, 1e002, 1e003, 1e004, 1e005, 1e006, 1e007, 1e008, 1e009, 1e010, 1e011, 1e012,
    1e013, 1e014, 1e015, 1e016, 1e017, 1e018, 1e019, 1e020, 1e021, 1e022, 1e023, 1e024, 1e025,
    1e026, 1e027, 1e028, 1e029, 1e030, 1e031, 1e032, 1e033, 1e034, 1e035, 1e036, 1e037, 1e038,
    1e039, 1e040, 1e041, 1e042, 1e043, 1e044, 1e045, 1e046, 1e047, 1e048, 1e049, 1e050, 1e051,
    1e052, 1e053, 1e054, 1e055, 1e056, 1e057, 1e058, 1e059, 1e060, 1e061, 1e062, 1e063, 1e064,
    1e065, 1e066, 1e067, 1e068, 1e069, 1e070, 1e071, 1e072, 1e073, 1e074, 1e075, 1e076, 1e077,
    1e078, 1e079, 1e080, 1e081, 1e082, 1e083, 1e084, 1e085, 1e086, 1e087, 1e088, 1e089, 1e090,
    1e091, 1e092, 1e093, 1e094, 1e095, 1e096, 1e097, 1e098, 1e099, 1e100, 1e101, 1e102, 1e103,
    1e104, 1e105, 1e106, 1e107, 1e108, 1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116,
    1e117, 1e118, 1e119, 1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129,
    1e130, 1e131, 1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142,
    1e143, 1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155,
    1e156, 1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167, 1e168,
    1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179, 1e180, 1e181,
    1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191, 1e192, 1e193, 1e194,
    1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204, 1e205, 1e206, 1e207,
    1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216, 1e217, 1e218, 1e219, 1e220,
    1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227, 1e228, 1e229, 1e230, 1e231, 1e232, 1e233,
    1e234, 1e235, 1e236, 1e237, 1e238, 1e239, 1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246,
    1e247, 1e248, 1e249, 1e250, 1e251, 1e252, 1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259,
    1e260, 1e261, 1e262, 1e263, 1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271, 1e272,
    1e273, 1e274, 1e275, 1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285,
    1e286, 1e287, 1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298,
    1e299, 1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308
};
}  // namespace

// Converts the significand to double first, which rounds values above 2^53, then multiplies or
// divides by one table power. An exponent beyond the table goes through the loop instead.
bool Reader::f64_from_parts(bool positive, std::uint64_t significand, int exponent, double& out) {
    double f = static_cast<double>(significand);
    for (;;) {
        // INT_MIN cannot be negated as an int, so it takes an index past the table and enters the
        // reducing loop.
        const std::uint64_t index = exponent == INT_MIN ? std::uint64_t{UINT64_MAX}
                                                        : static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent);
        if (index < std::size(powers_of_ten)) {
            if (exponent >= 0) {
                f *= powers_of_ten[index];
                // 2e308 gives 2 * 1e308, which is infinite and is reported out of range.
                if (std::isinf(f)) return fail(Syntax::NumberOutOfRange);
            } else {
                f /= powers_of_ten[index];
            }
            break;
        }
        // A zero significand gives zero for any exponent, so "0e999" succeeds even though "1e309"
        // is out of range.
        if (f == 0.0) break;
        if (exponent >= 0) return fail(Syntax::NumberOutOfRange);
        // Large negative exponents divide in steps: for 1e-400, 1 is divided by 1e308, leaving
        // exponent -92, and the next pass divides by 1e92, which underflows to 0.
        f /= 1e308;
        exponent += 308;
    }
    out = positive ? f : -f;
    return true;
}

// Checks the shape only and builds no value, so skipping raises no range error: "1e999" skips
// though reading it as a number fails. At end of input c is 0, and the error is an invalid number
// rather than EOF.
bool Reader::ignore_integer() {
    const int c = index_ < text_.size() ? static_cast<unsigned char>(text_[index_++]) : 0;
    if (c == '0') {
        if (is_digit(peek())) return fail_at_peek(Syntax::InvalidNumber);
    } else if (is_digit(c)) {
        while (is_digit(peek())) ++index_;
    } else {
        return fail(Syntax::InvalidNumber);
    }
    const int p = peek();
    if (p == '.') return ignore_decimal();
    if (p == 'e' || p == 'E') return ignore_exponent();
    return true;
}

// Unlike parse_decimal, a missing fraction digit is always an invalid number, even at end of
// input.
bool Reader::ignore_decimal() {
    ++index_;  // '.'
    bool digits = false;
    while (is_digit(peek())) {
        ++index_;
        digits = true;
    }
    if (!digits) return fail_at_peek(Syntax::InvalidNumber);
    const int p = peek();
    if (p == 'e' || p == 'E') return ignore_exponent();
    return true;
}

// Only the shape is checked, so an exponent of any length is accepted.
bool Reader::ignore_exponent() {
    ++index_;  // 'e' or 'E'
    if (peek() == '+' || peek() == '-') ++index_;
    const int c = index_ < text_.size() ? static_cast<unsigned char>(text_[index_++]) : 0;
    if (!is_digit(c)) return fail(Syntax::InvalidNumber);
    while (is_digit(peek())) ++index_;
    return true;
}

// ---- skipping ----

// Iterative, with the open brackets on a stack: an ignored value may nest arbitrarily deep.
bool Reader::ignore_value() {
    // frames_ holds, as '[' or '{' bytes, the containers outside the one being read, innermost
    // last. Clearing it keeps an earlier failed skip from leaving anything behind.
    frames_.clear();
    // The container whose next member this pass reads, or 0 at top level before any bracket.
    char enclosing = 0;
    for (;;) {
        const int b = skip_blanks();
        if (b < 0) return fail_at_peek(Syntax::EofWhileParsingValue);
        char frame = 0;
        switch (b) {
        case 'n': eat(); if (!parse_ident("ull")) return false; break;
        case 't': eat(); if (!parse_ident("rue")) return false; break;
        case 'f': eat(); if (!parse_ident("alse")) return false; break;
        case '-': eat(); if (!ignore_integer()) return false; break;
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            if (!ignore_integer()) return false;
            break;
        case '"': eat(); if (!ignore_str()) return false; break;
        case '[':
        case '{':
            // Opening a container pushes the current one, so that it can be resumed when the new
            // one closes.
            if (enclosing) frames_ += enclosing;
            enclosing = 0;
            eat();
            frame = static_cast<char>(b);
            break;
        default: return fail_at_peek(Syntax::ExpectedSomeValue);
        }

        // A freshly opened container may not start with a comma; after a finished value, a comma
        // or the matching close is required.
        bool accept_comma = true;
        if (frame) {
            accept_comma = false;
        } else if (enclosing) {
            frame = enclosing;
            enclosing = 0;
        } else if (!frames_.empty()) {
            frame = frames_.back();
            frames_.pop_back();
        } else {
            // A scalar at top level is the whole value.
            return true;
        }

        for (;;) {
            const int c = skip_blanks();
            if (c == ',' && accept_comma) {
                eat();
                break;
            }
            const bool closes = (c == ']' && frame == '[') || (c == '}' && frame == '{');
            if (!closes) {
                if (c < 0)
                    return fail_at_peek(frame == '[' ? Syntax::EofWhileParsingList : Syntax::EofWhileParsingObject);
                if (accept_comma)
                    return fail_at_peek(frame == '[' ? Syntax::ExpectedListCommaOrEnd : Syntax::ExpectedObjectCommaOrEnd);
                // Reached only right after an opening bracket. The byte is left for the next pass
                // to read as the first member, so "[,1]" fails there with "expected value".
                break;
            }
            eat();
            // Closing works outward: in "[[1]]" the inner ] pops the outer '[' frame, then the
            // loop finds the outer ] with frames_ empty and returns.
            if (frames_.empty()) return true;
            frame = frames_.back();
            frames_.pop_back();
            accept_comma = true;
        }

        // Every object member, the first included, needs a string key and a colon before its
        // value. So "{"a":1,}" fails here with "key must be a string" at the brace, where next_key
        // would report a trailing comma.
        if (frame == '{') {
            int c = skip_blanks();
            if (c != '"') return fail_at_peek(c < 0 ? Syntax::EofWhileParsingObject : Syntax::KeyMustBeAString);
            eat();
            if (!ignore_str()) return false;
            c = skip_blanks();
            if (c != ':') return fail_at_peek(c < 0 ? Syntax::EofWhileParsingObject : Syntax::ExpectedColon);
            eat();
        }
        enclosing = frame;
    }
}


}  // namespace tarnid::json

/*
 * Rewrites a JavaScript-syntax pattern into RE2 syntax in one left-to-right pass in `translate`.
 * `parse_escape` sorts each escape into a code point, a set, a word boundary or raw text. Classes
 * and the shorthand sets are gathered into a `CodePointSet` and written out by `append_class` as
 * explicit code-point ranges, so their meaning does not depend on RE2's own class definitions.
 * Escapes it does not interpret are copied as written, so RE2 accepts or refuses them. Along the
 * way the result records any unescaped "$" and any atom that matches exactly one of carriage
 * return and line feed.
 */
#include "js/regex_translate.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tarnid {

namespace {

// Top of the Unicode range; complements and full-range classes run up to it.
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// A set of code points as sorted, disjoint, non-adjacent ranges.
class CodePointSet {
public:
    // Ranges are appended unsorted and the set is marked dirty, so many adds cost a single sort
    // and merge when `ranges()` is next read.
    void add(char32_t lo, char32_t hi) {
        ranges_.emplace_back(lo, hi);
        normal_ = false;
    }
    void add(char32_t cp) { add(cp, cp); }
    void add(const CodePointSet& other) {
        for (const auto& r : other.ranges_) add(r.first, r.second);
    }

    // Normalizes on first read; this is why `ranges_` and `normal_` are mutable, so that a const
    // set can still be read.
    const std::vector<std::pair<char32_t, char32_t>>& ranges() const {
        normalize();
        return ranges_;
    }

    // Walks the gaps between the normalized ranges. Example: {0x30-0x39} gives 0x0-0x2F and
    // 0x3A-0x10FFFF, and an empty set gives the whole range. When the last range ends at 0x10FFFF,
    // `next` becomes 0x110000, so no tail range is added.
    CodePointSet complement() const {
        CodePointSet out;
        char32_t next = 0;
        for (const auto& [lo, hi] : ranges()) {
            if (lo > next) out.add(next, lo - 1);
            next = hi + 1;
        }
        if (next <= kMaxCodePoint) out.add(next, kMaxCodePoint);
        return out;
    }

    // Relies on the sorted order to stop early once `cp` lies below a range's start.
    bool contains(char32_t cp) const {
        for (const auto& [lo, hi] : ranges()) {
            if (cp < lo) return false;
            if (cp <= hi) return true;
        }
        return false;
    }

private:
    void normalize() const {
        if (normal_) return;
        std::sort(ranges_.begin(), ranges_.end());
        std::vector<std::pair<char32_t, char32_t>> merged;
        for (const auto& r : ranges_) {
            // The +1 also merges touching ranges, so [a-c] plus [d-f] becomes [a-f] and the ranges
            // stay non-adjacent. `hi + 1` at 0x10FFFF cannot wrap in char32_t.
            if (!merged.empty() && r.first <= merged.back().second + 1) {
                merged.back().second = std::max(merged.back().second, r.second);
            } else {
                merged.push_back(r);
            }
        }
        ranges_ = std::move(merged);
        normal_ = true;
    }

    mutable std::vector<std::pair<char32_t, char32_t>> ranges_;
    mutable bool normal_ = true;
};

CodePointSet digit_set() {
    CodePointSet s;
    s.add('0', '9');
    return s;
}

// ASCII only, which is the JavaScript meaning of \w; the set is spelled out rather than left to
// RE2.
CodePointSet word_set() {
    CodePointSet s;
    s.add('0', '9');
    s.add('A', 'Z');
    s.add('_');
    s.add('a', 'z');
    return s;
}

// JavaScript white space (25 code points).
CodePointSet space_set() {
    CodePointSet s;
    s.add(0x09, 0x0D);
    s.add(0x20);
    s.add(0xA0);
    s.add(0x1680);
    s.add(0x2000, 0x200A);
    s.add(0x2028, 0x2029);
    s.add(0x202F);
    s.add(0x205F);
    s.add(0x3000);
    s.add(0xFEFF);
    return s;
}

// JavaScript "." without the s flag excludes the four line terminators. It is built as a
// complement, so `append_class` writes it as a short negated class.
CodePointSet dot_set() {
    CodePointSet s;
    s.add('\n');
    s.add('\r');
    s.add(0x2028, 0x2029);
    return s.complement();
}

bool is_ascii_alnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t utf8_seq_len(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Decodes the code point at `i` (valid UTF-8 expected; a broken sequence yields its lead byte).
char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = utf8_seq_len(b0);
    if (i + n > s.size()) n = 1;
    len = n;
    if (n == 1) return b0;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. Example: "é" is C3 A9, so 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 = 0xE9.
    char32_t cp = b0 & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    return cp;
}

// Emits uppercase hex digits without leading zeros in RE2's \x{...} form. The do-while writes at
// least one digit, so 0 becomes \x{0}. Eight slots cover every 32-bit value.
void append_hex_escape(std::string& out, char32_t cp) {
    static const char kDigits[] = "0123456789ABCDEF";
    char buf[8];
    int n = 0;
    do {
        buf[n++] = kDigits[cp & 0xF];
        cp >>= 4;
    } while (cp != 0);
    out += "\\x{";
    while (n > 0) out += buf[--n];
    out += '}';
}

// Only ASCII letters, digits and "_" stay literal. Everything else, including "-", "]", "^" and
// "\\", is hex-escaped, so the emitted class never depends on where a character sits inside it.
void append_class_member(std::string& out, char32_t cp) {
    if (is_ascii_alnum(cp) || cp == '_') {
        out += static_cast<char>(cp);
    } else {
        append_hex_escape(out, cp);
    }
}

void append_ranges(std::string& out, const CodePointSet& set) {
    for (const auto& [lo, hi] : set.ranges()) {
        append_class_member(out, lo);
        if (hi == lo) continue;
        // A two-element range is written without a hyphen ("ab"); longer ranges use "a-z".
        if (hi > lo + 1) out += '-';
        append_class_member(out, hi);
    }
}

// A flattened class: RE2's own negation is used when the set reaches U+10FFFF, so a complement
// stays short.
void append_class(std::string& out, const CodePointSet& set) {
    const auto& ranges = set.ranges();
    // An empty set, such as the one from [^\s\S], is written as the negation of the full range,
    // which matches no code point.
    if (ranges.empty()) {
        out += "[^\\x{0}-\\x{10FFFF}]";
        return;
    }
    // Sets that reach U+10FFFF, such as "." or \D, are written as the negation of their
    // complement. Example: \D gives "[^0-9]".
    if (ranges.back().second == kMaxCodePoint) {
        const CodePointSet rest = set.complement();
        if (rest.ranges().empty()) {
            out += "[\\x{0}-\\x{10FFFF}]";
            return;
        }
        out += "[^";
        append_ranges(out, rest);
        out += ']';
        return;
    }
    out += '[';
    append_ranges(out, set);
    out += ']';
}

void append_literal(std::string& out, char32_t cp) {
    // The `cp != 0` test is needed because strchr also finds the terminating NUL, so 0 would
    // otherwise be given a backslash. Other control characters, DEL and non-ASCII code points fall
    // through to a hex escape.
    if (cp != 0 && cp < 0x80 && std::strchr("\\.+*?()|[]{}^$", static_cast<int>(cp)) != nullptr) {
        out += '\\';
        out += static_cast<char>(cp);
    } else if (cp >= 0x20 && cp < 0x7F) {
        out += static_cast<char>(cp);
    } else {
        append_hex_escape(out, cp);
    }
}

// True when the set holds exactly one of the two characters. Multi-line mode turns each lone
// carriage return into a line feed, which would change what such a set matches, so translation
// flags it.
bool tells_cr_from_lf(const CodePointSet& set) { return set.contains('\r') != set.contains('\n'); }

// `Raw` means the backslash and the `len` bytes after it are copied verbatim. Callers advance by 1
// + len whatever the kind.
struct Escape {
    enum Kind { CodePoint, Set, WordBoundary, NotWordBoundary, Raw };
    Kind kind = Raw;
    char32_t cp = 0;
    CodePointSet set;
    std::size_t len = 0;  // bytes after the backslash
};

// Reads hexadecimal digits at `i`: exactly `count` of them, or (count 0) one or more up to '}'.
bool read_hex(std::string_view p, std::size_t i, std::size_t count, char32_t& value,
              std::size_t& used) {
    value = 0;
    std::size_t k = 0;
    while (i + k < p.size() && (count == 0 || k < count)) {
        const int d = hex_value(p[i + k]);
        if (d < 0) break;
        value = value * 16 + static_cast<char32_t>(d);
        if (value > kMaxCodePoint) return false;
        ++k;
    }
    used = k;
    return count == 0 ? k > 0 : k == count;
}

// The escape whose backslash stands just before `i` (i < p.size()).
Escape parse_escape(std::string_view p, std::size_t i, bool in_class) {
    Escape e;
    const char c = p[i];
    // With the default length of 1 and kind `Raw`, a bare `return e` copies the backslash plus one
    // character.
    e.len = 1;
    const auto code_point = [&](char32_t cp, std::size_t len) {
        e.kind = Escape::CodePoint;
        e.cp = cp;
        e.len = len;
        return e;
    };
    const auto set = [&](CodePointSet s, bool negated) {
        e.kind = Escape::Set;
        e.set = negated ? s.complement() : std::move(s);
        return e;
    };
    switch (c) {
        case 'd': return set(digit_set(), false);
        case 'D': return set(digit_set(), true);
        case 'w': return set(word_set(), false);
        case 'W': return set(word_set(), true);
        case 's': return set(space_set(), false);
        case 'S': return set(space_set(), true);
        case 'b':
            // Inside a class, \b means backspace, as in JavaScript.
            if (in_class) return code_point(0x08, 1);  // backspace
            e.kind = Escape::WordBoundary;
            return e;
        case 'B':
            if (in_class) return e;  // no meaning in a class: left for RE2 to refuse
            e.kind = Escape::NotWordBoundary;
            return e;
        case 't': return code_point(0x09, 1);
        case 'n': return code_point(0x0A, 1);
        case 'v': return code_point(0x0B, 1);
        case 'f': return code_point(0x0C, 1);
        case 'r': return code_point(0x0D, 1);
        case '0':
            // \0 followed by a digit stays raw for RE2 to judge; on its own it is NUL.
            if (i + 1 < p.size() && p[i + 1] >= '0' && p[i + 1] <= '9') return e;
            return code_point(0, 1);
        case 'c':
            // \c plus an ASCII letter gives a control character. Example: 'J' is 0x4A, and 0x4A %
            // 32 = 10, which is a line feed. Any other form stays raw.
            if (i + 1 < p.size() && is_ascii_alnum(static_cast<unsigned char>(p[i + 1])) &&
                !(p[i + 1] >= '0' && p[i + 1] <= '9')) {
                return code_point(static_cast<char32_t>(p[i + 1]) % 32, 2);
            }
            return e;
        case 'x': {
            char32_t v;
            std::size_t used;
            if (read_hex(p, i + 1, 2, v, used)) return code_point(v, 3);
            return e;
        }
        case 'u': {
            char32_t v;
            std::size_t used;
            if (i + 1 < p.size() && p[i + 1] == '{') {
                // When no digits are read, `close` is pushed past the end, so the '}' test fails.
                // Example: in "u{1F600}" five digits are read, the brace sits at i+7, and the
                // length is 3 + 5 = 8.
                const std::size_t close = i + 2 + (read_hex(p, i + 2, 0, v, used) ? used : p.size());
                if (close < p.size() && p[close] == '}') {
                    return code_point(v, 3 + used);
                }
                return e;
            }
            if (!read_hex(p, i + 1, 4, v, used)) return e;
            // A surrogate pair written as two escapes is one code point.
            if (v >= 0xD800 && v <= 0xDBFF && i + 10 < p.size() && p[i + 5] == '\\' &&
                p[i + 6] == 'u') {
                char32_t low;
                if (read_hex(p, i + 7, 4, low, used) && low >= 0xDC00 && low <= 0xDFFF) {
                    return code_point(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00), 11);
                }
            }
            // A BMP value or an unpaired high half is taken alone, with a length of 5.
            return code_point(v, 5);
        }
        default: break;
    }
    const auto uc = static_cast<unsigned char>(c);
    // Letters and digits not handled above, such as \1, \k or \p, are copied as written.
    if (uc < 0x80 && is_ascii_alnum(uc)) return e;  // unknown letter or digit escape: RE2 decides
    std::size_t len;
    // Any other escaped character stands for itself, multi-byte ones included. Example: "\é" gives
    // U+00E9 with a length of 2.
    const char32_t cp = decode(p, i, len);
    return code_point(cp, len);  // identity escape
}


// One class item: a code point, a set, or raw escape text that RE2 reads itself.
struct ClassAtom {
    enum Kind { CodePoint, Set, Raw, Unterminated };
    Kind kind = Unterminated;
    char32_t cp = 0;
    CodePointSet set;
    std::string_view raw;
};

ClassAtom read_class_atom(std::string_view p, std::size_t& j) {
    ClassAtom a;
    // The default kind is `Unterminated`, so the early returns report that the pattern ended
    // inside the class.
    if (j >= p.size()) return a;
    if (p[j] == '\\') {
        if (j + 1 >= p.size()) return a;
        Escape e = parse_escape(p, j + 1, true);
        const std::size_t start = j;
        // Moves `j` past the backslash and the escape's bytes. A raw atom's text keeps the
        // backslash.
        j += 1 + e.len;
        switch (e.kind) {
            case Escape::CodePoint:
                a.kind = ClassAtom::CodePoint;
                a.cp = e.cp;
                break;
            case Escape::Set:
                a.kind = ClassAtom::Set;
                a.set = std::move(e.set);
                break;
            default:
                a.kind = ClassAtom::Raw;
                a.raw = p.substr(start, j - start);
                break;
        }
        return a;
    }
    // Everything else, "[" included, is the code point itself.
    std::size_t len;
    a.kind = ClassAtom::CodePoint;
    a.cp = decode(p, j, len);
    j += len;
    return a;
}

// Translates the class that opens at `i`; returns the index after it.
std::size_t translate_class(std::string_view p, std::size_t i, Translation& t) {
    std::size_t j = i + 1;
    bool negated = false;
    if (j < p.size() && p[j] == '^') {
        negated = true;
        ++j;
    }
    CodePointSet set;
    std::string raw;
    // Copies everything from "[" to the end and returns p.size(), so `translate` stops.
    const auto unterminated = [&] {
        // No closing bracket: copied as written, so RE2 refuses it.
        t.text.append(p.substr(i));
        return p.size();
    };
    const auto add = [&](const ClassAtom& a) {
        if (a.kind == ClassAtom::CodePoint) set.add(a.cp);
        else if (a.kind == ClassAtom::Set) set.add(a.set);
        else raw.append(a.raw);
    };
    for (;;) {
        if (j >= p.size()) return unterminated();
        if (p[j] == ']') {
            ++j;
            break;
        }
        ClassAtom a = read_class_atom(p, j);
        if (a.kind == ClassAtom::Unterminated) return unterminated();
        // A range needs a code point, then "-", then something other than "]". In "[a-]" the
        // hyphen is read as an ordinary atom on the next pass. Example: [a-z] adds 'a' through
        // 'z'.
        if (a.kind == ClassAtom::CodePoint && j + 1 < p.size() && p[j] == '-' && p[j + 1] != ']') {
            std::size_t k = j + 1;
            ClassAtom b = read_class_atom(p, k);
            if (b.kind == ClassAtom::Unterminated) return unterminated();
            if (b.kind == ClassAtom::CodePoint) {
                if (a.cp <= b.cp) {
                    set.add(a.cp, b.cp);
                } else {
                    // Out of order: written so that RE2 reports a bad range.
                    append_hex_escape(raw, a.cp);
                    raw += '-';
                    append_hex_escape(raw, b.cp);
                }
            } else {
                // A set or an unknown escape at either end makes the hyphen literal.
                add(a);
                set.add('-');
                add(b);
            }
            j = k;
            continue;
        }
        add(a);
    }
    // With no raw text the whole class is known, so negation is exact through `complement`, and
    // the CR/LF test is made only here.
    if (raw.empty()) {
        if (tells_cr_from_lf(set)) t.cr_lf_distinct = true;
        append_class(t.text, negated ? set.complement() : set);
    } else {
        // Raw escapes must stay visible to RE2, so RE2's own "[^" does the negation.
        t.text += negated ? "[^" : "[";
        append_ranges(t.text, set);
        t.text += raw;
        t.text += ']';
    }
    return j;
}

}  // namespace

Translation translate(std::string_view p) {
    Translation t;
    t.text.reserve(p.size() * 2);
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\\') {
            // A lone backslash at the end is kept so that compiling reports it.
            if (i + 1 == p.size()) {
                t.text += '\\';  // a final lone backslash; RE2 refuses it
                break;
            }
            Escape e = parse_escape(p, i + 1, false);
            switch (e.kind) {
                case Escape::CodePoint:
                    // A literal \r or \n escape matches one of the pair and not the other.
                    if (e.cp == '\r' || e.cp == '\n') t.cr_lf_distinct = true;
                    append_literal(t.text, e.cp);
                    break;
                case Escape::Set:
                    if (tells_cr_from_lf(e.set)) t.cr_lf_distinct = true;
                    append_class(t.text, e.set);
                    break;
                case Escape::WordBoundary: t.text += "\\b"; break;          // ASCII in RE2
                case Escape::NotWordBoundary: t.text += "\\B"; break;
                case Escape::Raw: t.text.append(p.substr(i, 1 + e.len)); break;
            }
            i += 1 + e.len;
            continue;
        }
        switch (c) {
            case '[':
                i = translate_class(p, i, t);
                continue;
            // JavaScript reads a lone "]" as a literal; escaping it keeps that meaning in RE2.
            case ']':
                t.text += "\\]";
                ++i;
                continue;
            // The explicit class keeps JavaScript's exclusion of U+2028 and U+2029.
            case '.':
                append_class(t.text, dot_set());
                ++i;
                continue;
            // Recorded for multi-line mode, which refuses patterns that use "$".
            case '$':
                t.dollar = true;
                t.text += '$';
                ++i;
                continue;
            case '(':
                // "(?<name>" becomes "(?P<name>". The lookbehind openers "(?<=" and "(?<!" are
                // excluded and copied as written.
                if (p.substr(i).starts_with("(?<") && !p.substr(i).starts_with("(?<=") &&
                    !p.substr(i).starts_with("(?<!")) {
                    t.text += "(?P<";  // named group in RE2's spelling
                    i += 3;
                    continue;
                }
                break;
            // A raw carriage return or line feed in the pattern matches only itself.
            case '\n':
            case '\r':
                t.cr_lf_distinct = true;
                break;
            default:
                break;
        }
        std::size_t len;
        // Copies the whole UTF-8 sequence at once, so a multi-byte character is never split.
        decode(p, i, len);
        t.text.append(p.substr(i, len));
        i += len;
    }
    return t;
}

}  // namespace tarnid

/*
 * Builds a doc summary one code point at a time into a CappedText of 80 units, folding each
 * white-space run into one pending space. It then yields no summary, a text that may be cut, or a
 * decline.
 */
#include "textutil/doc_text.h"

#include <cstdint>

#include "js/text.h"

namespace tarnid {

namespace {

constexpr std::uint64_t kMinUnits = 5;
constexpr std::uint64_t kCutUnits = 77;

}  // namespace

void DocText::add(std::string_view text) {
    for (std::size_t at = 0; at < text.size() && !full();) {
        const CodePoint c = code_point_at(text, at);
        if (is_js_whitespace(c.value)) {
            // Before any text has been kept this stays false, so a summary never starts with a
            // space.
            space_pending_ = started_;
        } else {
            if (space_pending_) kept_.append(" ");
            space_pending_ = false;
            started_ = true;
            kept_.append(text.substr(at, c.bytes));
        }
        at += c.bytes;
    }
}

void DocText::add_piece(std::string_view piece) {
    if (piece.empty()) return;
    if (pieces_++ > 0) add(" ");
    add(piece);
}

DocLookup DocText::finish() && {
    // A full text is already over 80 units, so only one that has not filled can fall under the
    // 5-unit minimum.
    if (!full() && kept_.units() < kMinUnits) return DocLookup::none();
    std::optional<std::string> text = std::move(kept_).finish(kCutUnits, "...");
    if (!text) return DocLookup::split_surrogate();
    return DocLookup::text(std::move(*text));
}

}  // namespace tarnid

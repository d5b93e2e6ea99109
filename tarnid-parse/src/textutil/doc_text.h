#pragma once
// The text of a doc summary, made as its pieces arrive, and the answer it ends as.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "textutil/capped_text.h"

namespace tarnid {

// No summary, a summary, or a decline (a cut that would split a surrogate pair).
struct DocLookup {
    std::optional<std::string> summary;
    std::string_view decline;  // non-empty only for a declined lookup

    bool declined() const noexcept { return !decline.empty(); }

    static DocLookup none() { return {}; }
    static DocLookup text(std::string s) { return {std::move(s), {}}; }
    static DocLookup split_surrogate() { return {std::nullopt, "a cut would split a surrogate pair"}; }
};

// Each white-space run (JavaScript's set, as the white-space run pattern matches it) becomes one
// space and the ends are trimmed; under 5 UTF-16 units is none, over 80 is cut to 77 and "...".
// Once more than 80 units have arrived nothing that follows can change the answer. A white-space
// run only leaves a space pending, which the answer drops unless more text follows.
class DocText {
public:
    void add(std::string_view text);
    // Pieces joined with single spaces, empty ones dropped.
    void add_piece(std::string_view piece);
    bool has_pieces() const noexcept { return pieces_ > 0; }

    bool full() const noexcept { return kept_.over(); }

    DocLookup finish() &&;

private:
    CappedText kept_{80};
    bool started_ = false;
    bool space_pending_ = false;
    std::size_t pieces_ = 0;
};

}  // namespace tarnid

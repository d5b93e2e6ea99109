#pragma once
// A text built from pieces that ends up cut to a length in UTF-16 code units. Only what the cut
// can keep is held, so a piece as long as a whole minified line costs no copy of it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnid {

class CappedText {
public:
    explicit CappedText(std::uint64_t max_units) : max_units_(max_units) {}

    // Appends the piece, or as much of it as shows that the text is over `max_units`.
    void append(std::string_view piece);
    // More than `max_units` units were appended: what comes later no longer changes the result.
    bool over() const noexcept { return units_ > max_units_; }
    // Units appended so far (exact while not over).
    std::uint64_t units() const noexcept { return units_; }

    // The whole text when it is at most `max_units` long; otherwise its first `keep_units` units
    // (at most `max_units`) followed by `marker`; none when that cut would split a surrogate pair.
    std::optional<std::string> finish(std::uint64_t keep_units, std::string_view marker) &&;

private:
    std::uint64_t max_units_;
    std::uint64_t units_ = 0;
    std::string held_;  // the first max_units + 1 units or more, never much more
};

}  // namespace tarnid

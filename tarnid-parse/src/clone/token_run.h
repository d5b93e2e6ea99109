#pragma once
// The tokens of one slice, kept with the position of every step, so that the tokens of slices
// inside it can be taken as ranges of its tokens instead of being found again (nested entries
// would otherwise tokenize their common text once per level of nesting).
//
// Why a slice's tokens are a run's: a step reads only the text from its own position to the end
// of the searched text. So from a position in the white space before one of the run's matches, a
// slice inside the run (ending no later, with a span limit no greater) steps as the run does for
// as long as what a step reads ends within the slice: the match, the span or the Lua long comment
// it passes ends there, and the span the run chose is one the slice's span map holds (it ends by
// the slice's span limit). Each of these holds exactly when the step's next position lies within
// the slice, so the slice needs steps of its own only before it first stands where the run does
// (when it starts inside one of the run's tokens) and from the first step that passes its end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "clone/slice_tokenizer.h"

namespace tarnid {

class TokenRun {
public:
    // An empty run whose first step begins at `start`.
    explicit TokenRun(std::size_t start) noexcept : position_(start) {}

    // Takes the next step with `tokenizer`; false (and nothing changes) when its slice has no more.
    bool advance(SliceTokenizer& tokenizer);
    // Takes every step left.
    void finish(SliceTokenizer& tokenizer) {
        while (advance(tokenizer)) {
        }
    }

    std::size_t position() const noexcept { return position_; }
    std::span<const std::string_view> tokens() const noexcept { return tokens_; }

    // The step that a tokenization standing at `pos` takes next as this run does: the one with
    // only white space between `pos` and its match. None when `pos` lies inside one of the run's
    // matches or past its last step.
    std::optional<std::size_t> step_from(std::size_t pos) const;
    // One past the last of the steps from `from` on that end by `end`: the run's steps [from, k)
    // are a slice's own when the slice stands at step `from` and ends at `end`.
    std::size_t steps_within(std::size_t from, std::size_t end) const;
    // Where step `step` begins (the run's position after its last step, for the step count).
    std::size_t step_position(std::size_t step) const noexcept {
        return step < positions_.size() ? positions_[step] : position_;
    }
    // The index of the first token of step `step` (the token count, for the step count).
    std::size_t first_token(std::size_t step) const noexcept {
        return step < firsts_.size() ? firsts_[step] : tokens_.size();
    }

private:
    // Step j begins at positions_[j], its match at starts_[j] and its tokens at firsts_[j].
    std::vector<std::uint32_t> positions_;
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> firsts_;
    std::vector<std::string_view> tokens_;
    std::size_t position_;
};

}  // namespace tarnid

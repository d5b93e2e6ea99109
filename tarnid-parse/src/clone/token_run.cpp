#include "clone/token_run.h"

#include <algorithm>

namespace tarnid {

bool TokenRun::advance(SliceTokenizer& tokenizer) {
    const std::optional<TokenStep> step = tokenizer.step(position_);
    if (!step) return false;
    positions_.push_back(static_cast<std::uint32_t>(position_));
    starts_.push_back(static_cast<std::uint32_t>(step->start));
    firsts_.push_back(static_cast<std::uint32_t>(tokens_.size()));
    tokens_.insert(tokens_.end(), step->tokens.begin(), step->tokens.begin() + step->count);
    position_ = step->next;
    return true;
}

std::optional<std::size_t> TokenRun::step_from(std::size_t pos) const {
    const auto after = std::upper_bound(positions_.begin(), positions_.end(), pos);
    if (after == positions_.begin()) return std::nullopt;
    const auto step = static_cast<std::size_t>(after - positions_.begin()) - 1;
    if (pos > starts_[step]) return std::nullopt;
    return step;
}

std::size_t TokenRun::steps_within(std::size_t from, std::size_t end) const {
    // Positions grow, so the steps before the last one that begins by `end` end by then, and
    // that one ends past it (or is the run's end).
    if (position_ <= end) return positions_.size();
    const auto upto = static_cast<std::size_t>(std::upper_bound(positions_.begin(), positions_.end(), end) -
                                               positions_.begin());
    return upto == 0 ? from : std::max(from, upto - 1);
}

}  // namespace tarnid

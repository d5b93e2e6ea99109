#include "clone/stretch_signatures.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "clone/range_minhash.h"
#include "clone/token_run.h"

namespace tarnid {

namespace {

// By default the runs made from slices may hold as many tokens as the stretch's and this many
// more: enough for the slices that pair quotes the other way round, which make one run (the
// outermost of them) that the others share.
constexpr std::size_t kSpareRunTokens = 1 << 16;
// How many of the newest runs a slice tries to stand with, besides the stretch's.
constexpr std::size_t kRunsTried = 16;
// Steps a slice takes on its own while it looks for a run to stand with. A slice still apart
// after them is usually apart for good (quotes it pairs otherwise than the run does), so it
// becomes a run, which the slices nested in it with the same pairing can share.
constexpr std::size_t kStepsApart = 64;

// A run that slices take their tokens from, with the ranges of its shingles they took.
struct SharedRun {
    SharedRun(TokenRun tokens, std::size_t end, std::size_t span_limit)
        : run(std::move(tokens)), end(end), span_limit(span_limit) {}

    TokenRun run;
    std::size_t end;         // of the slice it was tokenized over
    std::size_t span_limit;  // of that slice
    std::vector<ShingleRange> ranges;
    std::vector<MinhashValues*> into;

    // A slice inside the run's own: it ends no later and takes no span the run could not.
    bool holds(const EntrySlice& slice) const noexcept { return slice.end <= end && slice.span_limit <= span_limit; }
    void take(std::size_t first_shingle, std::size_t last_shingle, MinhashValues& slots) {
        ranges.push_back({first_shingle, last_shingle});
        into.push_back(&slots);
    }
    void solve(const MinhashSeeds& seeds) { range_minhashes(seeds, run.tokens(), ranges, into); }
};

class Stretch {
public:
    Stretch(const SignatureInput& in, std::size_t start, std::size_t end, std::size_t span_limit) : in_(in) {
        SliceTokenizer tokenizer = in.tokenizer(end, span_limit);
        TokenRun run(start);
        run.finish(tokenizer);
        budget_ = in.run_budget.value_or(run.tokens().size() + kSpareRunTokens);
        runs_.push_back(std::make_unique<SharedRun>(std::move(run), end, span_limit));
    }

    // The signature of one slice (members come in order of their starts) into `slots`, unless
    // it has too few tokens; the shared part is filled in by `finish`.
    bool add(const EntrySlice& slice, MinhashValues& slots);

    // Solves the runs' ranges, then folds in what the slices had of their own.
    void finish() {
        for (const auto& run : runs_) run->solve(in_.seeds);
        for (const auto& [slots, own] : own_parts_) minhash_merge(*slots, own);
    }

private:
    // The run (and its step) that a slice standing at `pos` steps with, if any.
    std::optional<std::pair<SharedRun*, std::size_t>> standing(const EntrySlice& slice, std::size_t pos) const {
        std::size_t tried = 0;
        for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
            const bool stretch_run = std::next(it) == runs_.rend();
            if (!stretch_run && ++tried > kRunsTried) continue;
            if (!(*it)->holds(slice)) continue;
            if (const auto step = (*it)->run.step_from(pos)) return std::pair(it->get(), *step);
        }
        return std::nullopt;
    }

    // Runs made from slices that end by `start` serve no later slice.
    void close_runs_before(std::size_t start) {
        for (auto it = runs_.begin() + 1; it != runs_.end();) {
            if ((*it)->end > start) {
                ++it;
                continue;
            }
            (*it)->solve(in_.seeds);
            held_ -= (*it)->run.tokens().size();
            it = runs_.erase(it);
        }
    }

    // Folds tokens a, then b, then c (a stream's shingles that are not a run's) into `slots`.
    void fold_own(std::span<const std::string_view> a, std::span<const std::string_view> b,
                  std::span<const std::string_view> c, MinhashValues& slots) {
        joined_.assign(a.begin(), a.end());
        joined_.insert(joined_.end(), b.begin(), b.end());
        joined_.insert(joined_.end(), c.begin(), c.end());
        minhash_fold(in_.seeds, joined_, slots);
    }

    const SignatureInput& in_;
    std::vector<std::unique_ptr<SharedRun>> runs_;  // the stretch's first, then slices' own
    std::size_t held_ = 0;                          // tokens the runs made from slices hold
    std::size_t budget_ = 0;
    std::vector<std::pair<MinhashValues*, MinhashValues>> own_parts_;
    std::vector<std::string_view> joined_;
    std::vector<std::string_view> tail_;
};

bool Stretch::add(const EntrySlice& slice, MinhashValues& slots) {
    close_runs_before(slice.start);
    SliceTokenizer own = in_.tokenizer(slice.end, slice.span_limit);
    TokenRun mine(slice.start);
    std::optional<std::pair<SharedRun*, std::size_t>> with;
    for (std::size_t steps = 0; !(with = standing(slice, mine.position())); ++steps) {
        if (steps == kStepsApart) mine.finish(own);
        if (!mine.advance(own)) break;
    }

    if (!with) {
        // Apart from every run: its tokens are all its own.
        const std::size_t count = mine.tokens().size();
        if (count < kMinSignatureTokens) return false;
        if (held_ + count <= budget_) {
            held_ += count;
            auto& run = runs_.emplace_back(std::make_unique<SharedRun>(std::move(mine), slice.end, slice.span_limit));
            run->take(0, count - 2, slots);
        } else {
            slots = minhash_signature(in_.seeds, mine.tokens());
        }
        return true;
    }

    // Its own head, the run's steps from `step` while they end within the slice, its own tail.
    const auto [shared, step] = *with;
    const TokenRun& run = shared->run;
    const std::size_t k = run.steps_within(step, slice.end);
    const std::size_t first = run.first_token(step);
    const std::size_t last = run.first_token(k);
    std::size_t pos = k > step ? run.step_position(k) : mine.position();
    tail_.clear();
    while (const std::optional<TokenStep> next = own.step(pos)) {
        tail_.insert(tail_.end(), next->tokens.begin(), next->tokens.begin() + next->count);
        pos = next->next;
    }
    const std::span<const std::string_view> head = mine.tokens();
    const std::span<const std::string_view> tokens = run.tokens();
    if (head.size() + (last - first) + tail_.size() < kMinSignatureTokens) return false;

    // Shingles within the run's tokens are a range of its shingles; those reaching into the
    // head or the tail (usually none) are folded on their own.
    const bool in_run = last - first >= 2;
    if (in_run) shared->take(first, last - 2, slots);
    if (in_run && head.empty() && tail_.empty()) return true;
    if (!in_run) slots.fill(0xFFFFFFFFu);  // no range fills these
    MinhashValues& own_slots = own_parts_.emplace_back(&slots, MinhashValues{}).second;
    own_slots.fill(0xFFFFFFFFu);
    if (!in_run) {
        fold_own(head, tokens.subspan(first, last - first), tail_, own_slots);
    } else {
        if (!head.empty()) fold_own(head, tokens.subspan(first, 2), {}, own_slots);
        if (!tail_.empty()) fold_own({}, tokens.subspan(last - 2, 2), tail_, own_slots);
    }
    return true;
}

}  // namespace

void stretch_signatures(const SignatureInput& in, std::span<const EntrySlice> members, std::size_t end,
                        std::size_t span_limit, std::span<MinhashValues> out, std::span<std::uint8_t> made) {
    Stretch stretch(in, members.front().start, end, span_limit);
    for (std::size_t i = 0; i < members.size(); ++i) made[i] = stretch.add(members[i], out[i]);
    stretch.finish();
}

}  // namespace tarnid

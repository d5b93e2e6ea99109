#pragma once
// Optional per-stage timing of the job driver, for the benchmark; off unless a caller installs it.
#include <array>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace tarnid {

enum class Stage : std::size_t { read, identifiers, parse, outline, symbols, doc_summaries, shapes, signatures, count };

inline constexpr std::array<std::string_view, static_cast<std::size_t>(Stage::count)> kStageNames = {
    "read", "identifiers", "parse", "outline", "symbols", "doc summaries", "shapes", "signatures"};

struct StageTimes {
    std::array<std::chrono::nanoseconds, static_cast<std::size_t>(Stage::count)> total{};
};

// Adds the time of its scope to one stage, when timing is on.
class StageScope {
public:
    StageScope(StageTimes* times, Stage stage) : times_(times), stage_(stage) {
        if (times_) start_ = std::chrono::steady_clock::now();
    }
    ~StageScope() { stop(); }
    // Ends the timed span before the scope does.
    void stop() {
        if (times_) times_->total[static_cast<std::size_t>(stage_)] += std::chrono::steady_clock::now() - start_;
        times_ = nullptr;
    }
    StageScope(const StageScope&) = delete;
    StageScope& operator=(const StageScope&) = delete;

private:
    StageTimes* times_;
    Stage stage_;
    std::chrono::steady_clock::time_point start_{};
};

}  // namespace tarnid

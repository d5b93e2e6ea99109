#pragma once
// Everything the program did to the simulated desktop, one JSON object per entry: appended to the
// file when a path is given (a long run then holds none of it in memory), else kept in memory for
// in-process tests.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

class Journal {
public:
    explicit Journal(const std::string& path = {});
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Adds "seq" (1, 2, ...) and records the entry.
    void record(nlohmann::json entry);
    std::vector<nlohmann::json> entries() const;
    // The entries of one kind, in order.
    std::vector<nlohmann::json> entriesOfKind(const std::string& kind) const;
    // Milliseconds since the journal began (a steady clock), for the timing of events.
    double elapsedMs() const;

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> entries_;
    std::size_t recorded_ = 0;
    int fd_ = -1;
};

}  // namespace sim

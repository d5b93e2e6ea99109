/*
 * Polls the journal every 10 ms, rereading the whole file each time, and returns the first entry
 * the predicate accepts, or nullopt once the deadline passes.
 */
#pragma once
#include <thread>

namespace testsupport {

template <typename Predicate>
std::optional<Json> waitForJournal(const std::string& path, Predicate predicate, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (const Json& entry : readJournal(path)) {
            if (predicate(entry)) return entry;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace testsupport

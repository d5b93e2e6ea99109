/*
 * Records each entry with a sequence number under its own mutex, writing one JSON line per entry
 * to a file opened at construction, or keeping entries in memory when no path was given or the
 * file could not be opened. entries and entriesOfKind read only the in-memory list.
 */
#include "journal.h"

#include <fcntl.h>
#include <unistd.h>

namespace sim {

Journal::Journal(const std::string& path) {
    // O_TRUNC empties an existing file. A failed open leaves fd_ at -1, so record keeps entries in
    // memory.
    if (!path.empty()) fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

Journal::~Journal() {
    if (fd_ >= 0) close(fd_);
}

void Journal::record(nlohmann::json entry) {
    std::lock_guard lock(mutex_);
    // The sequence counts every entry, whether written to the file or kept in memory, starting at
    // 1.
    entry["seq"] = ++recorded_;
    if (fd_ >= 0) {
        const std::string line =
            entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        ssize_t ignored = write(fd_, line.data(), line.size());
        (void)ignored;
        return;
    }
    entries_.push_back(std::move(entry));
}

double Journal::elapsedMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

std::vector<nlohmann::json> Journal::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<nlohmann::json> Journal::entriesOfKind(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (const auto& entry : entries_) {
        // An entry without "kind" compares as "", so it never matches a non-empty kind.
        if (entry.value("kind", "") == kind) out.push_back(entry);
    }
    return out;
}

}  // namespace sim

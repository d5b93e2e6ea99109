#pragma once
// One analysis request and what becomes of it.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnid {

struct Job {
    std::uint64_t id = 0;
    std::string absPath;
    std::string relPath;
    std::string language;
    bool wantDocSummaries = false;
};

struct JobOutcome {
    enum class Kind { answered, declined, failed };
    Kind kind = Kind::declined;
    std::string head;          // answered
    std::string body;          // answered
    std::string_view reason;   // declined: one of the fixed reason texts
    std::string failure;       // failed: the failure's message

    static JobOutcome answered(std::string head, std::string body) {
        JobOutcome o;
        o.kind = Kind::answered;
        o.head = std::move(head);
        o.body = std::move(body);
        return o;
    }
    static JobOutcome declined(std::string_view reason) {
        JobOutcome o;
        o.kind = Kind::declined;
        o.reason = reason;
        return o;
    }
};

}  // namespace tarnid

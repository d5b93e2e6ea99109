/*
 * Turns held call-query matches into call records. Captures named "call" or "jsx" give names, and
 * the match's first "recv" capture, if any, is described through the binding table and attached to
 * every name in that match. A name is skipped when it is empty, longer than the unit limit, listed
 * among non-call names, or a JSX name without a leading capital. Names are also de-duplicated by
 * name and start row. Reading stops once kMaxCallRecords records exist, even in the middle of a
 * match.
 */
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "js/text.h"
#include "outline/bindings.h"
#include "outline/outline_stages.h"
#include "tables.h"
#include "ts_handles.h"

namespace tarnid {
namespace {

// Measured in UTF-16 code units, so a name of 65 units is skipped while one of 64 is kept.
constexpr std::uint64_t kMaxCallNameUnits = 64;
constexpr std::size_t kMaxCallRecords = 12000;

enum class CallRole { kNone, kRecv, kCall, kJsx };

CallRole call_role_of(std::string_view capture) {
    if (capture == "recv") return CallRole::kRecv;
    if (capture == "call") return CallRole::kCall;
    if (capture == "jsx") return CallRole::kJsx;
    return CallRole::kNone;
}

}  // namespace

void add_calls(const OutlineInput& in, const HeldMatches& matches, const BindingTable& table, OutlineParts& parts) {
    const TSQuery* call_query = in.entry.outlineQuery.query.get();
    // Capture names are mapped to roles once per capture id, so the loops below index by
    // capture.index instead of comparing strings.
    std::vector<CallRole> roles(ts_query_capture_count(call_query));
    for (std::uint32_t id = 0; id < roles.size(); ++id) {
        std::uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(call_query, id, &length);
        roles[id] = call_role_of(std::string_view(name, length));
    }

    const StringSet& non_call_names = tables().nonCallNames;
    std::vector<CallRecord> calls;
    std::unordered_set<std::string> seen;
    std::string seen_key;
    ReceiverResolver receivers(table, in.links);

    for (std::size_t m = 0; m < matches.matches.size() && calls.size() < kMaxCallRecords; ++m) {
        const TSQueryCapture* captures = matches.captures.data() + matches.matches[m].first;
        const std::uint16_t count = matches.matches[m].count;
        // The receiver is found before any name is read, because a "recv" capture may come after
        // the "call" capture in the same match.
        std::optional<TSNode> receiver;
        for (std::uint16_t i = 0; i < count; ++i) {
            if (roles[captures[i].index] == CallRole::kRecv) {
                receiver = captures[i].node;
                break;
            }
        }

        for (std::uint16_t i = 0; i < count && calls.size() < kMaxCallRecords; ++i) {
            const TSQueryCapture& capture = captures[i];
            const CallRole role = roles[capture.index];
            if (role != CallRole::kCall && role != CallRole::kJsx) continue;

            const std::string_view name = node_text(in.index, capture.node);
            if (name.empty() || utf16_len(name) > kMaxCallNameUnits) continue;
            if (non_call_names.contains(name)) continue;
            // Components are recorded, intrinsic elements are not.
            if (role == CallRole::kJsx && !(name.front() >= 'A' && name.front() <= 'Z')) continue;

            const std::uint32_t row = ts_node_start_point(capture.node).row;
            // The key is the name plus its zero-based start row, e.g. "fetch:9". A second call to
            // fetch on that row is dropped even when its receiver differs.
            seen_key.assign(name).append(":").append(std::to_string(row));
            if (!seen.insert(seen_key).second) continue;

            std::optional<std::string> described;
            if (receiver) described = receivers.describe(*receiver, in.index);
            // Tree-sitter rows start at 0, so the record stores row + 1 as a one-based line.
            calls.push_back(CallRecord{std::string(name), row + 1, std::move(described)});
        }
    }

    // When nothing was recorded, parts.calls is left as it was.
    if (!calls.empty()) parts.calls = std::move(calls);
}

}  // namespace tarnid

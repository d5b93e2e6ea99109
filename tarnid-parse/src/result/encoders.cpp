/*
 * Prepares outline results for output and writes symbols, calls and shapes as JSON arrays of
 * positional arrays through json::write_exactly. Each record becomes one inner array whose fields
 * come in a fixed order, so readers find them by position.
 */
#include "result/encoders.h"

#include "json/json_writer.h"

namespace tarnid {

std::vector<Import> normalise_imports(std::vector<Import> imports) {
    for (Import& import : imports) {
        std::string& s = import.source;
        // Only sources that contain a CRLF pair are rebuilt. Each CR directly before an LF is
        // dropped and a lone CR stays, so "a\r\nb\r" gives "a\nb\r".
        if (s.find("\r\n") == std::string::npos) continue;
        std::string fixed;
        fixed.reserve(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
            fixed += s[i];
        }
        s = std::move(fixed);
    }
    return imports;
}

std::vector<CallView> call_views(const Outline& outline) {
    std::vector<CallView> views;
    // Missing calls give an empty list, the same as no calls; a call without a receiver keeps
    // CallView's default receiver.
    if (!outline.calls) return views;
    views.reserve(outline.calls->size());
    for (const CallRecord& call : *outline.calls) {
        CallView v;
        v.name = call.name;
        v.line = call.line;
        if (call.receiver) v.receiver = *call.receiver;
        views.push_back(v);
    }
    return views;
}

std::string encode_symbols_json(const std::vector<SymbolRecord>& records, std::string_view id_stem) {
    std::string qualified;  // reused for every record
    std::string id;
    return json::write_exactly([&](auto& w) {
        w.begin_array();
        for (const SymbolRecord& r : records) {
            // container indexes into the same records vector and must be in range. Only that
            // container's own name is used, one level deep: container "A" and name "f" give "A.f".
            const bool qualifies = r.container != SymbolRecord::kNoContainer;
            if (qualifies) {
                qualified.assign(records[r.container].name);
                qualified += '.';
                qualified += r.name;
            }
            const std::string_view shown = qualifies ? std::string_view(qualified) : r.name;
            // The id is stem#shown(kind): stem "m" gives "m#A.f(method)". The seventh field is
            // null for records that are not qualified.
            id.assign(id_stem);
            id += '#';
            id += shown;
            id += '(';
            id += r.kind;
            id += ')';
            w.begin_array();
            w.string(r.name);
            w.string(r.kind);
            w.u64(r.line);
            w.u64(r.end_line);
            // exported is written as 0 or 1, not as a JSON boolean.
            w.u64(r.exported ? 1 : 0);
            w.string_or_null(r.signature ? std::optional<std::string_view>(*r.signature) : std::nullopt);
            w.string_or_null(qualifies ? std::optional<std::string_view>(shown) : std::nullopt);
            w.string(id);
            w.end_array();
        }
        w.end_array();
    });
}

std::string encode_calls_json(const std::vector<CallView>& calls) {
    return json::write_exactly([&](auto& w) {
        w.begin_array();
        for (const CallView& c : calls) {
            w.begin_array();
            w.string(c.name);
            w.u64(c.line);
            w.string_or_null(c.receiver);
            w.end_array();
        }
        w.end_array();
    });
}

std::string encode_shapes_json(const std::vector<ShapeView>& shapes) {
    return json::write_exactly([&](auto& w) {
        w.begin_array();
        for (const ShapeView& s : shapes) {
            w.begin_array();
            w.string(s.name);
            w.string(s.kind);
            w.u64(s.line);
            w.u64(s.end_line);
            w.string(s.hash);
            w.u64(s.node_count);
            w.end_array();
        }
        w.end_array();
    });
}

}  // namespace tarnid

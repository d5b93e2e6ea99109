#include "symbols/symbols.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <unordered_set>
#include <utility>

#include "js/text.h"
#include "textutil/signature.h"

namespace tarnid {

namespace {

using NameLine = std::pair<std::string_view, std::uint32_t>;

struct NameLineHash {
    std::size_t operator()(const NameLine& key) const noexcept {
        const std::size_t h = std::hash<std::string_view>{}(key.first);
        return h ^ (std::size_t{key.second} + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};

bool is_container_kind(std::string_view kind) {
    return kind == "enum" || kind == "class" || kind == "module" || kind == "interface" || kind == "namespace";
}

// More than two code points of JavaScript white space at the start of the line; only the first
// three are looked at, however long the line.
bool indented_past_two(std::string_view line) {
    std::size_t at = 0;
    for (int seen = 0; seen < 3; ++seen) {
        if (at == line.size()) return false;
        const CodePoint c = code_point_at(line, at);
        if (!is_js_whitespace(c.value)) return false;
        at += c.bytes;
    }
    return true;
}

// A variable declared inside a body (indented by more than two characters) is a local, unless
// the file exports its name.
bool is_local_variable(const OutlineEntry& entry, const ExportNameSet& export_names,
                       const std::vector<std::string_view>& lines) {
    if (entry.kind != "variable" && entry.kind != "constant") return false;
    if (export_names.contains(entry.name)) return false;
    if (entry.line == 0 || entry.line - 1 >= lines.size()) return false;
    const std::string_view line = lines[entry.line - 1];
    return !line.empty() && indented_past_two(line);
}

bool is_plain_word(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Records from outline entries; false when a signature cut would split a surrogate pair.
bool add_entry_records(const Outline& outline, const ExportNameSet& export_names,
                       const std::vector<std::string_view>& lines, std::vector<SymbolRecord>& records) {
    SignatureMaker signatures(lines);
    std::unordered_set<NameLine, NameLineHash> seen;
    seen.reserve(std::min(outline.entries.size(), kMaxEntryRecords));
    for (const OutlineEntry& entry : outline.entries) {
        if (records.size() == kMaxEntryRecords) break;
        if (!seen.emplace(entry.name, entry.line).second) continue;
        if (is_local_variable(entry, export_names, lines)) continue;
        SignatureOutcome signature = signatures.signature(entry.kind, entry.line, entry.end_line);
        if (signature.splits_surrogate) return false;
        SymbolRecord& r = records.emplace_back();
        r.name = entry.name;
        r.kind = entry.kind;
        r.line = entry.line;
        r.end_line = entry.end_line.value_or(entry.line);
        r.exported = export_names.contains(entry.name);
        r.signature = std::move(signature.text);
    }
    return true;
}

// Records for exported names that no outline entry has (entries the first pass skipped count).
void add_export_records(const Outline& outline, std::vector<SymbolRecord>& records) {
    std::unordered_set<std::string_view> entry_names;
    entry_names.reserve(outline.entries.size());
    for (const OutlineEntry& entry : outline.entries) entry_names.insert(entry.name);
    std::unordered_set<std::string_view> made;
    for (const ExportEntry& e : outline.exports) {
        if (!is_plain_word(e.name) || entry_names.count(e.name) > 0) continue;
        if (!made.insert(e.name).second) continue;
        SymbolRecord& r = records.emplace_back();
        r.name = e.name;
        r.kind = e.kind;
        r.line = e.line;
        r.end_line = e.end_line.value_or(e.line);
        r.exported = true;
        if (e.local_name) {
            std::string& s = r.signature.emplace();
            s.reserve(e.local_name->size() + e.name.size() + 15);
            s += "export { ";
            s += *e.local_name;
            s += " as ";
            s += e.name;
            s += " }";
        }
    }
}

// Minimum over ranges of slots, with point updates; an empty slot holds kNone.
class MinTree {
public:
    static constexpr std::size_t kNone = SIZE_MAX;

    explicit MinTree(std::size_t n) : n_(n), nodes_(2 * n, kNone) {}

    void set(std::size_t slot, std::size_t value) {
        std::size_t i = slot + n_;
        nodes_[i] = value;
        for (i /= 2; i >= 1; i /= 2) nodes_[i] = std::min(nodes_[2 * i], nodes_[2 * i + 1]);
    }

    // Minimum of the slots [from, n).
    std::size_t min_from(std::size_t from) const {
        std::size_t best = kNone;
        for (std::size_t lo = from + n_, hi = 2 * n_; lo < hi; lo /= 2, hi /= 2) {
            if (lo & 1) best = std::min(best, nodes_[lo++]);
            if (hi & 1) best = std::min(best, nodes_[--hi]);
        }
        return best;
    }

private:
    std::size_t n_;
    std::vector<std::size_t> nodes_;
};

// Each record is qualified by the first container, in order of span, then line, then record
// order, that spans it (other than itself). A sweep over the records by line keeps the
// containers that start at or before the record in a tree keyed by end line, so the first such
// container is one range minimum over the containers ending at or after the record: a file of
// thousands of small classes costs no quadratic scan.
void add_containers(std::vector<SymbolRecord>& records) {
    struct Container {
        std::uint32_t line;
        std::uint32_t end_line;
        std::size_t index;
    };
    std::vector<Container> ranked;  // in order of preference
    for (std::size_t k = 0; k < records.size(); ++k) {
        const SymbolRecord& r = records[k];
        if (is_container_kind(r.kind) && r.line < r.end_line) ranked.push_back({r.line, r.end_line, k});
    }
    if (ranked.empty()) return;
    std::sort(ranked.begin(), ranked.end(), [](const Container& a, const Container& b) {
        const std::uint32_t span_a = a.end_line - a.line;
        const std::uint32_t span_b = b.end_line - b.line;
        if (span_a != span_b) return span_a < span_b;
        if (a.line != b.line) return a.line < b.line;
        return a.index < b.index;
    });
    const std::size_t n = ranked.size();

    // Slots ordered by end line; a slot holds its container's rank while the container is active.
    std::vector<std::size_t> by_end(n);
    std::iota(by_end.begin(), by_end.end(), std::size_t{0});
    std::sort(by_end.begin(), by_end.end(),
              [&](std::size_t a, std::size_t b) { return ranked[a].end_line < ranked[b].end_line; });
    std::vector<std::size_t> slot_of(n);
    std::vector<std::uint32_t> slot_end(n);
    for (std::size_t s = 0; s < n; ++s) {
        slot_of[by_end[s]] = s;
        slot_end[s] = ranked[by_end[s]].end_line;
    }
    std::vector<std::size_t> rank_of(records.size(), MinTree::kNone);
    for (std::size_t rank = 0; rank < n; ++rank) rank_of[ranked[rank].index] = rank;

    std::vector<std::size_t> by_line(n);
    std::iota(by_line.begin(), by_line.end(), std::size_t{0});
    std::sort(by_line.begin(), by_line.end(),
              [&](std::size_t a, std::size_t b) { return ranked[a].line < ranked[b].line; });
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return records[a].line < records[b].line; });

    MinTree tree(n);
    std::size_t activated = 0;
    for (const std::size_t k : order) {
        SymbolRecord& r = records[k];
        for (; activated < n && ranked[by_line[activated]].line <= r.line; ++activated) {
            tree.set(slot_of[by_line[activated]], by_line[activated]);
        }
        const std::size_t own = rank_of[k];  // active already: it starts on the record's line
        if (own != MinTree::kNone) tree.set(slot_of[own], MinTree::kNone);
        const std::size_t first_slot =
            static_cast<std::size_t>(std::lower_bound(slot_end.begin(), slot_end.end(), r.end_line) - slot_end.begin());
        const std::size_t best = first_slot < n ? tree.min_from(first_slot) : MinTree::kNone;
        if (own != MinTree::kNone) tree.set(slot_of[own], own);
        if (best == MinTree::kNone) continue;
        r.container = static_cast<std::uint32_t>(ranked[best].index);
    }
}

}  // namespace

std::string_view relpath_stem(std::string_view rel_path) {
    const std::size_t dot = rel_path.rfind('.');
    if (dot == std::string_view::npos) return rel_path;
    const std::string_view extension = rel_path.substr(dot + 1);
    if (extension.empty() || extension.find('/') != std::string_view::npos) return rel_path;
    return rel_path.substr(0, dot);
}

SymbolDescription describe_symbols(const Outline& outline, const ExportNameSet& export_names,
                                   const std::vector<std::string_view>& lines) {
    SymbolDescription out;
    out.records.reserve(std::min(outline.entries.size(), kMaxEntryRecords) + outline.exports.size());
    if (!add_entry_records(outline, export_names, lines, out.records)) {
        out.records.clear();
        out.reason = kSurrogateSplitReason;
        return out;
    }
    add_export_records(outline, out.records);
    add_containers(out.records);
    return out;
}

}  // namespace tarnid

/*
 * Turns each outline entry that spans at least kMinSpanLines lines into a byte slice of the text
 * and signs it with a minhash built from its tokens. add_token_signatures sorts the slices by
 * start and groups overlapping ones into stretches for stretch_signatures. For JavaScript and
 * TypeScript it first reads regex-literal spans from the syntax tree and maps them to byte
 * offsets. Signatures are made in slots opened inside `body` itself. The slots are then put back
 * into outline order and rewritten in place as little-endian 512-byte blocks. Finally one
 * TokenSignature per made block is appended, holding that block's offset in `body`.
 */
#include "clone/token_signatures.h"

#include <algorithm>
#include <memory>
#include <new>
#include <numeric>

#include "analysis/token_pattern.h"
#include "clone/minhash.h"
#include "clone/slice_tokenizer.h"
#include "clone/stretch_signatures.h"
#include "panic.h"
#include "ts_handles.h"

namespace tarnid {

namespace {

constexpr std::uint32_t kMinSpanLines = 5;  // end line minus line

// Adding one per line accounts for the line feed removed when splitting: lines "ab" and "c" give
// 0, 3, 5. The final entry is one past the text when the last line has no feed.
std::vector<std::size_t> line_starts(const std::vector<std::string_view>& raw_lines) {
    std::vector<std::size_t> starts;
    starts.reserve(raw_lines.size() + 1);
    std::size_t at = 0;
    starts.push_back(at);
    for (const std::string_view line : raw_lines) {
        at += line.size() + 1;
        starts.push_back(at);
    }
    return starts;
}

constexpr std::size_t kBlockBytes = sizeof(MinhashValues);
static_assert(kBlockBytes == 512);

// The signatures are made in the body's own storage, one slot per slice past its first `base`
// bytes (aligned up): where every entry's slice qualifies (deep nesting), a buffer of their own
// beside the body's blocks doubled the job's largest allocation.
std::span<MinhashValues> open_slots(std::string& body, std::size_t base, std::size_t count, std::size_t& at) {
    // Rounds base up to the slot alignment: with an alignment of 4, a base of 10 becomes 12.
    at = (base + alignof(MinhashValues) - 1) / alignof(MinhashValues) * alignof(MinhashValues);
    // The span returned below points into body, so body must not be resized while the slots are in
    // use; a reallocation would move them.
    body.resize(at + kBlockBytes * count);
    auto* const first = reinterpret_cast<MinhashValues*>(body.data() + at);
    std::uninitialized_value_construct_n(first, count);
    // Value-construction starts the slots' lifetimes in the char storage, and launder yields a
    // pointer that may be used to reach them.
    return {std::launder(first), count};
}

// Puts slot k where its slice's own order puts it: slot i takes slot sorted_at[i], in place,
// following each cycle of the permutation once.
void order_slots(std::span<MinhashValues> slots, std::span<const std::size_t> sorted_at) {
    std::vector<bool> placed(slots.size(), false);
    for (std::size_t start = 0; start < slots.size(); ++start) {
        // Fixed points and slots already filled by an earlier cycle are skipped. Example with
        // sorted_at {2,0,1}: slot 0 takes old 2, slot 2 takes old 1, and slot 1 takes the saved
        // old 0.
        if (placed[start] || sorted_at[start] == start) continue;
        const MinhashValues first = slots[start];
        std::size_t i = start;
        while (sorted_at[i] != start) {
            slots[i] = slots[sorted_at[i]];
            placed[i] = true;
            i = sorted_at[i];
        }
        slots[i] = first;
        placed[i] = true;
    }
}

// Writes each made slot, in slice order, as its little-endian block from `base` on, and cuts
// the body after the last; gives the number of blocks. Blocks only move down, one at a time.
std::size_t close_slots(std::string& body, std::size_t base, std::span<const MinhashValues> slots,
                        std::span<const std::uint8_t> made_by_slice) {
    // Output starts at base rather than at the aligned slot start. Block k goes to base + 512k,
    // and its source slot i is at at + 512i with i >= k, so a write never reaches a slot still to
    // be read. Copying into `values` lets a block overlap its own slot.
    char* out = body.data() + base;
    std::size_t blocks = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!made_by_slice[i]) continue;
        const MinhashValues values = slots[i];
        // Bytes are written lowest first, so the blocks are little-endian on any host.
        for (const std::uint32_t v : values) {
            *out++ = static_cast<char>(v & 0xFF);
            *out++ = static_cast<char>((v >> 8) & 0xFF);
            *out++ = static_cast<char>((v >> 16) & 0xFF);
            *out++ = static_cast<char>(v >> 24);
        }
        ++blocks;
    }
    // Shrinking drops the alignment padding and the slots of slices that made no signature.
    body.resize(base + kBlockBytes * blocks);
    return blocks;
}

}  // namespace

bool signatures_read_tree(std::string_view job_language) {
    return job_language == "typescript" || job_language == "javascript";
}

std::optional<std::vector<OffsetPair>> regex_literal_spans(const GrammarEntry& entry, const TSTree* tree) {
    if (!entry.regexQuery) return std::nullopt;
    if (tree == nullptr) panic("regex literal spans need the syntax tree");
    std::vector<OffsetPair> out;
    const QueryCursorHandle cursor(ts_query_cursor_new());
    ts_query_cursor_exec(cursor.get(), entry.regexQuery.get(), ts_tree_root_node(tree));
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const TSNode node = match.captures[i].node;
            // Dividing tree-sitter's byte offsets by two gives code units, the form
            // map_unit_ranges converts.
            out.emplace_back(ts_node_start_byte(node) / 2, ts_node_end_byte(node) / 2);
        }
    }
    return out;
}

void map_unit_ranges(const TextIndex& index, std::vector<OffsetPair>& pairs) {
    if (index.offsets.empty()) return;  // ASCII: a unit is a byte
    const std::size_t units = index.utf16.size();
    // Unit indices are clamped to the unit count, so a range ending at or past the text's end maps
    // to the last offset entry.
    const auto map = [&](std::uint32_t u) { return index.offsets[std::min<std::size_t>(u, units)]; };
    for (auto& [start, end] : pairs) {
        start = map(start);
        end = map(end);
    }
}

void tokenize_slice(TokenPattern& pattern, bool lua_long_comments, std::string_view slice,
                    std::span<const SliceSpan> spans, std::vector<std::string_view>& tokens) {
    tokens.clear();
    std::vector<OffsetPair> pairs;
    pairs.reserve(spans.size());
    for (const SliceSpan& span : spans)
        pairs.emplace_back(static_cast<std::uint32_t>(span.start), static_cast<std::uint32_t>(span.end));
    SliceTokenizer tokenizer(pattern, lua_long_comments, slice, SpanLookup(pairs, slice.size()));
    std::size_t pos = 0;
    // Steps run from position 0 until the tokenizer has no more; each step may add several tokens,
    // of which `count` are valid.
    while (const std::optional<TokenStep> step = tokenizer.step(pos)) {
        tokens.insert(tokens.end(), step->tokens.begin(), step->tokens.begin() + step->count);
        pos = step->next;
    }
}

std::optional<std::string_view> add_token_signatures(AnalysisContext& context, std::string_view job_language,
                                                     std::string_view text,
                                                     const std::vector<std::string_view>& raw_lines,
                                                     const std::vector<OutlineEntry>& entries,
                                                     const GrammarEntry& entry, const TSTree* tree,
                                                     const TextIndex& index, AnalysisResult& result,
                                                     std::string& body) {
    const bool wants_spans = signatures_read_tree(job_language);
    const std::size_t n = raw_lines.size();

    // The slices of the qualifying entries, in outline order.
    std::vector<std::size_t> starts;  // built at the first qualifying entry
    std::optional<std::vector<OffsetPair>> spans;
    std::vector<EntrySlice> slices;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t line = entries[i].line;
        const std::uint32_t end = entries[i].end_line.value_or(line);
        if (end < line || end - line < kMinSpanLines) continue;

        const bool first_qualifying = starts.empty();
        // Line starts are built lazily, so a file with no qualifying entry never computes them.
        if (first_qualifying) starts = line_starts(raw_lines);
        const std::size_t s = starts[std::min<std::size_t>(static_cast<std::uint32_t>(line - 1), n)];
        const std::size_t end_start = starts[std::min<std::size_t>(end, n)];
        const std::size_t slice_end = std::max(end_start == 0 ? 0 : end_start - 1, s);
        // The end is cut to the text while span_limit keeps the uncut end; a slice starting past
        // the text is left empty at s.
        slices.push_back({i, s, s >= text.size() ? s : std::min(slice_end, text.size()), slice_end});

        if (wants_spans && first_qualifying) {
            spans = regex_literal_spans(entry, tree);
            if (!spans) return kRegexSpansMissing;
            map_unit_ranges(index, *spans);
            // Spans are fetched once, at the first qualifying entry, and sorted by start as
            // stretch_signatures requires.
            std::stable_sort(spans->begin(), spans->end(),
                             [](const OffsetPair& a, const OffsetPair& b) { return a.first < b.first; });
        }
    }
    if (slices.empty()) return std::nullopt;

    // Lua long comments are recognized only when the job language is "lua".
    const SignatureInput in{token_pattern_for(context, job_language), job_language == "lua", text,
                            spans ? std::span<const OffsetPair>(*spans) : std::span<const OffsetPair>(),
                            context.minhash_seeds};

    // Slices that overlap share one tokenization: in order of their starts, each stretch runs
    // until a slice starts at or after the end of all before it.
    std::vector<std::size_t> order(slices.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The stable sort keeps outline order among slices with equal starts.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return slices[a].start < slices[b].start; });
    std::vector<EntrySlice> sorted(slices.size());
    for (std::size_t k = 0; k < order.size(); ++k) sorted[k] = slices[order[k]];
    const std::size_t base = body.size();
    std::size_t at = 0;
    const std::span<MinhashValues> signatures = open_slots(body, base, sorted.size(), at);
    std::vector<std::uint8_t> made(sorted.size(), 0);
    for (std::size_t first = 0; first < sorted.size();) {
        std::size_t end = sorted[first].end;
        std::size_t span_limit = sorted[first].span_limit;
        std::size_t last = first + 1;
        // A stretch grows while the next slice starts before its running end. With slices [0,50),
        // [10,30), [40,90) and [90,120), the first three form one stretch ending at 90, and the
        // fourth starts the next.
        for (; last < sorted.size() && sorted[last].start < end; ++last) {
            end = std::max(end, sorted[last].end);
            span_limit = std::max(span_limit, sorted[last].span_limit);
        }
        // An empty slice has no tokens and overlaps nothing.
        if (sorted[first].start < end) {
            const std::size_t count = last - first;
            stretch_signatures(in, std::span(sorted).subspan(first, count), end, span_limit,
                               signatures.subspan(first, count), std::span(made).subspan(first, count));
        }
        first = last;
    }

    std::vector<std::size_t> sorted_at(slices.size());
    std::vector<std::uint8_t> made_by_slice(slices.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        // This inverts the sort: sorted_at[i] is the sorted position of outline slice i, which
        // order_slots and close_slots need.
        sorted_at[order[k]] = k;
        made_by_slice[order[k]] = made[k];
    }
    order_slots(signatures, sorted_at);
    result.tokenSignatures.reserve(result.tokenSignatures.size() + close_slots(body, base, signatures, made_by_slice));
    // Offsets start at base, because close_slots wrote the made blocks consecutively from base in
    // this same slice order.
    std::uint64_t offset = base;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (!made_by_slice[i]) continue;
        const OutlineEntry& e = entries[slices[i].entry];
        TokenSignature signature;
        signature.name = e.name;
        signature.line = e.line;
        signature.end_line = e.end_line.value_or(e.line);
        signature.offset = offset;
        signature.length = kBlockBytes;
        offset += kBlockBytes;
        result.tokenSignatures.push_back(std::move(signature));
    }
    return std::nullopt;
}

}  // namespace tarnid

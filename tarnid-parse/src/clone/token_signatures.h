#pragma once
// Token signatures: for every outline entry of six lines or more, its source text reduced to
// normalised tokens and summarised as a 128-value minhash, whose 512-byte block goes into the
// frame body.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tree_sitter/api.h>

#include "analysis/context.h"
#include "analysis/grammar_registry.h"
#include "clone/slice_tokenizer.h"
#include "result/result.h"
#include "result/outline_types.h"
#include "textutil/text_index.h"

namespace tarnid {

struct TokenPattern;

// A regular-expression literal inside one slice, in bytes from the slice's start.
struct SliceSpan {
    std::size_t start = 0;
    std::size_t end = 0;
};

inline constexpr std::string_view kRegexSpansMissing = "regex literal spans are missing";

// Whether the signatures of a job language read the syntax tree (its regex literals); for the
// others it can be freed before they are made.
bool signatures_read_tree(std::string_view job_language);

// The code-unit ranges of the entry's regex-literal captures, in cursor order; none when the
// grammar entry has no regex query.
std::optional<std::vector<OffsetPair>> regex_literal_spans(const GrammarEntry& entry, const TSTree* tree);

// Code units to UTF-8 byte offsets, in place.
void map_unit_ranges(const TextIndex& index, std::vector<OffsetPair>& pairs);

// The normalised tokens of one slice (replacing `tokens`). `spans` are sorted by start with one
// span per start. Tokens are views into the slice or fixed texts.
void tokenize_slice(TokenPattern& pattern, bool lua_long_comments, std::string_view slice,
                    std::span<const SliceSpan> spans, std::vector<std::string_view>& tokens);

// Appends a signature to `result.tokenSignatures` and its block to `body` for every entry that
// qualifies; returns the decline reason when the job language needs regex-literal spans that
// the path language's grammar cannot give.
std::optional<std::string_view> add_token_signatures(AnalysisContext& context, std::string_view job_language,
                                                     std::string_view text,
                                                     const std::vector<std::string_view>& raw_lines,
                                                     const std::vector<OutlineEntry>& entries,
                                                     const GrammarEntry& entry, const TSTree* tree,
                                                     const TextIndex& index, AnalysisResult& result,
                                                     std::string& body);

}  // namespace tarnid

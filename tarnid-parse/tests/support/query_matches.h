#pragma once
// Query matches written out as text, so that two runs can be compared line by line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ts_handles.h"

namespace tarnid::testing {

// One line per match: its pattern index less `first_pattern`, then each capture by name and span.
std::string describe_match(const TSQuery* query, const TSQueryMatch& match, std::uint32_t first_pattern = 0);

// `text` compiled against `language`; null when it does not compile.
QueryHandle compile_query(const TSLanguage* language, std::string_view text);

// Every match of `query` over `root`, in the order the cursor gives them.
std::vector<std::string> all_matches(const TSQuery* query, TSNode root, TSQueryCursor* cursor);

}  // namespace tarnid::testing

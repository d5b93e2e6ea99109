#pragma once
#include <string>
#include <vector>

#include "analysis/context.h"

namespace tarnid {

// Grammar languages whose grammar loads with all its queries ("tsx" listed as "typescript") and
// the non-code languages, without duplicates, sorted by bytes.
std::vector<std::string> capabilities_languages(AnalysisContext& context);

// The one-line capabilities object, with its line feed.
std::string capabilities_line(AnalysisContext& context);

}  // namespace tarnid

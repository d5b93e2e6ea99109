#pragma once
#include <string>

#include "analysis/context.h"

namespace tarnid {

// Prints the file's syntax tree as one S-expression line; failures go to standard error as one
// line. The status is 0 either way.
int run_tree_dump(AnalysisContext& context, const std::string& language, const std::string& file);

}  // namespace tarnid

#pragma once
// Whether a file is a barrel: a module that mainly re-exports other modules of its project.
#include <string_view>

#include "symbols/export_names.h"
#include "result/outline_types.h"

namespace tarnid {

bool is_barrel(const Outline& outline, const ExportNameSet& export_names, std::string_view rel_path);

}  // namespace tarnid

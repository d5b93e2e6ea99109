/*
 * Decides whether a file mainly re-exports other modules, using its outline, its export names and
 * its path. A barrel-named path with at most two own declarations qualifies at once. Otherwise the
 * file needs at least three re-exports, and its own declarations must be under a fifth of own plus
 * re-exports plus one.
 */
#include "symbols/barrel.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tarnid {

namespace {

// Index files, package initialisers and module roots; each begins with "/", so a file at the top
// level is never one.
constexpr std::array<std::string_view, 8> kBarrelSuffixes = {
    "/index.ts", "/index.js", "/index.tsx", "/index.mts", "/index.mjs", "/__init__.py", "/mod.rs", "/lib.rs",
};

bool is_barrel_path(std::string_view rel_path) {
    return std::any_of(kBarrelSuffixes.begin(), kBarrelSuffixes.end(),
                       [&](std::string_view suffix) { return rel_path.ends_with(suffix); });
}

std::size_t own_declarations(const Outline& outline) {
    // Variables and constants do not count as the file's own declarations.
    const auto own = [](const OutlineEntry& e) { return e.kind != "variable" && e.kind != "constant"; };
    return static_cast<std::size_t>(std::count_if(outline.entries.begin(), outline.entries.end(), own));
}

// A relative import re-exports everything ("*") or the specifiers the file exports again.
std::size_t re_exports(const Outline& outline, const ExportNameSet& export_names) {
    std::size_t count = 0;
    for (const Import& import : outline.imports) {
        // Only sources that begin with '.' count, such as "./a" or "../b", so package imports
        // never add to the count.
        if (!import.source.starts_with('.')) continue;
        const auto& specs = import.specifiers;
        // A "*" counts once for the whole import, however many other specifiers it lists.
        if (std::find(specs.begin(), specs.end(), "*") != specs.end()) {
            ++count;
            continue;
        }
        count += static_cast<std::size_t>(std::count_if(specs.begin(), specs.end(), [&](const std::string& s) {
            return export_names.contains(s);
        }));
    }
    return count;
}

}  // namespace

bool is_barrel(const Outline& outline, const ExportNameSet& export_names, std::string_view rel_path) {
    const std::size_t own = own_declarations(outline);
    // For example, "src/index.ts" with two functions is a barrel without any counting of
    // re-exports.
    if (is_barrel_path(rel_path) && own <= 2) return true;
    const std::size_t re = re_exports(outline, export_names);
    if (re < 3) return false;
    // With own 1 and re 4, 1/6 is about 0.17, so the file is a barrel. With own 2 and re 4, 2/7 is
    // about 0.29, so it is not. With own 0, any re of 3 or more qualifies.
    return static_cast<double>(own) / static_cast<double>(re + own + 1) < 0.2;
}

}  // namespace tarnid

#pragma once
// The file manager and bundles (NSFileManager, NSBundle), as the catalogue of installed
// applications needs them.
#include <optional>
#include <string>
#include <vector>

namespace platform::files {

// The direct contents of a folder as paths, hidden entries included, in the listing's order; none
// when the folder cannot be listed.
std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path);
// The bundle identifier of the bundle at that path; none when it is no bundle or has no identifier.
std::optional<std::string> bundleIdentifier(const std::string& path);
std::string homeDirectory();

}  // namespace platform::files

#pragma once
// The catalogue of installed application bundles.
#include <string>
#include <string_view>
#include <vector>

#include "json.h"

namespace ostrel {

// The ".app" entries directly inside the application folders, folder by folder in the fixed order
// ("/Applications", "/System/Applications", "/System/Applications/Utilities", ~/Applications).
std::vector<std::string> installedAppURLs();

// The result of "installed": `apps`, one entry per bundle with a bundle id.
Json installedApps(const Json& request);

// A path's last component, trailing slashes ignored.
std::string_view lastPathComponent(std::string_view path);
// That component without its extension (a leading dot starts no extension).
std::string_view nameWithoutExtension(std::string_view path);

}  // namespace ostrel

#pragma once
// The general pasteboard (NSPasteboard).
#include <optional>
#include <string>

namespace platform::pasteboard {

void clearContents();
// Puts the text on the pasteboard as plain text (NSPasteboardTypeString).
bool setString(const std::string& text);
std::optional<std::string> string();

}  // namespace platform::pasteboard

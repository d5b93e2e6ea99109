#pragma once
// Reading accessibility elements: typed attribute readers that never fail loudly (what cannot be
// read reads as absent), action names, and role names.
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.h"

namespace ostrel {

using platform::AXUIElement;

std::optional<bool> axBool(const AXUIElement& element, const std::string& attribute);
std::optional<std::string> axString(const AXUIElement& element, const std::string& attribute);
std::vector<AXUIElement> axElements(const AXUIElement& element, const std::string& attribute);
std::optional<platform::AXValue> axTypedValue(const AXUIElement& element, const std::string& attribute);
std::optional<AXUIElement> axElement(const AXUIElement& element, const std::string& attribute);

// The element's action names in order, without "AXScrollToVisible".
std::vector<std::string> axRawActions(const AXUIElement& element);
// Their display names: a custom action ("Name:" and a label, then further lines) shows its label.
std::vector<std::string> axActions(const AXUIElement& element);
std::string actionDisplayName(const std::string& rawAction);
// The raw action whose name or display name is `named`; `named` itself when none is.
std::string rawAction(const AXUIElement& element, const std::string& named);

// "AXButton" gives "button"; text fields give "textbox", static text "text", radio buttons "radio".
std::string roleName(const std::string& role);

}  // namespace ostrel

#include "ax_readers.h"

#include <algorithm>

#include "text.h"
#include "values.h"

namespace ostrel {
namespace {

std::optional<platform::AXAnyValue> read(const AXUIElement& element, const std::string& attribute) {
    std::optional<platform::AXAnyValue> value;
    if (platform::AXUIElementCopyAttributeValue(element, attribute, value) != platform::kAXErrorSuccess) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<bool> axBool(const AXUIElement& element, const std::string& attribute) {
    const auto value = read(element, attribute);
    if (!value) return std::nullopt;
    if (const auto* numeric = std::get_if<platform::AXNumber>(&*value)) return numeric->value != 0;
    return std::nullopt;
}

std::optional<std::string> axString(const AXUIElement& element, const std::string& attribute) {
    const auto value = read(element, attribute);
    return value ? string(&*value) : std::nullopt;
}

std::vector<AXUIElement> axElements(const AXUIElement& element, const std::string& attribute) {
    const auto value = read(element, attribute);
    if (!value) return {};
    if (const auto* list = std::get_if<std::vector<AXUIElement>>(&*value)) return *list;
    return {};
}

std::optional<platform::AXValue> axTypedValue(const AXUIElement& element, const std::string& attribute) {
    const auto value = read(element, attribute);
    if (!value) return std::nullopt;
    if (const auto* typed = std::get_if<platform::AXValue>(&*value)) return *typed;
    return std::nullopt;
}

std::optional<AXUIElement> axElement(const AXUIElement& element, const std::string& attribute) {
    const auto value = read(element, attribute);
    if (!value) return std::nullopt;
    if (const auto* found = std::get_if<AXUIElement>(&*value)) return *found;
    return std::nullopt;
}

std::vector<std::string> axRawActions(const AXUIElement& element) {
    std::vector<std::string> names;
    if (platform::AXUIElementCopyActionNames(element, names) != platform::kAXErrorSuccess) return {};
    std::erase(names, "AXScrollToVisible");
    return names;
}

std::string actionDisplayName(const std::string& raw) {
    static const std::string prefix = "Name:";
    if (raw.compare(0, prefix.size(), prefix) != 0) return raw;
    // The label ends at the first line feed; a carriage return and line feed together are one
    // character, which is no line feed.
    std::size_t end = raw.size();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) {
            end = i;
            break;
        }
    }
    return trimmedHorizontalSpace(std::string_view(raw).substr(prefix.size(), end - prefix.size()));
}

std::vector<std::string> axActions(const AXUIElement& element) {
    std::vector<std::string> names = axRawActions(element);
    for (std::string& name : names) name = actionDisplayName(name);
    return names;
}

std::string rawAction(const AXUIElement& element, const std::string& named) {
    for (const std::string& raw : axRawActions(element)) {
        if (raw == named || actionDisplayName(raw) == named) return raw;
    }
    return named;
}

std::string roleName(const std::string& role) {
    const std::string rest = lowercased(role.compare(0, 2, "AX") == 0 ? role.substr(2) : role);
    if (rest == "textfield" || rest == "securetextfield") return "textbox";
    if (rest == "statictext") return "text";
    if (rest == "radiobutton") return "radio";
    return rest;
}

}  // namespace ostrel

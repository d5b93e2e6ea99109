#include "values.h"

#include <cmath>

#include "json_writer.h"

namespace ostrel {
namespace {

std::string numberDescription(double value) { return numberText(value).value_or(std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf"); }

}  // namespace

std::optional<double> number(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<std::string> string(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
    if (value->is_number_float()) return numberDescription(value->get<double>());
    return std::nullopt;
}

const Json& dict(const Json* value) {
    static const Json empty = Json::object();
    return value != nullptr && value->is_object() ? *value : empty;
}

std::optional<platform::Point> point(const Json* value) {
    const Json& object = dict(value);
    const auto x = number(member(object, "x"));
    const auto y = number(member(object, "y"));
    if (!x || !y) return std::nullopt;
    return platform::Point{*x, *y};
}

Json boundsJSON(const platform::Rect& rect) {
    Json out = Json::object();
    out["x"] = rect.origin.x;
    out["y"] = rect.origin.y;
    out["w"] = std::fabs(rect.size.width);
    out["h"] = std::fabs(rect.size.height);
    return out;
}

std::optional<double> number(const platform::AXAnyValue* value) {
    if (value == nullptr) return std::nullopt;
    if (const auto* numeric = std::get_if<platform::AXNumber>(value)) return numeric->value;
    return std::nullopt;
}

std::optional<std::string> string(const platform::AXAnyValue* value) {
    if (value == nullptr) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(value)) return *text;
    if (const auto* url = std::get_if<platform::AXURL>(value)) return url->absoluteString;
    if (const auto* numeric = std::get_if<platform::AXNumber>(value)) {
        if (numeric->isBoolean) return numeric->value != 0 ? "1" : "0";
        return numberDescription(numeric->value);
    }
    return std::nullopt;
}

}  // namespace ostrel

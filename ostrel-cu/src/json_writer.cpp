#include "json_writer.h"

#include <cmath>
#include <cstdio>

#include "text.h"

namespace ostrel {
namespace {

// Whole numbers up to this size are written without a fraction or exponent.
constexpr double kPlainWholeLimit = 1e15;

bool appendString(std::string& out, const std::string& text) {
    if (!isValidUTF8(text)) return false;
    out.push_back('"');
    std::size_t plain = 0;  // start of the run of characters written as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
        }
    }
    out.append(text, plain, text.size() - plain);
    out.push_back('"');
    return true;
}

bool append(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        out += "null";
        return true;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return true;
    case Json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        return true;
    case Json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return true;
    case Json::value_t::number_float: {
        const auto text = numberText(value.get<double>());
        if (!text) return false;
        out += *text;
        return true;
    }
    case Json::value_t::string:
        return appendString(out, value.get_ref<const std::string&>());
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const Json& item : value) {
            if (!first) out.push_back(',');
            first = false;
            if (!append(out, item)) return false;
        }
        out.push_back(']');
        return true;
    }
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out.push_back(',');
            first = false;
            if (!appendString(out, key)) return false;
            out.push_back(':');
            if (!append(out, item)) return false;
        }
        out.push_back('}');
        return true;
    }
    case Json::value_t::binary: {
        const Json::binary_t& bytes = value.get_binary();
        if (!bytes.has_subtype() || bytes.subtype() != kNumberLiteralSubtype) return false;
        out.append(bytes.begin(), bytes.end());
        return true;
    }
    case Json::value_t::discarded:
        return false;
    }
    return false;
}

}  // namespace

std::optional<std::string> numberText(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    if (std::trunc(value) == value && std::fabs(value) < kPlainWholeLimit) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    return Json(value).dump();
}

std::optional<std::string> serializeJSON(const Json& value) {
    std::string out;
    if (!append(out, value)) return std::nullopt;
    return out;
}

}  // namespace ostrel

#include "json_reader.h"

#include <string>

#include "error.h"
#include "text.h"

namespace ostrel {
namespace {

struct TooDeep {};

// nlohmann's messages begin with "[json.exception.<kind>.<id>] "; the rest is the description.
std::string describe(const Json::exception& error) {
    std::string text = error.what();
    if (!text.empty() && text.front() == '[') {
        const std::size_t end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    // The reader quotes what it read, which may end inside a multi-byte character.
    return repairUTF8(text);
}

}  // namespace

Json readJSON(std::string_view text) {
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxJSONNesting) {
            throw TooDeep{};
        }
        return true;
    };
    Json value;
    try {
        value = Json::parse(text, limitDepth);
    } catch (const Json::exception& error) {
        throw PlatformError(describe(error));
    } catch (const TooDeep&) {
        throw PlatformError("parse error: arrays and objects nested more than " + std::to_string(kMaxJSONNesting) +
                            " levels deep");
    }
    if (!value.is_object() && !value.is_array()) {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        throw PlatformError("parse error at line 1, column " + std::to_string(first + 1) +
                            ": syntax error while parsing value - the top-level value must be an object or an array");
    }
    return value;
}

}  // namespace ostrel

#include "json_reader.h"

#include <string>

#include "error.h"
#include "json_writer.h"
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

bool isWholeNumberLiteral(const std::string& literal) {
    return literal.find_first_of(".eE") == std::string::npos;
}

// Builds the value as nlohmann's own reader does, refusing deep nesting, and keeps whole numbers
// beyond 64 bits inside the top-level "id" as their literal: a double would change the id.
class Builder : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    explicit Builder(Json& root) : Base(root) {}

    bool start_object(std::size_t length) { return enter() && Base::start_object(length); }
    bool start_array(std::size_t length) { return enter() && Base::start_array(length); }
    bool end_object() { return leave() && Base::end_object(); }
    bool end_array() { return leave() && Base::end_array(); }

    bool key(std::string& name) {
        if (depth_ == 1) inId_ = name == "id";
        return Base::key(name);
    }

    bool number_float(double value, const std::string& literal) {
        if (inId_ && isWholeNumberLiteral(literal)) {
            // Kept as raw text, which the writer embeds as it stands.
            Json raw = rawJSON(literal);
            return Base::binary(raw.get_binary());
        }
        return Base::number_float(value, literal);
    }

private:
    bool enter() {
        if (depth_ >= kMaxJSONNesting) throw TooDeep{};
        ++depth_;
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    bool inId_ = false;
};

}  // namespace

Json readJSON(std::string_view text) {
    Json value;
    try {
        Builder builder(value);
        Json::sax_parse(text, &builder);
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

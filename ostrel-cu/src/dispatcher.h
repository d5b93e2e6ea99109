#pragma once
// The op table and `dispatch`.
#include <string_view>
#include <vector>

#include "json.h"

namespace ostrel {

struct OpRow {
    std::string_view name;
    bool needsTarget;  // the row matches only when the request has a member `target`
    Json (*run)(const Json& request);
};

// The ops in the order they are compared.
const std::vector<OpRow>& opTable();

// Runs the request's op and gives its result; throws the error object (codes 20 and 21 here) or
// the op's own failure.
Json dispatch(const Json& request);

}  // namespace ostrel

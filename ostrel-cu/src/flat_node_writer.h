#pragma once
// Observation nodes written as reply text, byte for byte what the JSON writer gives for the same
// node as a dictionary: members in key order, the writer's escaping and number forms.
#include <optional>
#include <string>
#include <vector>

#include "flat_node.h"

namespace ostrel {

// Appends the node as a JSON object; false when it holds what JSON cannot carry (text that is not
// UTF-8, a NaN or infinite bound).
bool appendFlatNode(std::string& out, const FlatNode& node);

// The JSON array of the nodes whose `keep` entry is true (all of them without `keep`); none when a
// node cannot be written.
std::optional<std::string> flatNodeListText(const std::vector<FlatNode>& nodes, const std::vector<bool>* keep = nullptr);

}  // namespace ostrel

#pragma once
// One emitted element of an observation, as plain values: the node list is written straight to
// reply text, without building a dictionary for every node.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace ostrel {

// A node's states, in the order they are listed.
enum class NodeState : std::uint8_t { enabled, disabled, focused, selected, checked, expanded, focusable, editable, readonly };
inline constexpr int kNodeStateCount = 9;

class NodeStates {
public:
    void add(NodeState state) { bits_ |= bit(state); }
    bool has(NodeState state) const { return (bits_ & bit(state)) != 0; }
    bool empty() const { return bits_ == 0; }

private:
    static std::uint16_t bit(NodeState state) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(state)); }
    std::uint16_t bits_ = 0;
};

struct FlatNode {
    std::string id;
    std::string role;
    int depth = 0;
    std::optional<std::string> name;         // absent when empty
    std::optional<std::string> value;        // present when readable, even empty
    std::optional<std::string> description;  // absent when empty
    NodeStates states;
    std::vector<std::string> actions;
    platform::Rect bounds;
    std::optional<std::string> url;
    std::optional<std::string> placeholder;
    std::optional<std::string> help;
    std::optional<std::size_t> parent;  // index of the nearest emitted ancestor
};

}  // namespace ostrel

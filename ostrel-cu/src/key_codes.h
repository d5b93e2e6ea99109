#pragma once
// Key names and their virtual key codes (the US layout's keys the program can press).
#include <cstdint>
#include <map>
#include <string>

namespace ostrel {

// The 82 names; four pairs share a code (return/enter, cmd/command, alt/option, control/ctrl).
std::map<std::string, std::uint16_t> buildKeyCodes();

}  // namespace ostrel

#pragma once
// A parse budget that no load on the machine reaches. Tests of matches, trees and memory parse with
// it, so that a busy machine cannot turn their parse into a decline; only the tests of the budget
// itself (and the program) parse with a budget that can run out.
#include <chrono>

namespace tarnid::testing {

inline constexpr std::chrono::hours kUnreachableBudget{24};

}  // namespace tarnid::testing

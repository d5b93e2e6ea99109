#pragma once
// Reading requests and answering them one at a time on the request queue.
#include <string>

namespace ostrel {

// The reader loop (a background queue): queues each line on the request queue; at end of input
// queues terminateWhenDrained behind them.
void readRequests();

// Handles one line on the request queue: exactly one reply line (unless the reply cannot be written).
void handleRequestLine(const std::string& line);

}  // namespace ostrel

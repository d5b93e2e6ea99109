#pragma once
namespace ostrel {

// The start-up sequence, then the main run loop until the application terminates; then every
// thread is stopped and joined. Gives the exit status.
int runProgram();

}  // namespace ostrel

#pragma once

namespace tarnid {

// Selects and runs one mode from the command line; returns the exit status (the digest mode ends
// the process itself).
int program_main(int argc, char** argv);

}  // namespace tarnid

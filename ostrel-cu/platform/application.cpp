/*
 * Termination only stops the main run loop; nothing else is torn down.
 */
#include "application.h"

#include "run_loop.h"

namespace platform::application {

void terminate() { RunLoop::main().stop(); }

}  // namespace platform::application

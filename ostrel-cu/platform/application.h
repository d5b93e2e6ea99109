#pragma once
// The shared application object (NSApplication).
#include "workspace.h"

namespace platform::application {

void setActivationPolicy(ActivationPolicy policy);

// Asks the application to terminate: the main run loop stops and the process ends its work.
void terminate();

}  // namespace platform::application

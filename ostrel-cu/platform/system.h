#pragma once
// Process and operating-system services: the parent process, the system version.
#include "geometry.h"

namespace platform::system {

struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
};

OperatingSystemVersion operatingSystemVersion();
bool isOperatingSystemAtLeast(OperatingSystemVersion version);

// getppid(): the parent process id (1 once the parent has ended and the system adopted us).
Pid parentProcessId();

}  // namespace platform::system

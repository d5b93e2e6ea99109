#include "system.h"

#include <unistd.h>

#include <tuple>

namespace platform::system {

bool isOperatingSystemAtLeast(OperatingSystemVersion version) {
    const OperatingSystemVersion current = operatingSystemVersion();
    return std::tie(current.majorVersion, current.minorVersion, current.patchVersion) >=
           std::tie(version.majorVersion, version.minorVersion, version.patchVersion);
}

Pid parentProcessId() { return static_cast<Pid>(getppid()); }

}  // namespace platform::system

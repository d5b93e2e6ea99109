/*
 * Answers the parent process id straight from the C library's getppid().
 */
#include "system.h"

#include <unistd.h>

namespace platform::system {

Pid parentProcessId() { return static_cast<Pid>(getppid()); }

}  // namespace platform::system

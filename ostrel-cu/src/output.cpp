#include "output.h"

#include "globals.h"
#include "json_writer.h"
#include "platform/shutdown.h"
#include "platform/standard_io.h"

namespace ostrel {

void writeJSON(const Json& value) {
    // Once the process is ending, work still in flight is not answered.
    if (platform::shuttingDown()) return;
    std::optional<std::string> line = serializeJSON(value);
    if (!line) return;
    line->push_back('\n');
    std::lock_guard lock(outputLock);
    platform::writeStandardOutput(*line);
    platform::synchronizeStandardOutput();
}

}  // namespace ostrel

#include "request_loop.h"

#include "dispatcher.h"
#include "error.h"
#include "globals.h"
#include "json_reader.h"
#include "lifecycle.h"
#include "output.h"
#include "platform/standard_io.h"
#include "text.h"

namespace ostrel {

void readRequests() {
    while (std::optional<std::string> line = platform::readStandardInputLine()) {
        requestQueue->async([line = std::move(*line)] { handleRequestLine(line); });
    }
    requestQueue->async(terminateWhenDrained);
}

void handleRequestLine(const std::string& line) {
    Json id = nullptr;
    Json reply = Json::object();
    try {
        const Json request = readJSON(repairUTF8(line));
        if (!request.is_object()) throw OstrelError(22, "request must be a JSON object");
        if (const Json* given = member(request, "id")) id = *given;
        Json result = dispatch(request);
        reply["id"] = id;
        reply["ok"] = true;
        reply["result"] = std::move(result);
    } catch (const std::exception& error) {
        reply = Json::object();
        reply["id"] = id;
        reply["ok"] = false;
        reply["error"] = repairUTF8(errorMessage(error));
    }
    writeJSON(reply);
}

}  // namespace ostrel

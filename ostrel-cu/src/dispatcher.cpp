#include "dispatcher.h"

#include "act.h"
#include "capture.h"
#include "error.h"
#include "installed.h"
#include "launch.h"
#include "observe.h"
#include "overlay.h"
#include "permissions.h"
#include "recording.h"
#include "show.h"
#include "status_ops.h"
#include "synthetic_input.h"
#include "targets.h"

namespace ostrel {

const std::vector<OpRow>& opTable() {
    static const std::vector<OpRow> table = {
        {"ping", false, ping},
        {"capabilities", false, capabilities},
        {"permissions", false, [](const Json&) { return permissions(); }},
        {"request", false, requestAccess},
        {"targets", false, targets},
        {"launch", false, launch},
        {"installed", false, installedApps},
        {"observe", false, observe},
        {"act", false, act},
        {"capture", false, capture},
        {"release", false, release},
        {"show", true, showTarget},
        {"record", false, record},
        {"overlay", false, overlayOp},
    };
    return table;
}

Json dispatch(const Json& request) {
    const Json* op = member(request, "op");
    if (op == nullptr || !op->is_string()) throw OstrelError(20, "missing op");
    const std::string& name = op->get_ref<const std::string&>();
    const bool hasTarget = member(request, "target") != nullptr;
    for (const OpRow& row : opTable()) {
        if (row.name == name && (!row.needsTarget || hasTarget)) return row.run(request);
    }
    throw OstrelError(21, "unknown op: " + name);
}

}  // namespace ostrel

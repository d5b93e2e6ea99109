// The simulated desktop's permissions and small services: prompts, settings links, the
// pasteboard, the system's version and settings, and slow calls on request.
#include "desktop.h"
#include "platform/shutdown.h"

namespace sim {

// Answers permission, settings and pasteboard calls from fields guarded by mutex_, and records
// prompts, URL openings, activation-policy changes and pasteboard writes in the journal. Calls
// named in latencyMs_ first sleep for their configured delay. Permissions change only through
// setPermissions, and the prompt calls report the current value without changing it. userCopy sets
// the pasteboard like pasteboardSetString but leaves no journal entry.
void Desktop::simulateLatency(const std::string& call) {
    int delay = 0;
    {
        std::lock_guard lock(mutex_);
        const auto it = latencyMs_.find(call);
        // A call with no configured latency returns at once.
        if (it == latencyMs_.end()) return;
        delay = it->second;
    }
    // The sleep happens after the lock is released, so other threads can keep using the desktop
    // during the delay.
    platform::sleepFor(std::chrono::milliseconds(delay));
}

bool Desktop::isProcessTrusted(bool prompt) {
    // The prompting and non-prompting checks are keyed separately, so each can be given its own
    // delay.
    simulateLatency(prompt ? "AXIsProcessTrustedWithOptions" : "AXIsProcessTrusted");
    std::lock_guard lock(mutex_);
    // Only the prompting check is journaled, with the trust value it reported.
    if (prompt) journal_.record({{"kind", "prompt"}, {"which", "accessibility"}, {"trusted", accessibility_}});
    return accessibility_;
}

void Desktop::setPermissions(std::optional<bool> accessibility, std::optional<bool> screenRecording) {
    std::lock_guard lock(mutex_);
    // An empty optional keeps the current value, so one permission can change without touching the
    // other.
    if (accessibility) accessibility_ = *accessibility;
    if (screenRecording) screenRecording_ = *screenRecording;
}

bool Desktop::preflightScreenCapture() {
    simulateLatency("CGPreflightScreenCaptureAccess");
    std::lock_guard lock(mutex_);
    return screenRecording_;
}

bool Desktop::requestScreenCapture() {
    simulateLatency("CGRequestScreenCaptureAccess");
    std::lock_guard lock(mutex_);
    journal_.record({{"kind", "prompt"}, {"which", "screenRecording"}, {"granted", screenRecording_}});
    return screenRecording_;
}

void Desktop::setActivationPolicy(platform::ActivationPolicy policy) {
    const char* name = policy == platform::ActivationPolicy::regular     ? "regular"
                       : policy == platform::ActivationPolicy::accessory ? "accessory"
                                                                         : "prohibited";
    // The journal has its own mutex, so this is recorded without taking mutex_.
    journal_.record({{"kind", "activationPolicy"}, {"policy", name}});
}

bool Desktop::openURL(const std::string& url) {
    simulateLatency("openURL");
    journal_.record({{"kind", "openURL"}, {"url", url}});
    // Always reports success; the URL is only journaled.
    return true;
}

bool Desktop::reduceMotion() {
    std::lock_guard lock(mutex_);
    return reduceMotion_;
}

std::string Desktop::homeDirectory() {
    std::lock_guard lock(mutex_);
    return home_;
}

platform::system::OperatingSystemVersion Desktop::osVersion() {
    std::lock_guard lock(mutex_);
    return os_;
}

void Desktop::pasteboardClear() {
    std::lock_guard lock(mutex_);
    // After reset, pasteboardString returns nullopt rather than an empty string.
    pasteboard_.reset();
    journal_.record({{"kind", "pasteboard"}, {"action", "clear"}});
}

bool Desktop::pasteboardSetString(const std::string& text) {
    std::lock_guard lock(mutex_);
    pasteboard_ = text;
    journal_.record({{"kind", "pasteboard"}, {"action", "set"}, {"text", text}});
    return true;
}

std::optional<std::string> Desktop::pasteboardString() {
    std::lock_guard lock(mutex_);
    return pasteboard_;
}

void Desktop::userCopy(const std::string& text) {
    std::lock_guard lock(mutex_);
    pasteboard_ = text;
}

}  // namespace sim

#pragma once
// What the simulated desktop is made of: accessibility nodes, windows, applications, displays and
// installed bundles.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/accessibility.h"
#include "platform/geometry.h"
#include "platform/workspace.h"

namespace sim {

using platform::Pid;
using platform::Point;
using platform::Rect;
using Json = nlohmann::json;

// One accessibility element of an application: a window or anything inside one, or the
// application element itself.
struct Node {
    std::uint64_t id = 0;  // also the element's hash
    Pid pid = 0;
    std::string key;  // the scenario's name for it, for journals and tests
    std::optional<std::uint64_t> parent;  // none for windows and application nodes
    std::vector<std::uint64_t> children;
    std::map<std::string, platform::AXAnyValue> attributes;  // stored: AXRole, AXTitle, AXValue, ...
    std::optional<Rect> frame;
    std::vector<std::string> actions;  // raw action names
    std::set<std::string> settable;
    bool lazy = false;  // exposed only once the application is asked for its full tree
    std::set<std::string> unreadable;  // reads and settable tests of these fail
    std::optional<std::uint32_t> windowNumber;  // window nodes
};

struct Window {
    std::uint32_t number = 0;
    Pid pid = 0;
    std::uint64_t node = 0;
    int layer = 0;
    bool minimized = false;
    bool inAX = true;            // listed in the application's AXWindows
    bool numberReadable = true;  // _AXUIElementGetWindow works on it
    bool desktopElement = false;
    bool sharable = true;
    bool floating = false;  // stays in front of the other windows of its layer
    bool ignoresMouse = false;  // clicks pass through it to whatever lies beneath
    std::uint32_t color = 0x8899aa;
    Json listOverrides = Json::object();  // merged into its window-list entry; null removes a key
};

// An application is not instant: it comes to the front a moment after it is asked, and builds the
// lazy part of its tree some time after it is asked for it.
inline constexpr int kActivationDelayMs = 30;
inline constexpr int kFillDelayMs = 100;

struct App {
    Pid pid = 0;
    std::optional<std::string> bundleId;
    std::optional<std::string> name;
    std::optional<std::string> bundlePath;
    platform::ActivationPolicy policy = platform::ActivationPolicy::regular;
    bool terminated = false;
    bool hidden = false;
    bool responsive = true;  // an unresponsive application lets every call run into its time-out
    bool neverFront = false;  // accepts activation but never becomes the frontmost application
    int activationDelayMs = kActivationDelayMs;  // from an activation request to the front
    int fillDelayMs = kFillDelayMs;  // from the full-tree request to its lazy elements
    std::uint64_t node = 0;  // the application element
    std::vector<std::uint32_t> windows;
    std::optional<std::uint64_t> focusedElement;
    bool focusedWindowSet = false;  // the scenario fixed the focused window (or its absence)
    std::optional<std::uint32_t> focusedWindow;
    // When the lazy elements show: set by the first full-tree request, the fill delay after it.
    std::optional<std::chrono::steady_clock::time_point> treeFilledAt;
};

struct Display {
    std::uint32_t id = 0;
    Rect bounds;  // global points, top-left origin
    double scale = 1;
    bool main = false;
};

struct Bundle {
    std::string path;
    std::optional<std::string> bundleId;
    Json appTemplate = Json::object();  // the application a launch starts
    std::optional<std::string> launchError;
    int launchDelayMs = 0;  // negative: the launch never completes
};

struct CaptureBehaviour {
    std::optional<std::string> contentError;
    std::optional<std::string> imageError;
    bool noContent = false;
    int delayMs = 0;
};

}  // namespace sim

#pragma once
// The simulated desktop behind the platform layer. One lock guards the whole model; callbacks into
// the program (completions, the tap, screen observers) are run on queues, never under that lock.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "journal.h"
#include "model.h"
#include "platform/event_tap.h"
#include "platform/events.h"
#include "platform/image.h"
#include "platform/screen_capture.h"
#include "platform/screens.h"
#include "platform/system.h"
#include "platform/window.h"
#include "platform/workspace.h"

namespace sim {

using platform::AXAnyValue;
using platform::AXError;
using platform::AXUIElement;
using platform::CGEventRef;

class Desktop : public std::enable_shared_from_this<Desktop> {
public:
    // Throws std::runtime_error when the scenario is malformed.
    static std::shared_ptr<Desktop> fromScenario(const Json& scenario, const std::string& journalPath = {});
    static std::shared_ptr<Desktop> fromFile(const std::string& scenarioPath, const std::string& journalPath = {});
    static std::shared_ptr<Desktop> builtIn(const std::string& journalPath = {});

    explicit Desktop(const std::string& journalPath);
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Journal& journal() { return journal_; }

    // ---- accessibility ----
    bool isProcessTrusted(bool prompt);
    AXError copyAttributeValue(const AXUIElement& element, const std::string& attribute,
                               std::optional<AXAnyValue>& value);
    AXError setAttributeValue(const AXUIElement& element, const std::string& attribute, const AXAnyValue& value);
    AXError isAttributeSettable(const AXUIElement& element, const std::string& attribute, bool& settable);
    AXError copyActionNames(const AXUIElement& element, std::vector<std::string>& names);
    AXError performAction(const AXUIElement& element, const std::string& action);
    AXError copyElementAtPosition(const AXUIElement& element, Point at, std::optional<AXUIElement>& found);
    AXError getPid(const AXUIElement& element, Pid& pid);
    AXError getWindow(const AXUIElement& element, std::uint32_t& windowNumber);
    void setMessagingTimeout(const AXUIElement& element, float seconds);

    // ---- window list, screens, capture ----
    std::vector<Json> windowList(std::uint32_t options);
    std::vector<platform::Screen> screens();
    std::optional<platform::Screen> mainScreen();
    void addScreenParametersObserver(std::function<void()> handler);
    bool preflightScreenCapture();
    bool requestScreenCapture();
    void shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                          std::function<void(std::optional<platform::capture::SCShareableContent>,
                                             std::optional<platform::PlatformErrorDescription>)> completion);
    void captureImage(const platform::capture::SCContentFilter& filter,
                      const platform::capture::SCStreamConfiguration& configuration,
                      std::function<void(std::optional<platform::Image>,
                                         std::optional<platform::PlatformErrorDescription>)> completion);

    // ---- the program's own windows ----
    // The window server takes the window in; gives its window number.
    std::uint32_t addHostWindow(const std::shared_ptr<platform::WindowServerRecord>& record);
    // The display's pixels at its backing scale as the screen shows them, every window included.
    std::optional<platform::Image> renderDisplay(std::uint32_t displayId);

    // ---- events ----
    platform::CFMachPortRef createTap(platform::CGEventMask mask, platform::CGEventTapCallBack callback,
                                      void* userInfo);
    void enableTap(const platform::CFMachPortRef& tap, bool enable);
    void post(const CGEventRef& event);
    void postToPid(Pid pid, const CGEventRef& event);

    // ---- workspace, application, files, pasteboard, system ----
    std::vector<platform::RunningApplication> runningApplications();
    std::optional<platform::RunningApplication> frontmostApplication();
    std::optional<platform::RunningApplication> runningApplication(Pid pid);
    bool activate(Pid pid, unsigned options);
    std::optional<std::string> urlForBundleIdentifier(const std::string& bundleId);
    void openApplication(const std::string& url, const platform::OpenConfiguration& configuration,
                         std::function<void(std::optional<platform::RunningApplication>,
                                            std::optional<platform::PlatformErrorDescription>)> completion);
    bool openURL(const std::string& url);
    bool reduceMotion();
    void setActivationPolicy(platform::ActivationPolicy policy);
    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path);
    std::optional<std::string> bundleIdentifierAt(const std::string& path);
    std::string homeDirectory();
    void pasteboardClear();
    bool pasteboardSetString(const std::string& text);
    std::optional<std::string> pasteboardString();
    platform::system::OperatingSystemVersion osVersion();

    // ---- the user and the world (control channel and tests) ----
    // The user's own input: the tap sees it without the program's marker, then the desktop applies it.
    void userEvent(const CGEventRef& event);
    void userClick(Point at, platform::CGMouseButton button, int count, platform::CGEventFlags flags);
    void userMouse(Point at, platform::CGMouseButton button, bool down);
    void userMove(Point to);
    void userKey(std::uint16_t keyCode, platform::CGEventFlags flags, std::optional<std::u16string> text);
    void userType(const std::string& text);
    void userTapDisabled(platform::CGEventType notice);
    // The user clicks into an element (its scenario id) without the click: focus moves there.
    void userFocus(Pid pid, const std::string& key);
    // The user brings a window (and its application) to the front.
    void userSwitchWindow(std::uint32_t number);
    void setPermissions(std::optional<bool> accessibility, std::optional<bool> screenRecording);
    void setDisplays(const Json& displays);
    bool quit(Pid pid);
    // Starts an installed bundle (or activates its running instance); the pid, or none.
    std::optional<Pid> launch(const std::string& bundleIdOrPath, bool activates);
    void setFrontmost(std::optional<Pid> pid);
    // An application that stops (or starts again) answering accessibility calls.
    bool setResponsive(Pid pid, bool responsive);
    bool setNodeAttribute(Pid pid, const std::string& key, const std::string& attribute, const Json& value);
    void userCopy(const std::string& text);

    // ---- inspection, for tests ----
    std::optional<AXUIElement> elementForKey(Pid pid, const std::string& key);
    std::optional<Json> attributeJSON(Pid pid, const std::string& key, const std::string& attribute);
    std::optional<Pid> frontmostPid();
    std::vector<std::uint32_t> windowOrder();
    Point pointer();

private:
    friend struct ScenarioLoader;
    using Lock = std::unique_lock<std::mutex>;

    // model look-ups (lock held)
    App* liveApp(Pid pid);
    Node* node(std::uint64_t id);
    Node* exposedNode(const AXUIElement& element);
    bool isExposed(const Node& node);
    Window* windowOfNode(const Node& node);
    std::optional<std::uint32_t> focusedWindowOf(const App& app);
    std::vector<std::uint32_t> orderedWindows();  // layers high to low, then front to back
    std::vector<std::uint32_t> axWindowsOf(const App& app);
    bool isOnScreen(const Window& window);
    std::uint64_t addNode(Node node);
    void removeNodeTree(std::uint64_t id);
    Json describe(const AXUIElement& element);
    Json describeNode(const Node& node);
    Json toJSON(const AXAnyValue& value);
    platform::RunningApplication snapshot(const App& app);
    const Display* mainDisplay();
    // Between the window system's bottom-left space and global top-left points (the same flip
    // either way).
    Rect flipped(const Rect& rect);

    // A platform call the scenario made slow ("latencyMs") waits here, outside the lock.
    void simulateLatency(const std::string& call);

    // behaviour (lock held)
    AXError checkAccess(Lock& lock, const AXUIElement& element);
    AXError waitForHungApplication(Lock& lock, const AXUIElement& asked, Pid pid);
    AXError readApplicationAttribute(App& app, const std::string& attribute, std::optional<AXAnyValue>& value);
    AXError readNodeAttribute(Node& node, const std::string& attribute, std::optional<AXAnyValue>& value);
    AXError writeAttribute(Node& node, const std::string& attribute, const AXAnyValue& value);
    void activateLocked(Pid pid);
    // An activation the program asks for: the application comes to the front after its delay.
    void requestActivation(Pid pid);
    void raiseWindow(std::uint32_t number);
    void pressEffect(Node& node);
    void focusNode(Node& node);
    std::optional<std::uint64_t> hitTest(Point at, std::optional<Pid> onlyPid, std::uint32_t* windowNumber);
    // The application window a mouse event at this point reaches, if any; *windowNumber gets the
    // number of whichever window takes it, the program's own included.
    std::optional<std::uint32_t> windowTakingMouse(Point at, std::optional<Pid> onlyPid, std::uint32_t* windowNumber);
    void applyEvent(const CGEventRef& event, std::optional<Pid> targetPid);
    void applyKey(const CGEventRef& event, std::optional<Pid> targetPid);
    bool isEditable(const Node& node);
    void replaceSelection(Node& node, const std::u16string& text, bool deleteBackward);
    void selectAll(Node& node);
    void deliverToTaps(const CGEventRef& event);
    void followPointer(const CGEventRef& event);
    void userFlagsChanged(std::uint16_t keyCode, platform::CGEventFlags flags);
    std::optional<Pid> launchLocked(const Bundle& bundle, bool activates);
    Pid instantiate(const Json& appEntry, std::optional<std::string> bundlePath);
    void setDisplaysLocked(const Json& displays);
    struct Composition {
        std::optional<std::uint32_t> onlyWindow;  // the window alone
        std::vector<std::uint32_t> excluded;
        bool capture = true;  // screen capture honours the windows' sharing; the screen shows all
        bool pointer = false;
    };
    platform::Image composeLocked(const Rect& area, int width, int height, const Composition& what);
    void notifyScreenObservers();

    std::mutex mutex_;
    Journal journal_;
    std::map<std::uint64_t, Node> nodes_;
    std::uint64_t nextNode_ = 0x600000;
    std::map<Pid, App> apps_;
    std::vector<Pid> appOrder_;  // the workspace's order
    std::map<std::uint32_t, Window> windows_;
    std::vector<std::uint32_t> zOrder_;  // front to back
    std::optional<Pid> frontmost_;
    struct PendingActivation {
        Pid pid;
        std::uint64_t serial;
    };
    std::optional<PendingActivation> pendingActivation_;  // the last one asked for wins
    std::uint64_t activationSerial_ = 0;
    std::vector<Display> displays_;
    std::vector<Bundle> bundles_;
    std::set<std::string> folders_;
    std::vector<std::string> extraFiles_;
    std::string home_ = "/Users/user";
    platform::system::OperatingSystemVersion os_{14, 5, 0};
    bool reduceMotion_ = false;
    bool accessibility_ = true;
    bool screenRecording_ = true;
    std::optional<std::string> pasteboard_;
    CaptureBehaviour capture_;
    float systemWideTimeout_ = 6.0f;
    std::map<std::string, int> latencyMs_;
    double hangScale_ = 1.0;  // shortens the simulated waits of unresponsive applications
    // A tap as the system watches it: since when its callback holds the main thread.
    struct TapWatch {
        std::weak_ptr<platform::EventTap> tap;
        std::atomic<platform::Clock::rep> callbackSince{-1};  // steady-clock ticks; -1 while none runs
    };
    // The system turns off a tap whose callback has held on longer than `tapTimeout_`.
    void disableHeldTap(TapWatch& watch, platform::Clock::duration held);
    std::vector<std::shared_ptr<TapWatch>> taps_;
    platform::Clock::duration tapTimeout_ = std::chrono::milliseconds(1000);
    Point pointer_;
    std::vector<std::function<void()>> screenObservers_;
    std::vector<std::weak_ptr<platform::WindowServerRecord>> hostWindows_;
    std::optional<std::uint64_t> pressedNode_;
    Pid nextPid_ = 500;
    std::uint32_t nextWindow_ = 100;
};

}  // namespace sim

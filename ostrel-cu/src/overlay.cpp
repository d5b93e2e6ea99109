#include "overlay.h"

#include <chrono>
#include <cmath>

#include "overlay_window.h"
#include "spring.h"
#include "values.h"
#include "platform/screens.h"
#include "platform/workspace.h"

namespace ostrel {

std::shared_ptr<Overlay> overlay;

namespace {

using platform::Window;

constexpr auto kAutoHide = std::chrono::seconds(5);

// The top of the main screen (the first screen when none is main) in the window system's space;
// none without any screen.
std::optional<double> screenTop() {
    if (const auto main = platform::screens::mainScreen()) return main->frame.maxY();
    const auto all = platform::screens::screens();
    if (all.empty()) return std::nullopt;
    return all.front().frame.maxY();
}

// Centres the window on (x, y) of the top-left point space. False when there is no screen to put
// it on.
bool placeWindow(const Overlay& o) {
    const auto top = screenTop();
    if (!top) return false;
    o.window->setFrameOrigin({o.x - o.size / 2, *top - o.y - o.size / 2});
    return true;
}

}  // namespace

Overlay::Overlay(std::shared_ptr<platform::Window> w, std::shared_ptr<MoteView> v)
    : window(std::move(w)), view(std::move(v)) {}

Overlay::~Overlay() {
    if (timer) timer->invalidate();
    if (hideTimer) hideTimer->invalidate();
}

std::shared_ptr<Overlay> Overlay::create() {
    const platform::Rect content = platform::makeRect(0, 0, 96, 96);
    auto window = Window::create(content, platform::NSWindowStyleMaskBorderless, platform::BackingStoreType::buffered,
                                 false);
    auto view = std::make_shared<MoteView>(content);
    window->setContentView(view);
    window->setLevel(platform::NSScreenSaverWindowLevel);
    window->setIgnoresMouseEvents(true);
    window->setBackgroundColor(platform::clearColor());
    window->setOpaque(false);
    window->setHasShadow(false);
    window->setCollectionBehavior(platform::NSWindowCollectionBehaviorCanJoinAllSpaces |
                                  platform::NSWindowCollectionBehaviorStationary |
                                  platform::NSWindowCollectionBehaviorIgnoresCycle);
    window->setSharingType(platform::WindowSharingType::none);
    std::shared_ptr<Overlay> made(new Overlay(std::move(window), std::move(view)));
    made->timer = platform::RunLoop::main().scheduleTimer(
        std::chrono::duration_cast<platform::Clock::duration>(std::chrono::duration<double>(kOverlayStep)), true,
        [weak = std::weak_ptr<Overlay>(made)] { stepOverlay(weak); });
    return made;
}

void Overlay::move(double toX, double toY) {
    const bool visible = window->isVisible();
    if (!placed || !visible) {
        x = toX;
        y = toY;
        vx = 0;
        vy = 0;
        placed = true;
    }
    tx = toX;
    ty = toY;
    view->pulse = 1;
    // Without any screen the window has nowhere to show; it stays hidden.
    if (!visible && placeWindow(*this)) window->orderFrontRegardless();
    if (hideTimer) hideTimer->invalidate();
    hideTimer = platform::RunLoop::main().scheduleTimer(
        kAutoHide, false, [weak = weak_from_this()] { autoHideOverlay(weak); });
}

void stepOverlay(const std::weak_ptr<Overlay>& weak) {
    const auto o = weak.lock();
    if (!o || !o->window->isVisible()) return;
    const double k = springStiffness(platform::workspace::accessibilityDisplayShouldReduceMotion());
    springStep(o->x, o->vx, o->tx, k);
    springStep(o->y, o->vy, o->ty, k);
    MoteView& view = *o->view;
    view.heading = turnHeading(view.heading, o->vx, o->vy);
    view.speed = std::hypot(o->vx, o->vy);
    view.t += kOverlayStep;
    view.pulse = fadePulse(view.pulse);
    placeWindow(*o);
    view.setNeedsDisplay(true);
}

void autoHideOverlay(const std::weak_ptr<Overlay>& weak) {
    if (const auto o = weak.lock()) o->window->orderOut();
}

void runOverlayCommand(Overlay& target, const std::string& mode, const Json& request) {
    if (mode == "hide") {
        // A pending auto-hide is left to fire; it finds the window hidden already.
        target.window->orderOut();
    } else if (mode == "move") {
        target.move(number(member(request, "x")).value_or(0), number(member(request, "y")).value_or(0));
    } else if (screenTop()) {
        target.window->orderFront();
    }
}

void buildOverlay() {
    overlay = Overlay::create();
    overlayWindowNumber = overlay->window->windowNumber();
}

Json overlayOp(const Json& request) {
    const Json* mode = member(request, "mode");
    const std::string text = mode != nullptr && mode->is_string() ? mode->get<std::string>() : "show";
    platform::mainQueue().sync([&] {
        if (overlay) runOverlayCommand(*overlay, text, request);
    });
    return Json::object();
}

}  // namespace ostrel

#pragma once
// The cursor overlay: one borderless, transparent 96 x 96 point window above everything on every
// space, holding the mote. A move glides it on a spring (or jumps when it was hidden or never
// placed); it hides itself 5 s after the last move. Everything here runs on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "json.h"
#include "mote_view.h"
#include "platform/run_loop.h"
#include "platform/window.h"

namespace ostrel {

class Overlay : public std::enable_shared_from_this<Overlay> {
public:
    // Builds the hidden window and its view and schedules the 1/60 s animation timer on the main run
    // loop; the timers hold the overlay weakly.
    static std::shared_ptr<Overlay> create();
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Jump or glide to (x, y), pulse, show, and re-arm the 5 s auto-hide.
    void move(double x, double y);

    const std::shared_ptr<platform::Window> window;
    const std::shared_ptr<MoteView> view;
    std::shared_ptr<platform::Timer> timer;
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double tx = 0, ty = 0;
    bool placed = false;
    const double size = 96;
    std::shared_ptr<platform::Timer> hideTimer;

private:
    Overlay(std::shared_ptr<platform::Window> window, std::shared_ptr<MoteView> view);
};

// The one overlay, built at start-up.
extern std::shared_ptr<Overlay> overlay;
// Start-up: builds `overlay` and publishes its window number to capture.
void buildOverlay();

// One animation step (the action of the 1/60 s timer); nothing while the window is hidden.
void stepOverlay(const std::weak_ptr<Overlay>& weak);
// The action of the 5 s one-shot timer.
void autoHideOverlay(const std::weak_ptr<Overlay>& weak);
// "hide", "move" (with `x` and `y` of the request) or anything else: show in place.
void runOverlayCommand(Overlay& target, const std::string& mode, const Json& request);

// The op "overlay": runs the command on the main thread and waits for it (request queue).
Json overlayOp(const Json& request);

}  // namespace ostrel

// The program's own windows, kept by the simulated window server: window numbers, ordering and
// the backing store drawn from the content view.
#include <cmath>

#include "current.h"
#include "platform/run_loop.h"
#include "platform/screens.h"
#include "platform/window.h"

namespace platform {

// Only a request to redraw on a view already placed in a window has an effect; passing false
// neither clears nor cancels a queued draw.
void View::setNeedsDisplay(bool needed) {
    if (needed && window_ != nullptr) window_->viewNeedsDisplay();
}

// Style mask, backing type and defer are ignored. The record takes the content rect as its frame
// and is registered with the desktop, which hands back the window number; the window starts
// hidden.
std::shared_ptr<Window> Window::create(const Rect& contentRect, unsigned, BackingStoreType, bool) {
    std::shared_ptr<Window> window(new Window());
    window->record_ = std::make_shared<WindowServerRecord>();
    window->record_->frame = contentRect;
    window->record_->number = sim::current()->addHostWindow(window->record_);
    return window;
}

// The view is detached first so it cannot call back into this window; orderOut then journals a
// hide only if the window was visible.
Window::~Window() {
    if (view_) view_->window_ = nullptr;
    orderOut();
}

// The old view loses its back pointer before the new one gains it, and a draw is queued even for a
// null view, in which case displayIfNeeded returns early.
void Window::setContentView(std::shared_ptr<View> view) {
    if (view_) view_->window_ = nullptr;
    view_ = std::move(view);
    if (view_) view_->window_ = this;
    viewNeedsDisplay();
}

namespace {

// The window server reads the record on its own threads.
template <typename T>
void assign(WindowServerRecord& record, T WindowServerRecord::*field, T value) {
    // Each field write takes the record's lock, so the server's threads never read a half-written
    // value.
    std::lock_guard lock(record.mutex);
    record.*field = std::move(value);
}

}  // namespace

void Window::setLevel(int level) { assign(*record_, &WindowServerRecord::level, level); }
void Window::setIgnoresMouseEvents(bool ignores) { assign(*record_, &WindowServerRecord::ignoresMouseEvents, ignores); }
void Window::setBackgroundColor(const Color& color) { assign(*record_, &WindowServerRecord::backgroundColor, color); }
void Window::setOpaque(bool opaque) { assign(*record_, &WindowServerRecord::opaque, opaque); }
void Window::setHasShadow(bool shadow) { assign(*record_, &WindowServerRecord::hasShadow, shadow); }
void Window::setCollectionBehavior(unsigned behavior) {
    assign(*record_, &WindowServerRecord::collectionBehavior, behavior);
}
void Window::setSharingType(WindowSharingType type) { assign(*record_, &WindowServerRecord::sharingType, type); }

// Read without the lock, as the number is set once in create and never changed in this file.
std::uint32_t Window::windowNumber() const { return record_->number; }

bool Window::isVisible() const {
    std::lock_guard lock(record_->mutex);
    return record_->visible;
}

Rect Window::frame() const {
    std::lock_guard lock(record_->mutex);
    return record_->frame;
}

void Window::setFrameOrigin(Point origin) {
    std::lock_guard lock(record_->mutex);
    record_->frame.origin = origin;
}

// Visibility flips under the lock, while the journal entry and the redraw request happen after it
// is released; ordering front an already visible window records nothing.
void Window::orderFront() {
    {
        std::lock_guard lock(record_->mutex);
        if (record_->visible) return;
        record_->visible = true;
    }
    sim::current()->journal().record({{"kind", "window"}, {"action", "orderFront"}, {"number", record_->number}});
    viewNeedsDisplay();
}

void Window::orderFrontRegardless() { orderFront(); }

// Unlike orderFront, hiding queues no redraw, so the backing store keeps its last drawn content.
void Window::orderOut() {
    {
        std::lock_guard lock(record_->mutex);
        if (!record_->visible) return;
        record_->visible = false;
    }
    sim::current()->journal().record({{"kind", "window"}, {"action", "orderOut"}, {"number", record_->number}});
}

// As in AppKit, drawing happens in a later pass of the main run loop, once for any number of
// requests before it.
void Window::viewNeedsDisplay() {
    // needsDisplay_ marks the work and displayQueued_ stops further tasks: three requests before
    // the run loop turns give one task and one draw.
    needsDisplay_ = true;
    if (displayQueued_) return;
    displayQueued_ = true;
    // A weak pointer lets the window be destroyed before the task runs; the task then does
    // nothing.
    mainQueue().async([weak = weak_from_this()] {
        if (const auto window = weak.lock()) {
            window->displayQueued_ = false;
            window->displayIfNeeded();
        }
    });
}

void Window::displayIfNeeded() {
    if (!needsDisplay_ || !view_) return;
    needsDisplay_ = false;
    const auto screen = screens::mainScreen();
    // Without a main screen, drawing falls back to scale 1.
    const double scale = screen ? screen->backingScaleFactor : 1;
    const Rect bounds = view_->bounds();
    // Pixel size is the bounds times the scale, rounded: a 100.4 by 50 view at scale 2 gives 201
    // by 100 pixels.
    GraphicsContext context(static_cast<int>(std::lround(bounds.width() * scale)),
                            static_cast<int>(std::lround(bounds.height() * scale)), scale);
    Color background;
    {
        std::lock_guard lock(record_->mutex);
        background = record_->backgroundColor;
    }
    // A fully transparent background is not painted, so the view draws on an unfilled context.
    if (background.alpha > 0) {
        context.setFillColor(background);
        context.fillRect(bounds);
    }
    view_->drawRect(context, bounds);
    Image drawn = context.image();
    // Drawing runs without the lock; only storing the finished image is locked, so the server
    // never sees a half-drawn backing.
    std::lock_guard lock(record_->mutex);
    record_->backing = std::move(drawn);
}

}  // namespace platform

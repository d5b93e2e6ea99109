#pragma once
// The program's own windows (NSWindow) and their content views (NSView). The window server keeps a
// record of each window, from which it composes the screen and screen captures.
#include <cstdint>
#include <memory>
#include <mutex>

#include "geometry.h"
#include "graphics.h"
#include "image.h"

namespace platform {

class Window;

class View {
public:
    explicit View(const Rect& frame) : frame_(frame) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual bool isOpaque() const { return true; }
    // Draws the view on the current context, in the view's own space (bounds, y upwards).
    virtual void drawRect(GraphicsContext& context, const Rect& dirtyRect) = 0;

    const Rect& frame() const { return frame_; }
    Rect bounds() const { return makeRect(0, 0, frame_.width(), frame_.height()); }
    // Main thread: the window draws the view again in a later pass of the main run loop.
    void setNeedsDisplay(bool needed);

private:
    friend class Window;
    Rect frame_;
    Window* window_ = nullptr;
};

enum class BackingStoreType { buffered };
enum class WindowSharingType { none, readOnly };

inline constexpr unsigned NSWindowStyleMaskBorderless = 0;
inline constexpr int NSScreenSaverWindowLevel = 1000;
inline constexpr unsigned NSWindowCollectionBehaviorCanJoinAllSpaces = 1U << 0;
inline constexpr unsigned NSWindowCollectionBehaviorStationary = 1U << 4;
inline constexpr unsigned NSWindowCollectionBehaviorIgnoresCycle = 1U << 6;

// What the window server knows of one window; read by the server on its own threads.
struct WindowServerRecord {
    mutable std::mutex mutex;
    std::uint32_t number = 0;
    Rect frame;  // the window system's space: bottom-left origin at the primary screen
    bool visible = false;
    int level = 0;
    bool ignoresMouseEvents = false;
    bool opaque = true;
    bool hasShadow = true;
    unsigned collectionBehavior = 0;
    WindowSharingType sharingType = WindowSharingType::readOnly;
    Color backgroundColor{0.93, 0.93, 0.93, 1};
    Image backing;  // the content as last drawn, at the backing scale
};

// Main thread only, like the platform's windows.
class Window : public std::enable_shared_from_this<Window> {
public:
    static std::shared_ptr<Window> create(const Rect& contentRect, unsigned styleMask, BackingStoreType backing,
                                          bool defer);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setContentView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& contentView() const { return view_; }
    void setLevel(int level);
    void setIgnoresMouseEvents(bool ignores);
    void setBackgroundColor(const Color& color);
    void setOpaque(bool opaque);
    void setHasShadow(bool shadow);
    void setCollectionBehavior(unsigned behavior);
    void setSharingType(WindowSharingType type);

    std::uint32_t windowNumber() const;
    bool isVisible() const;
    Rect frame() const;
    void setFrameOrigin(Point origin);
    void orderFront();
    void orderFrontRegardless();
    void orderOut();

    // Draws the content view into the backing store now, when it needs it.
    void displayIfNeeded();
    const std::shared_ptr<WindowServerRecord>& record() const { return record_; }

private:
    friend class View;
    Window() = default;
    void viewNeedsDisplay();

    std::shared_ptr<WindowServerRecord> record_;
    std::shared_ptr<View> view_;
    bool needsDisplay_ = false;
    bool displayQueued_ = false;
};

}  // namespace platform

// The simulated window server's pixels: the desktop background, the applications' windows back to
// front (background, title bar, frame, and each visible element as a rectangle with its title or
// value), the program's own windows from their backing stores, and on top the mouse pointer.
#include <algorithm>
#include <cmath>

#include "desktop.h"

namespace sim {

using namespace platform;

namespace {

constexpr std::uint32_t kDesktopColor = 0x1d2433;
constexpr double kTitleBar = 22;

const std::string* stringAttribute(const Node& node, const char* name) {
    const auto it = node.attributes.find(name);
    return it != node.attributes.end() ? std::get_if<std::string>(&it->second) : nullptr;
}

std::string label(const Node& node) {
    if (const std::string* title = stringAttribute(node, "AXTitle"); title != nullptr && !title->empty()) return *title;
    if (const std::string* value = stringAttribute(node, "AXValue")) return *value;
    return {};
}

bool isHidden(const Node& node) {
    const auto it = node.attributes.find("AXHidden");
    if (it == node.attributes.end()) return false;
    const auto* number = std::get_if<platform::AXNumber>(&it->second);
    return number != nullptr && number->value != 0;
}

// The arrow pointer, its tip on the point: black with a white rim, in points.
void drawPointer(GraphicsContext& context, Point tip) {
    static constexpr Point kArrow[] = {{0, 0}, {0, 17}, {4, 13}, {7, 19.5}, {9.5, 18.5}, {6.5, 12}, {12, 12}};
    context.saveGState();
    context.translateCTM(tip.x, tip.y);
    for (const bool rim : {true, false}) {
        context.beginPath();
        context.moveToPoint(kArrow[0].x, kArrow[0].y);
        for (std::size_t i = 1; i < std::size(kArrow); ++i) context.addLineToPoint(kArrow[i].x, kArrow[i].y);
        context.closePath();
        if (rim) {
            context.setLineJoin(LineJoin::round);
            context.setLineWidth(2);
            context.setStrokeColor(whiteColor());
            context.strokePath();
        } else {
            context.setFillColor(Color{0, 0, 0, 1});
            context.fillPath();
        }
    }
    context.restoreGState();
}

void drawLabel(GraphicsContext& context, const std::string& text, const Rect& box, double size) {
    if (text.empty() || box.height() < size * 0.8) return;
    context.saveGState();
    context.clipToRect(box);
    context.showText(text, Point{box.minX() + 4, box.minY() + std::min(box.height(), size * 1.4) - size * 0.35}, size);
    context.restoreGState();
}

}  // namespace

std::uint32_t Desktop::addHostWindow(const std::shared_ptr<WindowServerRecord>& record) {
    std::lock_guard lock(mutex_);
    std::erase_if(hostWindows_, [](const auto& weak) { return weak.expired(); });
    hostWindows_.push_back(record);
    return nextWindow_++;
}

std::optional<Image> Desktop::renderDisplay(std::uint32_t displayId) {
    std::lock_guard lock(mutex_);
    for (const Display& display : displays_) {
        if (display.id != displayId) continue;
        const int width = static_cast<int>(display.bounds.width() * display.scale);
        const int height = static_cast<int>(display.bounds.height() * display.scale);
        Composition screen;
        screen.capture = false;
        screen.pointer = true;
        return composeLocked(display.bounds, width, height, screen);
    }
    return std::nullopt;
}

Image Desktop::composeLocked(const Rect& area, int width, int height, const Composition& what) {
    GraphicsContext context(width, height, 1);
    // From here on: global points, top-left origin, y downwards.
    context.scaleCTM(area.width() > 0 ? width / area.width() : 1, area.height() > 0 ? height / area.height() : 1);
    context.translateCTM(0, area.height());
    context.scaleCTM(1, -1);
    context.translateCTM(-area.minX(), -area.minY());
    context.setFillColor(colorFromRGB(kDesktopColor));
    context.fillRect(area);

    const auto excluded = [&](std::uint32_t number) {
        return std::find(what.excluded.begin(), what.excluded.end(), number) != what.excluded.end();
    };
    const auto drawElements = [&](auto& self, const Node& parent) -> void {
        for (std::uint64_t id : parent.children) {
            const Node* child = node(id);
            if (child == nullptr || !isExposed(*child) || isHidden(*child)) continue;
            if (child->frame && !child->frame->isEmpty()) {
                const Rect& box = *child->frame;
                context.setFillColor(Color{1, 1, 1, 0.35});
                context.fillRect(box);
                context.setLineWidth(1);
                context.setStrokeColor(Color{0.25, 0.27, 0.3, 0.8});
                context.strokeRect(box);
                context.setFillColor(Color{0.08, 0.08, 0.1, 1});
                drawLabel(context, label(*child), box, 12);
            }
            self(self, *child);
        }
    };
    const auto drawWindow = [&](const Window& window) {
        const Node& windowNode = nodes_.at(window.node);
        const Rect frame = windowNode.frame.value_or(Rect{});
        if (frame.isEmpty()) return;
        context.setFillColor(colorFromRGB(window.color));
        context.fillRect(frame);
        if (frame.height() > 2 * kTitleBar) {
            const Rect bar = makeRect(frame.minX(), frame.minY(), frame.width(), kTitleBar);
            context.setFillColor(Color{0.86, 0.87, 0.89, 1});
            context.fillRect(bar);
            context.setFillColor(Color{0.15, 0.15, 0.17, 1});
            drawLabel(context, label(windowNode), makeRect(bar.minX() + 60, bar.minY(), bar.width() - 60, kTitleBar), 13);
        }
        drawElements(drawElements, windowNode);
        context.setLineWidth(1);
        context.setStrokeColor(Color{0, 0, 0, 0.45});
        context.strokeRect(makeRect(frame.minX() + 0.5, frame.minY() + 0.5, frame.width() - 1, frame.height() - 1));
    };
    const auto drawHost = [&](const WindowServerRecord& record) {
        std::lock_guard lock(record.mutex);
        if (what.capture && record.sharingType == WindowSharingType::none) return;
        context.drawImage(flipped(record.frame), record.backing);
    };
    std::vector<std::shared_ptr<WindowServerRecord>> hosts;
    for (const auto& weak : hostWindows_) {
        if (auto record = weak.lock()) hosts.push_back(std::move(record));
    }

    const auto finish = [&] {
        if (what.pointer) drawPointer(context, pointer_);
        return context.image();
    };
    if (what.onlyWindow) {
        if (const auto it = windows_.find(*what.onlyWindow); it != windows_.end()) drawWindow(it->second);
        for (const auto& record : hosts) {
            if (record->number == *what.onlyWindow) drawHost(*record);
        }
        return finish();
    }
    std::vector<std::uint32_t> order = orderedWindows();
    std::reverse(order.begin(), order.end());  // back to front
    for (std::uint32_t number : order) {
        const Window& window = windows_.at(number);
        if (excluded(number) || !isOnScreen(window) || (what.capture && !window.sharable)) continue;
        drawWindow(window);
    }
    struct Host {
        int level;
        bool visible;
        const WindowServerRecord* record;
    };
    std::vector<Host> stack;
    for (const auto& record : hosts) {
        std::lock_guard lock(record->mutex);
        stack.push_back({record->level, record->visible, record.get()});
    }
    std::stable_sort(stack.begin(), stack.end(), [](const Host& a, const Host& b) { return a.level < b.level; });
    for (const Host& host : stack) {
        if (host.visible && !excluded(host.record->number)) drawHost(*host.record);
    }
    return finish();
}

}  // namespace sim

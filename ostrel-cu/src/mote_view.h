#pragma once
// The view that draws the cursor overlay's mote: a breathing body with a glow, a wavy tail, cilia
// and an eye, pointing in its direction of travel. Its fields are the main thread's.
#include "platform/graphics.h"
#include "platform/window.h"

namespace ostrel {

class MoteView : public platform::View {
public:
    explicit MoteView(const platform::Rect& frame) : platform::View(frame) {}

    double t = 0;        // animation time in seconds
    double heading = 0;  // direction of travel in radians, in the top-left space (y downwards)
    double speed = 0;    // points per second
    double pulse = 0;    // 1 after a move, falling to 0
    const platform::Color accent = platform::colorWithCalibratedRed(139 / 255.0, 108 / 255.0, 1.0, 1.0);

    bool isOpaque() const override { return false; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    // The drawing itself, with the reduce-motion setting given.
    void draw(platform::GraphicsContext& context, bool reduceMotion) const;
};

}  // namespace ostrel

#include "mote_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/workspace.h"

namespace ostrel {

using platform::Color;
using platform::GraphicsContext;

void MoteView::drawRect(GraphicsContext& context, const platform::Rect&) {
    draw(context, platform::workspace::accessibilityDisplayShouldReduceMotion());
}

void MoteView::draw(GraphicsContext& context, bool reduce) const {
    constexpr double pi = std::numbers::pi;
    context.setShouldAntialias(true);
    const platform::Rect box = bounds();
    const double cx = box.minX() + box.width() / 2;
    const double cy = box.minY() + box.height() / 2;
    const double p = pulse;

    const double g = reduce ? 1 : 1 + 0.04 * std::sin(2.4 * t);
    const double s = std::min(0.0012 * speed, 0.34);
    const double rx = 11 * g * (1 + s) * (1 + 0.18 * p);
    const double ry = 8 * g * (1 - 0.55 * s) * (1 + 0.18 * p);

    // The glow, in view space.
    if (const auto glow = platform::CGGradientCreateWithColors(
            {accent.withAlphaComponent(0.42 + 0.3 * p), accent.withAlphaComponent(0.14), accent.withAlphaComponent(0)},
            {0, 0.5, 1})) {
        context.drawRadialGradient(*glow, {cx, cy}, 4, {cx, cy}, 34, 0);
    }

    // From here +x points in the direction of travel.
    context.saveGState();
    context.translateCTM(cx, cy);
    context.scaleCTM(1, -1);
    context.rotateCTM(heading);

    // Tail.
    const double length = 0.05 * speed < 22 ? 0.05 * speed + 16 : 38;
    const double amplitude = reduce ? 0 : std::min(0.012 * speed, 5.0) + 1.6;
    context.beginPath();
    context.moveToPoint(-0.8 * rx, 0);
    for (int i = 1; i <= 14; ++i) {
        const double u = i / 14.0;
        context.addLineToPoint(-(length * u + 0.8 * rx), u * amplitude * std::sin(8.7 * t - 4.8 * u));
    }
    context.setLineCap(platform::LineCap::round);
    context.setLineJoin(platform::LineJoin::round);
    context.setStrokeColor(accent.withAlphaComponent(0.95));
    context.setLineWidth(2.2);
    context.strokePath();

    // Body outline, wobbling unless motion is reduced.
    const auto outline = [&] {
        const auto w = [&](double a) {
            return reduce ? 1.0 : 1 + 0.06 * std::sin(4.2 * t + 3 * a) + 0.04 * std::sin(-6.2 * t + 5 * a);
        };
        context.beginPath();
        context.moveToPoint(w(0) * rx, 0);
        for (int i = 1; i <= 22; ++i) {
            const double a = 2 * pi * i / 22;
            context.addLineToPoint(w(a) * std::cos(a) * rx, w(a) * std::sin(a) * ry);
        }
        context.closePath();
    };
    outline();
    context.setFillColor(accent.withAlphaComponent(0.28));
    context.fillPath();
    outline();
    context.setStrokeColor(platform::whiteColor().withAlphaComponent(0.85));
    context.setLineWidth(3);
    context.strokePath();
    outline();
    context.setStrokeColor(accent);
    context.setLineWidth(1.6);
    context.strokePath();

    // Cilia: seven, none at the back.
    if (!reduce) {
        context.beginPath();
        for (int l = 0; l <= 9; ++l) {
            const double a = 2 * pi * l / 10;
            if (std::cos(a) < -0.72) continue;
            const double b = 0.45 * std::sin(1.7 * l + 7 * t);
            const double x0 = std::cos(a) * rx;
            const double y0 = std::sin(a) * ry;
            context.moveToPoint(x0, y0);
            context.addLineToPoint(x0 + 3.4 * std::cos(a + b), y0 + 3.4 * std::sin(a + b));
        }
        context.setStrokeColor(accent.withAlphaComponent(0.55));
        context.setLineWidth(1);
        context.strokePath();
    }

    // Eye and pupil.
    const double ex = 4.2 + 1.6 * p;
    const double ey = 3.6 + 1.4 * p;
    context.setFillColor(platform::colorWithCalibratedRed(246 / 255.0, 239 / 255.0, 228 / 255.0, 1));
    context.fillEllipseInRect(platform::makeRect(0.22 * rx - ex, -ey, 2 * ex, 2 * ey));
    const double r = 1.7 + 0.6 * p;
    context.setFillColor(platform::colorWithCalibratedRed(11 / 255.0, 11 / 255.0, 15 / 255.0, 1));
    context.fillEllipseInRect(platform::makeRect(0.3 * rx - r, -r, 2 * r, 2 * r));

    context.restoreGState();
}

}  // namespace ostrel

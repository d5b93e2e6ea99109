// The mote's drawing, rendered into a bitmap: pixels that its geometry fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "mote_view.h"
#include "png_decode.h"

namespace {

using ostrel::MoteView;
using platform::Image;
using testsupport::alphaAt;
using testsupport::rgbAt;

constexpr double kScale = 2;
constexpr std::uint32_t kEye = 0xf6efe4;    // 246, 239, 228
constexpr std::uint32_t kPupil = 0x0b0b0f;  // 11, 11, 15

struct Mote {
    double heading = 0;
    double speed = 0;
    double pulse = 0;
    double t = 0;
    bool reduce = true;
};

Image render(const Mote& m) {
    MoteView view(platform::makeRect(0, 0, 96, 96));
    view.heading = m.heading;
    view.speed = m.speed;
    view.pulse = m.pulse;
    view.t = m.t;
    platform::GraphicsContext context(static_cast<int>(96 * kScale), static_cast<int>(96 * kScale), kScale);
    view.draw(context, m.reduce);
    return context.image();
}

// A point in points from the view's centre, y downwards as on the screen, to its pixel.
struct At {
    int x, y;
};
At at(double x, double y) {
    return At{static_cast<int>(std::floor((48 + x) * kScale)), static_cast<int>(std::floor((48 + y) * kScale))};
}
std::uint32_t rgb(const Image& image, double x, double y) { return rgbAt(image, at(x, y).x, at(x, y).y); }
int alpha(const Image& image, double x, double y) { return alphaAt(image, at(x, y).x, at(x, y).y); }

TEST(MoteView, EyeAndPupilSitAtTheFrontOfTheBody) {
    // rx = 11 at rest: the eye's centre 0.22 rx ahead of the body's, the pupil's 0.3 rx; with a
    // full pulse both grow with the body (rx = 11 * 1.18).
    for (const Mote& m : {Mote{}, Mote{.pulse = 1}, Mote{.reduce = false}}) {
        SCOPED_TRACE(testing::Message() << "pulse " << m.pulse << ", reduce " << m.reduce);
        const double rx = 11 * (1 + 0.18 * m.pulse);
        const Image image = render(m);
        EXPECT_EQ(rgb(image, 0.3 * rx, 0), kPupil);
        EXPECT_EQ(alpha(image, 0.3 * rx, 0), 255);
        EXPECT_EQ(rgb(image, 0.22 * rx - 2.2, 0), kEye);  // behind the pupil, inside the eye
        EXPECT_EQ(rgb(image, 0.22 * rx, -(3.6 + 1.4 * m.pulse) + 1), kEye);  // a point inside the eye's top
    }
}

TEST(MoteView, BodyTurnsWithTheHeading) {
    // Heading a quarter turn: travelling down the screen, so the pupil sits below the centre and the
    // tail points up.
    const Image ahead = render(Mote{});
    const Image down = render(Mote{.heading = std::numbers::pi / 2});
    EXPECT_EQ(rgb(down, 0, 3.3), kPupil);
    EXPECT_NE(rgb(down, 3.3, 0), kPupil);
    EXPECT_EQ(rgb(ahead, 3.3, 0), kPupil);
    // The tail (16 points from 0.8 rx behind the centre at rest) in the accent colour.
    EXPECT_GE(alpha(ahead, -20, 0), 230);
    EXPECT_GE(alpha(down, 0, -20), 230);
    EXPECT_LT(alpha(ahead, 0, -20), 200);
    EXPECT_LT(alpha(down, -20, 0), 200);
}

TEST(MoteView, GlowFadesOutwardsToNothingPastItsRadius) {
    for (const Mote& m : {Mote{}, Mote{.pulse = 1}}) {
        const Image image = render(m);
        int previous = 256;
        for (double r = 12; r <= 32; r += 4) {
            const int a = alpha(image, 0, -r);  // straight above: nothing but the glow
            EXPECT_LT(a, previous) << "at " << r;
            previous = a;
        }
        EXPECT_GT(alpha(image, 0, -12), 40);
        EXPECT_EQ(alpha(image, 0, -35), 0);
        EXPECT_EQ(alpha(image, 30, 30), 0);
    }
    // A full pulse makes the inner glow stronger.
    EXPECT_GT(alpha(render(Mote{.pulse = 1}), 0, -12), alpha(render(Mote{}), 0, -12));
}

TEST(MoteView, SevenCiliaAtTheFrontAndSidesNoneWithReducedMotion) {
    const Image full = render(Mote{.reduce = false});
    const Image reduced = render(Mote{.reduce = true});
    int cilia = 0;
    for (int l = 0; l <= 9; ++l) {
        const double a = 2 * std::numbers::pi * l / 10;
        if (std::cos(a) < -0.72) continue;
        ++cilia;
        // Near the tip of cilium l at t = 0; the glow there alone is what a point as far from the
        // centre straight below shows.
        const double b = 0.45 * std::sin(1.7 * l);
        const double x = std::cos(a) * 11 + 3.0 * std::cos(a + b);
        const double y = std::sin(a) * 8 + 3.0 * std::sin(a + b);
        const double glowOnly = alpha(reduced, 0, std::hypot(x, y));
        SCOPED_TRACE(l);
        // The drawing flips the view's y, so its y runs down the screen like ours.
        EXPECT_GE(alpha(full, x, y) - glowOnly, 25);
        EXPECT_LE(std::abs(alpha(reduced, x, y) - glowOnly), 3);
    }
    EXPECT_EQ(cilia, 7);
}

}  // namespace

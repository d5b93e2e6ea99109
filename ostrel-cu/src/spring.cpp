#include "spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel {

void springStep(double& position, double& velocity, double target, double stiffness) {
    const double damping = 2 * std::sqrt(stiffness);
    velocity += (stiffness * (target - position) - damping * velocity) * kOverlayStep;
    position += velocity * kOverlayStep;
}

double turnHeading(double heading, double vx, double vy) {
    if (std::hypot(vx, vy) <= 8) return heading;
    double d = std::atan2(vy, vx) - heading;
    while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
    while (d < -std::numbers::pi) d += 2 * std::numbers::pi;
    return heading + 0.2 * d;
}

double fadePulse(double pulse) { return std::max(pulse - 0.043333333333333335, 0.0); }

}  // namespace ostrel

#pragma once
// The overlay's motion, one fixed 1/60 s step at a time: a critically damped spring per axis, the
// heading that turns towards the direction of travel, and the pulse that fades after a move.

namespace ostrel {

inline constexpr double kOverlayStep = 1.0 / 60.0;

// Spring stiffness per unit mass; stiffer when the system asks for reduced motion.
inline double springStiffness(bool reduceMotion) { return reduceMotion ? 400 : 140; }

// One step of one axis with critical damping: the velocity first, then the position from the new
// velocity (this order keeps the fixed-step spring from overshooting).
void springStep(double& position, double& velocity, double target, double stiffness);

// Turns the heading a fifth of the way towards the direction of (vx, vy) along the shorter way
// round; above 8 points per second only, so that a mote at rest keeps pointing where it went.
double turnHeading(double heading, double vx, double vy);

// One step of the pulse's fall from 1 to 0, which takes 24 steps.
double fadePulse(double pulse);

}  // namespace ostrel

// The largest stock radius of rotary and fourth-axis output, in inches: what
// the rotary attachment holds (2.125001) and the fourth axis turns (2.5).
#pragma once

namespace RotaryLimits {

constexpr double MaxCylinderRadius = 2.125001;
constexpr double Max4thAxisRadius = 2.5;

} // namespace RotaryLimits

// Heights, speeds and limits that the drill, raster and vector pieces and the
// newer line's script share.
#pragma once

namespace PieceLimits {

// Heights above the surface (negative depths) and the velocity of moves in
// the air, inches and inches per second.
constexpr double ApproachHeight = -0.1;
constexpr double TravelHeight = -0.25;
constexpr double AirVelocity = 3.0;
constexpr double MaxOvercut = 0.05;
// More passes than this is a broken element or bit, not a cut.
constexpr double MaxPasses = 10000;
// One turn of the rotary stock and of the fourth axis, in inches.
constexpr double RotaryCircumference = double(8.497f);
constexpr double FourthAxisCircumference = 18.84955592153876;

} // namespace PieceLimits

// The rotary jig's keep-out lengths along a blank, in inches: the head and
// tail regions the chuck and the tail stock hold, and the ramp between a
// keep-out and the carving zone. The machine's values, each with a hair
// added so that a conversion to units does not fall one short.
#pragma once

namespace RotaryKeepOut {
constexpr double HeadRegion = 0.5 + 0.000001;
constexpr double TailRegion = 0.3 + 0.000001;
constexpr double PartingRegion = 0.1 + 0.000001;
} // namespace RotaryKeepOut

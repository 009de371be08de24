// The formatted numbers of constraint descriptions ("%d/%.2f" with the lock
// for a coordinate that is not constant, else "%.2f"), built in one
// process-wide ring so that several can be passed to one format call.
#pragma once

namespace ConsText {

// value / scale formatted with or without its lock.
const char* coord(int lock, double value, double scale = 128.0);
// A plain formatted number in the same ring.
const char* number(const char* format, double value);

} // namespace ConsText

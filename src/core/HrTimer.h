// The wall-clock time base in microseconds that render-cache costs and the
// performance lines are measured in.
#pragma once

#include <cstdint>

// Microseconds since the epoch (seconds * 1,000,000 + microseconds).
int64_t hrTimer();

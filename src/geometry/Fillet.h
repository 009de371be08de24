// Closes the gap, or rounds the corner, between the end of one path segment
// and the start of the next.
#pragma once

#include "geometry/Segment.h"

#include <QList>

namespace TykMath {

enum FilletType { FilletCorner = 0, FilletStraight = 1, FilletRound = 2 };

// New segments from first's end to second's start, owned by the caller; empty
// when no fillet of that type can be made.
QList<Segment*> makeFillet(const Segment* first, const Segment* second, int type);

} // namespace TykMath

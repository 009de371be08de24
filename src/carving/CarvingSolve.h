// The searches behind typing a new width, height or angle for a constrained
// figure: one side of the outline is moved by a shift, the constraints carry
// the rest along, and the shift is halved until the extent matches. A failed
// search leaves the figure as it was.
#pragma once

#include "core/Dim.h"

class Carving;
class Vertex;

// The width (x extent of the outline points) brought to the target.
bool solveWidthChange(Carving* carving, const Dim& target);
// The same with a hint vertex that alone is moved while it lies on an extreme.
bool solveAngleChange(Carving* carving, const Dim& target, Vertex* hint);
// The height (y extent); the hint may be null.
bool solveHeightChange(Carving* carving, const Dim& target, Vertex* hint);

// Batches of side moves in progress: a search started from within another
// search's moves ignores its hint.
int moveBatchCount();

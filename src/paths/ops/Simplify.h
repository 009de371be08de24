// Simplification of a carving's outline into a new carving of few lines and
// cubic Beziers (the fitting itself is paths/OutlineSimplify).
#pragma once

class Carving;

// A new vector outline named "Simplified" on the carving's board and face,
// fitted within the tolerance (board units), keeping corners sharper than
// cornerAngle degrees, with the source cut's bit and depth; it is selected.
// Null without a board, for an outline too small, or when nothing fits. The
// source is left unchanged.
Carving* simplifyCarving(Carving* carving, double tolerance, double cornerAngle);

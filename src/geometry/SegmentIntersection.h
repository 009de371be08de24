// Where two path segments cross: at most one point, the first crossing found.
#pragma once

#include "geometry/Arc.h"
#include "geometry/Bezier.h"
#include "geometry/Line.h"
#include "geometry/PolyBezier.h"

namespace TykMath {

bool connected(const Segment* a, const Segment* b, double tol);
// Dispatches on the kinds; at may be null in every query.
bool findIntersection(const Segment* a, const Segment* b, Point2d* at);

bool intersection(const Line* a, const Line* b, Point2d* at);
bool intersection(const Line* a, const Arc* b, Point2d* at);
bool intersection(const Line* a, const Bezier* b, Point2d* at);
bool intersection(const Line* a, const PolyBezier* b, Point2d* at);
bool intersection(const Arc* a, const Line* b, Point2d* at);
bool intersection(const Arc* a, const Arc* b, Point2d* at);
bool intersection(const Arc* a, const Bezier* b, Point2d* at);
bool intersection(const Arc* a, const PolyBezier* b, Point2d* at);
bool intersection(const Bezier* a, const Line* b, Point2d* at);
bool intersection(const Bezier* a, const Arc* b, Point2d* at);
// The Bezier clipping search.
bool intersection(const Bezier* a, const Bezier* b, Point2d* at);
bool intersection(const Bezier* a, const PolyBezier* b, Point2d* at);
bool intersection(const PolyBezier* a, const Line* b, Point2d* at);
bool intersection(const PolyBezier* a, const Arc* b, Point2d* at);
bool intersection(const PolyBezier* a, const Bezier* b, Point2d* at);
bool intersection(const PolyBezier* a, const PolyBezier* b, Point2d* at);

// The arc as cubic pieces of at most 11.25 degrees, from its start in its direction.
QList<Bezier> arcToBeziers(const Arc* arc);

} // namespace TykMath

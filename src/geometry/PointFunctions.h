// Free functions on plane points: distances, angles, turns, mirrors and the
// circle through three points.
#pragma once

#include "geometry/Point2d.h"
#include "geometry/Point3d.h"

namespace TykMath {

// flip(): 0 mirrors x about a vertical line, anything else mirrors y.
enum Axis { XAxis = 0, YAxis = 1 };

double pointDistanceSquared(const Point2d& a, const Point2d& b);
double pointDistance(const Point2d& a, const Point2d& b);
Point2d midPoint(const Point2d& a, const Point2d& b);
Point3d midPoint(const Point3d& a, const Point3d& b);
// Direction of b - a in [0, 2π), growing clockwise when y points up; 0 for a zero vector.
double slopeAngle(const Point2d& a, const Point2d& b);
double slopeAngle(const Vector2d& v);
void translate(Point2d& p, double dx, double dy);
void scale(Point2d& p, double sx, double sy);
// Turns p about centre; a positive angle is counter-clockwise when y points up.
void rotate(Point2d& p, const Point2d& centre, double angle);
void flip(Point2d& p, double value, int axis);
// Centre of the circle through a, b and c; false (and a NaN centre) when they are collinear.
bool findCenter(const Point2d& a, const Point2d& b, const Point2d& c, Point2d* centre);

} // namespace TykMath

// The older picking helpers in space and the planar helpers of the vertex,
// constraint and board-editor code.
#pragma once

#include "geometry/legacy/Plane3d.h"
#include "geometry/legacy/Point3d.h"
#include "geometry/legacy/Vector3d.h"

Point3d<double> closestPoint(const Vector3d<double>& s, const Point3d<double>& q);
// From a point of s1 to a point of s2.
Vector3d<double> shortestSpan(const Vector3d<double>& s1, const Vector3d<double>& s2);
// False when both ends lie strictly on one side; out may be null.
bool planeIntersect(const Vector3d<double>& s, const Plane3d& plane, Point3d<double>* out);

// Direction of (x2, y2) seen from (x1, y1) in [0, 2π); positive y differences
// fall in the upper half of the range.
double calcAngle(double x1, double y1, double x2, double y2);
// The centre of the circle through three points; false (outputs untouched) when collinear.
bool findCenter(double x1, double y1, double x2, double y2, double x3, double y3, double* xc, double* yc);
// The meeting point of the infinite lines through 1-2 and 3-4.
bool findIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double* x, double* y);

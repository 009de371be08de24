// Least-squares fitting of cubic Beziers to a run of points (Schneider's method): as few
// cubics as keep every point within a tolerance, for the curved stretches of simplified
// outlines and the spans of refitted offsets.
#pragma once

#include <QList>
#include <QPointF>

// Fits points[first .. last] (first < last) and appends four points per cubic (start, first
// handle point, second handle point, end) to out. t1 is the unit tangent at the first point
// pointing into the run, t2 the one at the last point pointing back into it (zero gives a
// handle of no length). depth is 0 from outside; beyond 40 levels a run is closed by the
// two-point cubic whatever its error.
void fitCubicBeziers(const QList<QPointF>& points, int first, int last, QList<QPointF>& out, int depth,
                     const QPointF& t1, const QPointF& t2, double tolerance);
// The cubic through points[first] and points[last] with handles along t1 and t2 that best fits
// the run at the parameters u (one per point of the run).
void fitBezierHandles(const QList<QPointF>& points, int first, int last, const QList<double>& u,
                      const QPointF& t1, const QPointF& t2, QPointF bezier[4]);
// The largest distance of an interior point from the cubic at its parameter, and that point's
// index (the later one on a tie; the middle of the run when there is no interior point).
double bezierFitError(const QList<QPointF>& points, int first, int last, const QPointF bezier[4],
                      const QList<double>& u, int* worst);

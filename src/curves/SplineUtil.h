// The Bezier and arc toolkit: lines, arcs, ellipses and cubic Beziers turned into point lists,
// and single cubic Beziers evaluated, bounded, cut at a coordinate and split. A Bezier is an
// array of four points: start, first control, second control, end.
#pragma once

#include "curves/DoublePoint.h"
#include "curves/DoubleRect.h"
#include "geometry/Point3d.h"
#include "geometry/legacy/Point3d.h"

#include <QList>

class SplineUtil {
public:
    enum Axis { X = 0, Y = 1 };

    static void plotLine(QList<TykMath::Point3d>& list, DoublePoint from, DoublePoint to, double step,
                         bool addEnd);
    static void plotArc(QList<TykMath::Point3d>& list, DoublePoint centre, double radius, double startAngle,
                        double endAngle, double step, bool clockwise, bool addEnd);
    static void plotBez(QList<TykMath::Point3d>& list, const DoublePoint* bezier, double scale, double step,
                        bool addEnd);
    static void plotEllipse(QList<TykMath::Point3d>& list, DoublePoint centre, DoublePoint axisEnd,
                            double ratio, double tolerance);
    // Fits cubic Beziers and lines to the points, front to back, consuming the list as it goes;
    // each cubic appends its four control points to out, each line its start twice and its end
    // twice. Fewer than two points give nothing.
    static void splineFit(QList<Point3d<double>>& points, QList<DoublePoint>* out, double tolerance);
    static DoublePoint eval(const DoublePoint* bezier, double t);
    static DoubleRect bezierBoundingBox(const DoublePoint* bezier);
    // Parameters strictly inside (1e-6, 0.999999) where the chosen coordinate equals v; t has
    // three slots, all set to 0 first.
    static bool findIntersection(Axis axis, double v, const DoublePoint* bezier, double* t);
    // De Casteljau at t: bezier becomes the part before t, second the part after.
    static void splitBezier(DoublePoint* bezier, DoublePoint* second, double t);
    // Splits at the curve point nearest p among the parameters where x (else y) matches p,
    // when it lies within tolerance of p.
    static bool splitBezier(DoublePoint p, DoublePoint* bezier, DoublePoint* second, double tolerance);
};

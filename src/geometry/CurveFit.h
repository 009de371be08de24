// Fits one straight or cubic Bezier piece to the front of a run of points
// (least-squares tangent lengths, Newton reparametrisation, split at the worst
// point): how traced and drawn outlines become splines.
#pragma once

#include "geometry/legacy/Point3d.h"

#include <QList>

struct ErrorStruct {
    double maxError = 0.0;
    double meanError = 0.0;
    double rmsError = 0.0;
    int maxIndex = 0;
};

enum FitKind { FitLine = 1, FitCubic = 3 };

// Fits points 0 … last (last ≥ 1) and returns the index where the piece ends.
// tangent is in and out: a non-zero value is the start tangent; on return it
// holds the forward tangent at the returned point. out receives the start and
// end of a straight piece, or start, two control points and end of a cubic.
int fitSpline(const QList<Point3d<double>>& points, int last, Point3d<double>* tangent, double errorLimit,
              double lineLimit, ErrorStruct* error, int* kind, Point3d<double>* out);

// The forward tangent estimate at index k (x-y unit direction, z slope).
Point3d<double> estimateTangent(const QList<Point3d<double>>& points, int k);

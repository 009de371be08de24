// Repairs a glyph's outline before it is carved: overlapping contours are
// merged so they do not carve as holes, and a family without a bold face is
// thickened by stroking.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

class GlyphRepair {
public:
    // Merges overlapping contours, then thickens by width when embolden is set;
    // answers whether the contours were merged.
    static bool repair(QPainterPath& path, bool embolden, double width);

    // Whether the outline's contours cross or nest with one orientation in a
    // way that the odd-even and winding fills disagree on.
    static bool needsMerge(const QPainterPath& path);
    static void merge(QPainterPath& path);
    static void thicken(QPainterPath& path, double width);

    // The absolute sum of the signed areas of the flattened contours.
    static double glyphOutlineArea(const QPainterPath& path);
    static double signedArea(const QPolygonF& polygon);
    // Douglas-Peucker: marks the points strictly between first and last that
    // stay within the tolerance; the caller marks the ends.
    static void simplifyKeepMarks(const QList<QPointF>& points, int first, int last, QList<bool>& keep,
                                  double tolerance);

private:
    static bool fillRulesDisagree(const QPainterPath& path);
};

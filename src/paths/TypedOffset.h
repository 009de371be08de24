// The exact offset of a carving's outline: lines become parallel lines, arcs concentric arcs
// and Beziers chains of Beziers, rejoined at the corners (mitred, bevelled or rounded) and
// trimmed where they come too close to the outline. Callers fall back to polygon offsets when
// it fails.
//
// Distance sign: on a closed outline a positive distance moves inward and a negative one
// outward, whichever way the outline runs; on an open outline every segment moves along its
// left normal (-dy, dx) of travel.
#pragma once

#include "paths/TypedSegment.h"

#include <QList>
#include <QPointF>

#include <cstdint>

class Path;
class VertexCarving;

// Corner styles of the joints between offset segments (any other non-zero value bevels).
enum OffsetCornerStyle { CornerMitre = 0, CornerBevel = 1, CornerRound = 2 };

// The typed offset into segments (cleared first); open is written only on success. With merge
// set (and HB_NO_OFFSET_MERGE not "1"), the Bezier pieces of each offset curve are merged back.
// True when any segment results.
bool computeTypedOffset(VertexCarving& carving, QList<TypedSegment>& segments, bool* open, int cornerStyle,
                        bool merge, double distance);
// Appends the polyline of the segments: arcs about one point per unit, Beziers about one per
// unit of control polygon.
void flattenTypedSegments(const QList<TypedSegment>& segments, QList<QPointF>& points);
// Whether two edges of the polyline cross (touching and collinear overlaps do not count).
bool polylineSelfIntersects(const QList<QPointF>& points, bool closed);
// Whether the polyline runs both well inside and well outside the carving's outline.
bool offsetCrossesOutline(VertexCarving& carving, const QList<QPointF>& points);
// Appends the mitred exact offset to the raster path; false, leaving the path untouched, when
// it cannot be made, crosses itself or (closed) crosses the outline.
bool analyticOffsetToPath(VertexCarving& carving, double distance, Path* path);

// The work of the clearance trim on the calling thread since it started: the offset points it
// asked about and the outline edges it measured them against. A test's handle on its cost,
// which must stay near a few edges a point however long the outline is.
struct ClearanceWork {
    std::uint64_t points = 0;
    std::uint64_t edges = 0;
};
ClearanceWork clearanceWork();

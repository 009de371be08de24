// The carving offset: a new figure whose outline runs parallel to a source carving's at a
// signed distance, with a corner style where the offset neighbours of a corner part. It picks
// the most exact way that works: an oval is resized; lines, arcs and Beziers are offset
// exactly; closed outlines are refitted as offset Bezier chains; and anything else is offset
// as a polygon and rebuilt.
//
// Distance sign: a positive distance moves a closed outline inward and a negative one outward,
// whichever way it runs; an oval's half-axes grow by the distance (the opposite sense); on an
// open outline every segment moves along the left normal (-dy, dx) of its travel.
//
// The source is never changed. The result belongs to the source's board face, is selected and
// (except for an oval) named "Offset"; every edit made while building it is recorded on the
// board's undo history for the caller to group into its own step. Environment switches, read
// on every call: HB_OFFSET_TYPED_MIXED "0" sends closed outlines with Beziers straight to the
// Bezier fit; HB_OFFSET_TYPED_FORCE "1" accepts a typed offset of an outline with Beziers
// without the crossing checks; HB_NO_OFFSET_MERGE "1" keeps every offset Bezier piece.
#pragma once

#include "paths/CarvingPolygon.h"

class Carving;

// The corner styles (the path offset dialog's "Corner", "Bevel" and "Radius"); the polygon stage
// mitres any other value, the exact offsets bevel it.
enum CarvingCornerStyle { CarvingCornerMitre = 0, CarvingCornerBevel = 1, CarvingCornerRound = 2 };

// The new carving, or null when none could be made (no carving or board, an oval without its
// centre, a path whose centre lines cannot be made, an outline that samples to fewer than three
// points, an empty offset or a failed rebuild).
Carving* offsetCarving(Carving* carving, double distance, int cornerStyle);

// The exact offset turned into vertices, one per offset segment. mixed: the closed outline has
// Beziers as well as lines or arcs; such an offset is declined (null, with a debug line) when
// it crosses itself or the source outline, unless HB_OFFSET_TYPED_FORCE is "1".
Carving* typedOffsetCarving(Carving* carving, int cornerStyle, bool mixed, double distance);

// The polygon stage: the sampled outline (taken as closed) offset as a polygon with the corner
// style's joins, and rebuilt; only the piece with the most points is kept. With Beziers in the
// outline, the round-joined offset is refitted with Beziers first.
Carving* polygonOffsetCarving(Carving* carving, double distance, int cornerStyle);

// Adds to arcPoints the keys of the polygon points that lie within 2.5 units of a hint's circle.
void markArcPoints(const Polygon::RingSet& polygons, const QList<CarvingArc>& hints, PointKeySet& arcPoints);

// The arcs of the outline moved by the offset: each arc of radius r gives a hint of radius
// r + d when that exceeds 0.5, then one of r - d when that does.
QList<CarvingArc> offsetArcHints(const QList<CarvingArc>& arcs, double distance);

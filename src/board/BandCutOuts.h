// The pieces of the cut-out completion at a tile board's carve band: the
// band's edges, the outline runs between seams and where their tabs fall, and
// which side of an outline a cut's inset offsets to.
#pragma once

#include <QList>
#include <QPointF>

class Carving;

namespace BandCutOuts {

// The band of a tile board: its low and high edges (board units along y)
// and the board's units per inch.
struct Band {
    int low = 0;
    int high = 0;
    double upm = 128;
};

// A stretch of a piece's outline lying on a band edge.
struct Seam {
    double edge = 0;
    double start = 0;
    double end = 0;
};

// One segment of a sampled outline and the run of outline it belongs to
// (-1 when it lies on a seam).
struct NumberedSegment {
    QPointF a;
    QPointF b;
    int run = -1;
};

// The run of the segment nearest to the point (projection clamped to the
// segment, a segment of no length counting as its start, the first on ties);
// -1 without segments.
int nearestSegmentIndex(const QList<NumberedSegment>& segments, const QPointF& point);

// The carving's smooth path as a raster path, walked into points in board
// units; empty without a smooth path.
QList<QPointF> outlinePolygon(Carving* carving);

// Whether the current cut's inset offsets the carving's smooth path into the
// polygon: false when it cannot tell (no current cut, no inset, no smooth
// path, a polygon of two points or fewer, an offset of two points or fewer),
// else true with `inside` set by the even-odd test of the offset's middle
// point.
bool offsetLandsInside(Carving* carving, const QList<QPointF>& polygon, bool& inside);

// Even-odd point-in-polygon test.
bool pointInPolygon(const QList<QPointF>& polygon, const QPointF& point);

// The seams of a sampled outline on the band's edges, low edge first, each
// edge's merged left to right; t is the tolerance in y and for merging.
QList<Seam> findSeams(const QList<QPointF>& samples, const Band& band, double t);

// The tabs along a seam of half an inch or more: one per whole 24 inches of
// it, at least one, each in the middle of its share.
QList<QPointF> seamTabs(const Seam& seam, double upm);

// What completing one piece did, for its log line.
struct PieceTabs {
    bool completed = false;
    int kept = 0;
    int placed = 0;
    int onSeam = 0;
    int atEnds = 0;
    bool defaults = false;
};

// Completes one clipped piece of a cut-out: takes the source carving's name,
// cut settings and cut-out flags, keeps the source's tabs that still lie on
// the piece inside the band, and adds tabs along its seams and on outline runs
// left with fewer than two. Logs one line per piece.
PieceTabs completeCutOutPiece(const Band& band, Carving* piece, Carving* source);

} // namespace BandCutOuts

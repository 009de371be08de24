// Trimming a vector element's path to the board and the carve band before its
// operations are generated.
#include "compiler/Script4.h"

#include "compiler/CutElement.h"

#include "board/Board.h"
#include "core/BestEncoding.h"

#include <cmath>


namespace {

// A point is outside only beyond this slack; the cuts themselves use the
// bounds exactly.
constexpr double RangeSlack = 1e-9;
// First and last point closer than this in x and y: the run is a loop.
constexpr double ClosureTolerance = 1e-6;
// A segment's entry point this close to a piece's last point continues it.
constexpr double JoinTolerance = 1e-6;

// Axis 0 reads x and any other value reads y; z is never a clipping axis.
double along(const TykMath::Point3d& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

void setAlong(TykMath::Point3d& p, int axis, double v)
{
    (axis == 0 ? p.x : p.y) = v;
}

bool outside(const TykMath::Point3d& p, int axis, double lo, double hi)
{
    // A NaN coordinate compares false both ways and never counts as outside.
    const double v = along(p, axis);
    return v < lo - RangeSlack || v > hi + RangeSlack;
}

// z is interpolated with x and y, so a vertex made at a bound keeps the depth its segment had
// there.
TykMath::Point3d lerp(const TykMath::Point3d& a, const TykMath::Point3d& b, double t)
{
    return TykMath::Point3d(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

} // namespace

// One half-plane pass of polygon clipping. The loop comes without a repeated closing point,
// because the edge from last to first is formed by wrapping the index, and the result has none
// either. Side 0 keeps values from bound upwards, any other side keeps those up to bound; a point
// exactly on it is kept. Results are appended, so the caller passes empty lists.
void Script4::_clipLoopAtBound(const QList<TykMath::Point3d>& points, const QList<double>& offsets, int axis, int side,
                               QList<TykMath::Point3d>& outPoints, QList<double>& outOffsets, double bound)
{
    const qsizetype n = points.size();
    if (n < 1)
        return;
    auto inside = [&](const TykMath::Point3d& p) {
        const double v = along(p, axis);
        return side == 0 ? v >= bound : v <= bound;
    };
    auto offsetAt = [&](qsizetype i) { return i < offsets.size() ? offsets[i] : 0.0; };
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype prev = (i + n - 1) % n;
        const TykMath::Point3d& a = points[prev];
        const TykMath::Point3d& b = points[i];
        const bool inB = inside(b);
        // The ends lie on different sides, so their coordinates differ and the divisor is not
        // zero. From -2 to 6 with bound 0, t is 2 / 8 = 0.25.
        if (inB != inside(a)) {
            const double t = (bound - along(a, axis)) / (along(b, axis) - along(a, axis));
            TykMath::Point3d c = lerp(a, b, t);
            setAlong(c, axis, bound);
            outPoints.append(c);
            outOffsets.append(offsetAt(prev) + t * (offsetAt(i) - offsetAt(prev)));
        }
        // The crossing goes in before b, so an entering edge adds two points and a leaving edge
        // only the crossing.
        if (inB) {
            outPoints.append(b);
            outOffsets.append(offsetAt(i));
        }
    }
}

// Cuts an open run into the stretches that lie within lo and hi, working segment by segment on the
// parameter t from 0 to 1. Nothing is added along a bound: a run that leaves and returns gives two
// pieces. The lists pieces and pieceOffsets stay parallel.
void Script4::_clipRunToRange(const QList<TykMath::Point3d>& points, const QList<double>& offsets, int axis,
                              QList<QList<TykMath::Point3d>>& pieces, QList<QList<double>>& pieceOffsets, double lo,
                              double hi)
{
    QList<TykMath::Point3d> piece;
    QList<double> pieceOffs;
    // A piece of one point has no segment to cut and is dropped; the buffers are emptied in either
    // case.
    auto close = [&] {
        if (piece.size() >= 2) {
            pieces.append(piece);
            pieceOffsets.append(pieceOffs);
        }
        piece.clear();
        pieceOffs.clear();
    };
    auto offsetAt = [&](qsizetype i) { return i < offsets.size() ? offsets[i] : 0.0; };
    for (qsizetype j = 1; j < points.size(); ++j) {
        const TykMath::Point3d& p0 = points[j - 1];
        const TykMath::Point3d& p1 = points[j];
        const double a0 = along(p0, axis);
        const double d = along(p1, axis) - a0;
        double tEnter = 0, tExit = 1;
        // The bound each end was cut at, to land exactly on it.
        const double* enterBound = nullptr;
        const double* exitBound = nullptr;
        // A segment that does not move along the axis is wholly in or wholly out, and would divide
        // by zero below.
        if (d == 0) {
            if (a0 < lo || a0 > hi) {
                close();
                continue;
            }
        } else {
            // From -5 to 15 with a range of 0 to 10, d is 20, tLo 0.25 and tHi 0.75. Run the other
            // way the two come out swapped, hence loFirst.
            const double tLo = (lo - a0) / d;
            const double tHi = (hi - a0) / d;
            const bool loFirst = tLo <= tHi;
            const double tMin = loFirst ? tLo : tHi;
            const double tMax = loFirst ? tHi : tLo;
            if (tMin > 0) {
                tEnter = tMin;
                enterBound = loFirst ? &lo : &hi;
            }
            // A segment ending exactly on the bound has tMax = 1: its end is pinned to the bound,
            // but the piece stays open for the next segment.
            if (!(tMax > 1)) {
                tExit = tMax;
                exitBound = loFirst ? &hi : &lo;
            }
            // The segment misses the range. From -5 to -1 with lo = 0, tEnter is 5 / 4 = 1.25
            // while tExit is still 1.
            if (tEnter > tExit) {
                close();
                continue;
            }
        }
        TykMath::Point3d e = lerp(p0, p1, tEnter);
        TykMath::Point3d x = lerp(p0, p1, tExit);
        if (enterBound)
            setAlong(e, axis, *enterBound);
        if (exitBound)
            setAlong(x, axis, *exitBound);
        const double o0 = offsetAt(j - 1), o1 = offsetAt(j);
        const double eOff = o0 + tEnter * (o1 - o0);
        const double xOff = o0 + tExit * (o1 - o0);
        // Only x and y are compared, so a change of depth alone does not split a piece. When it
        // joins, the entry point is already the piece's last point and is not added again.
        const bool joins = !piece.isEmpty() && std::abs(piece.last().x - e.x) <= JoinTolerance &&
                           std::abs(piece.last().y - e.y) <= JoinTolerance;
        if (!joins) {
            close();
            piece.append(e);
            pieceOffs.append(eOff);
        }
        piece.append(x);
        pieceOffs.append(xOff);
        if (tExit < 1)
            close();
    }
    close();
}

// Trims the element in place to lo..hi on one axis. An element with no point outside is left
// untouched; one that lies wholly outside ends with no points.
void Script4::_clipToRange(VectorElement* element, int axis, bool supportLo, bool supportHi, double lo, double hi)
{
    if (!element)
        return;
    const qsizetype n = element->points.size();
    if (n < 2)
        return;
    // This refers to the element's own list, so the result is gathered in separate lists and
    // written back only after the last run has been read.
    const QList<TykMath::Point3d>& points = element->points;
    // Most cuts lie inside: the scan that says so is in the encoding this
    // processor runs best.
    const bool any = inBestEncoding([&]() HB_IN_CLONE {
        for (const TykMath::Point3d& p : points)
            if (outside(p, axis, lo, hi))
                return true;
        return false;
    });
    if (!any)
        return;
    element->clipped = true;

    // Each flush is the index where a new run starts. With 10 points and a flush at 4, the bounds
    // are 0, 4, 10 and the runs are 0 to 3 and 4 to 9.
    QList<qsizetype> bounds{0};
    for (int f : element->flushes)
        if (f > 0 && f < n)
            bounds.append(f);
    bounds.append(n);

    QList<TykMath::Point3d> newPoints;
    QList<double> newOffsets;
    QList<int> newFlushes;
    const bool cutOut = element->kind == CutElement::CutThru;
    for (qsizetype r = 0; r + 1 < bounds.size(); ++r) {
        const qsizetype s = bounds[r], e = bounds[r + 1];
        if (e - s < 2)
            continue;
        QList<TykMath::Point3d> run = points.mid(s, e - s);
        QList<double> offs;
        offs.reserve(run.size());
        for (qsizetype i = s; i < e; ++i)
            offs.append(element->depthOffset(i));

        // True when the run goes outside and each bound it passes has support. Passing both with
        // support at lo only gives false.
        bool onlyIntoSupport = false;
        if (supportLo || supportHi) {
            bool below = false, above = false;
            for (const TykMath::Point3d& p : run) {
                const double v = along(p, axis);
                below = below || v < lo - RangeSlack;
                above = above || v > hi + RangeSlack;
            }
            onlyIntoSupport = (below || above) && (!below || supportLo) && (!above || supportHi);
        }
        const bool closed = std::abs(run.first().x - run.last().x) < ClosureTolerance &&
                            std::abs(run.first().y - run.last().y) < ClosureTolerance;

        QList<QList<TykMath::Point3d>> pieces;
        QList<QList<double>> pieceOffsets;
        // Loops clipped as areas are closed again along the bound. A CutThru loop that passes an
        // unsupported bound is instead cut into open pieces, so no cut is made along that bound.
        if (closed && (!cutOut || onlyIntoSupport)) {
            // The loop clipper wraps from last to first itself, so the repeated closing point has
            // to go; it is put back after both bounds are done.
            run.removeLast();
            offs.removeLast();
            QList<TykMath::Point3d> low, both;
            QList<double> lowOffs, bothOffs;
            _clipLoopAtBound(run, offs, axis, 0, low, lowOffs, lo);
            _clipLoopAtBound(low, lowOffs, axis, 1, both, bothOffs, hi);
            if (both.size() >= 3) {
                both.append(both.first());
                bothOffs.append(bothOffs.first());
                pieces.append(both);
                pieceOffsets.append(bothOffs);
            }
        } else {
            if (cutOut && closed && run.size() >= 3) {
                // Start the outline where it is outside, so the pieces inside
                // are whole and none is split where the outline began.
                const qsizetype m = run.size() - 1;
                // The loop A B C D A with C as its first outside point becomes C D A B C.
                for (qsizetype c = 0; c < m; ++c) {
                    if (!outside(run[c], axis, lo, hi))
                        continue;
                    QList<TykMath::Point3d> turned;
                    QList<double> turnedOffs;
                    for (qsizetype k = 0; k < m; ++k) {
                        turned.append(run[(c + k) % m]);
                        turnedOffs.append(offs[(c + k) % m]);
                    }
                    turned.append(run[c]);
                    turnedOffs.append(offs[c]);
                    run = turned;
                    offs = turnedOffs;
                    break;
                }
            }
            _clipRunToRange(run, offs, axis, pieces, pieceOffsets, lo, hi);
        }
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            if (pieces[k].size() < 2)
                continue;
            // Flushes mark only the starts after the first: pieces of 3 and 5 points give a single
            // flush at 3.
            if (!newPoints.isEmpty())
                newFlushes.append(int(newPoints.size()));
            newPoints.append(pieces[k]);
            newOffsets.append(pieceOffsets[k]);
        }
    }
    // The three lists are replaced together, because flushes index into the points and the offsets
    // match them one to one.
    element->points = newPoints;
    element->depthOffsets = newOffsets;
    element->flushes = newFlushes;
    double length = 0;
    for (qsizetype i = 1; i < newPoints.size(); ++i)
        length += newPoints[i - 1].distanceTo(newPoints[i]);
    element->length = length;
}

// Collects the limits _endVector applies: the carve band with its support flags, if there is one,
// and the size of face 0.
Script4::VectorClip Script4::_vectorClip(const Board* board)
{
    VectorClip clip;
    if (!board)
        return clip;
    clip.band = board->carveBandEmitY(clip.lo, clip.hi);
    if (clip.band) {
        clip.supportLo = board->carveBandSupportLo();
        clip.supportHi = board->carveBandSupportHi();
    }
    clip.board = true;
    clip.width = board->faceWidthUnits(0);
    clip.height = board->faceHeightUnits(0);
    return clip;
}

// The element must not be null. The band goes first, as only it has support flags; the face limits
// then trim what is left, x before y. setEnds comes last so that it works from the trimmed points,
// and it runs even when none remain.
void Script4::_endVector(VectorElement* element, const VectorClip& clip)
{
    if (clip.band)
        _clipToRange(element, 1, clip.supportLo, clip.supportHi, clip.lo, clip.hi);
    if (clip.board && element->points.size() >= 2) {
        _clipToRange(element, 0, false, false, 0, clip.width);
        if (element->points.size() >= 2)
            _clipToRange(element, 1, false, false, 0, clip.height);
    }
    element->setEnds();
}

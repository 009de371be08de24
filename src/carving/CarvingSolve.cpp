// The extent searches: shift one side, measure, roll back and halve.
#include "carving/CarvingSolve.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"

#include "constraints/EditCheckPoint.h"
#include "constraints/Vertex.h"

#include <cmath>

namespace {

using CarvingMeasure::along;
using CarvingMeasure::same;

// Above zero while search() is shifting a whole side; the constraints carried along by those moves
// may start another search, which reads this count.
int moveBatches = 0;

// The outline points with the smallest and the largest coordinate; ties go
// to the earlier vertex. False when there are none.
bool extremes(Carving* c, bool horizontal, Vertex** low, Vertex** high)
{
    *low = *high = nullptr;
    for (Vertex* v : c->vertices()) {
        if (v->vertexType != Vertex::OutlinePoint)
            continue;
        // The first outline point seeds both ends, so a figure with a single one has an extent of
        // 0.
        if (!*low) {
            *low = *high = v;
            continue;
        }
        const double at = along(v, horizontal);
        if (at < along(*low, horizontal) && !same(at, along(*low, horizontal)))
            *low = v;
        else if (at > along(*high, horizontal) && !same(at, along(*high, horizontal)))
            *high = v;
    }
    return *low != nullptr;
}

bool moveBy(Vertex* v, bool horizontal, double d)
{
    return v->move(v->ConsPoint::x + (horizontal ? d : 0), v->ConsPoint::y + (horizontal ? 0 : d), nullptr);
}

bool search(Carving* c, double target, Vertex* hint, bool horizontal)
{
    if (!c)
        return false;
    // Taken before the first move, so that a rollback leads back to the starting position.
    EditCheckPoint checkPoint(c->board() ? c->board()->undoHistory() : nullptr);
    bool hintInUse = hint && moveBatches == 0;
    // d is the shift under trial, lo and hi the bracket around it, s0 and l0 the low and high
    // edges before any move.
    double d = 0, lo = 0, hi = 0, s0 = 0, l0 = 0;
    Vertex* first0 = nullptr;
    Vertex* last0 = nullptr;
    // Pass 0 only measures and picks the first shift; each later pass judges the shift made by the
    // one before. No pass limit is set: the loop ends on a match or when halving no longer changes
    // d.
    for (int i = 0;; ++i) {
        double w = 0;
        // The two points that began as the extremes have changed places. Plain measuring would
        // report a positive extent for the turned-over figure.
        const bool turnedOver = i > 0 && along(first0, horizontal) > along(last0, horizontal) &&
                                !same(along(first0, horizontal), along(last0, horizontal));
        bool measured = false;
        if (turnedOver) {
            // Counts as too small for a target of 0 or more, so the search tries a larger shift.
            w = -1;
        } else {
            Vertex* low = nullptr;
            Vertex* high = nullptr;
            if (!extremes(c, horizontal, &low, &high))
                return i == 0 ? false : checkPoint.rollBack();
            w = along(high, horizontal) - along(low, horizontal);
            if (same(w, target))
                return true;
            if (i == 0) {
                d = target - w;
                // From 10 to 14 gives d = 4 in the bracket 0 to 4; from 10 to 4 gives d = -6 in
                // the bracket -6 to 0.
                if (d > 0 || same(d, 0))
                    lo = 0, hi = d;
                else
                    lo = d, hi = 0;
                s0 = along(low, horizontal);
                l0 = along(high, horizontal);
                first0 = low;
                last0 = high;
                measured = true;
            } else if (same(w, target + 0.01)) {
                return true;
            }
        }
        if (!measured) {
            // Shifts don't add up: each one is applied to the starting figure, and w was measured
            // before this undoes the last.
            checkPoint.rollBack();
            double bound = 0;
            // If the constraints answer a shift of 4 by moving the other side too, 10 becomes 18
            // instead of 14. Then hi = 4 and d = 2, which gives 14.
            if (w > target && !same(w, target)) {
                hi = d;
                d = (d + lo) / 2;
                bound = hi;
            } else {
                lo = d;
                d = (d + hi) / 2;
                bound = lo;
            }
            // The bracket has shrunk to the tolerance without a match. The rollback has already
            // been done, so false leaves the starting figure.
            if (same(d, bound))
                d = 0;
            if (same(d, 0))
                return false;
        }

        // A hint on the high edge moves by d, one on the low edge by -d, and the side batches are
        // skipped. On neither edge it is dropped for the rest of the search.
        if (hintInUse) {
            const double at = along(hint, horizontal);
            if (same(at, l0)) {
                moveBy(hint, horizontal, d);
                continue;
            }
            if (same(at, s0)) {
                moveBy(hint, horizontal, -d);
                continue;
            }
            hintInUse = false;
        }
        // Collected first: a move may carry other points onto an edge.
        QList<Vertex*> onHigh, onLow;
        for (Vertex* v : c->vertices()) {
            if (v->vertexType != Vertex::OutlinePoint)
                continue;
            if (same(along(v, horizontal), l0))
                onHigh.append(v);
            else if (same(along(v, horizontal), s0))
                onLow.append(v);
        }
        ++moveBatches;
        // The low side is tried only when no high point accepted its move; shifting it by -d asks
        // for the same change of extent.
        bool moved = false;
        for (Vertex* v : std::as_const(onHigh))
            moved = moveBy(v, horizontal, d) || moved;
        if (!moved)
            for (Vertex* v : std::as_const(onLow))
                moveBy(v, horizontal, -d);
        --moveBatches;
        hintInUse = false;
    }
}

} // namespace

bool solveWidthChange(Carving* carving, const Dim& target)
{
    return search(carving, target, nullptr, true);
}

bool solveAngleChange(Carving* carving, const Dim& target, Vertex* hint)
{
    // The target is compared with the x extent here too; no angle is converted on the way.
    return search(carving, target, hint, true);
}

bool solveHeightChange(Carving* carving, const Dim& target, Vertex* hint)
{
    return search(carving, target, hint, false);
}

int moveBatchCount()
{
    return moveBatches;
}

// Booleans over drawn outlines through the polygon engine.
#include "paths/ops/Boolean.h"

#include "carving/Carving.h"
#include "paths/CarvingPolygon.h"
#include "paths/ops/Reconstruct.h"

#include <algorithm>

// Samples each carving into one ring, runs the polygon engine on the rings, and turns each result
// ring back into a carving. Arcs, Beziers and their point keys are pooled over all sources,
// because one result ring can run along pieces of several of them.
QList<Carving*> boolCarvingOpMulti(const QList<Carving*>& carvings, int op)
{
    QList<Carving*> out;
    if (carvings.size() < 2 || !carvings.first())
        return out;

    QList<CarvingArc> arcs;
    PointKeySet arcPoints;
    QList<CarvingBezier> beziers;
    BezierPointMap bezierPoints;
    std::vector<Polygon::Ring> polygons;
    for (Carving* c : carvings) {
        arcs.append(collectCarvingArcs(c));
        Polygon::Ring ring = carvingToPolygon(c, arcPoints, beziers, bezierPoints);
        // The rings must all turn the same way for the NonZero fills below. Two overlapping
        // outlines wound +1 and -1 would sum to 0 where they overlap, and a union would leave that
        // area out.
        if (ring.size() > 2 && Polygon::area(ring) < 0)
            std::reverse(ring.begin(), ring.end());
        // Rings too small to use are stored as well, so that polygons[i] keeps matching
        // carvings[i].
        polygons.push_back(std::move(ring));
    }

    Carving* first = carvings.first();
    CarvingBoard* board = first->board();
    const int face = first->face();
    // Each ring becomes a carving of its own, and a ring that cannot be rebuilt is skipped without
    // stopping the rest.
    auto rebuild = [&](const Polygon::RingSet& rings, Carving* templateCarving) {
        for (const Polygon::Ring& ring : rings)
            if (Carving* c = reconstructCarving(board, face, ring, arcs, arcPoints, beziers, bezierPoints,
                                                templateCarving))
                out.append(c);
    };
    auto usable = [](const Polygon::Ring& r) { return r.size() > 2; };

    switch (op) {
    case CarvingDifference: {
        if (!usable(polygons[0]))
            break;
        Polygon::RingSet clips;
        // A ring without area has nothing to cut away, so it is left out and the difference goes
        // on.
        for (size_t i = 1; i < polygons.size(); ++i)
            if (usable(polygons[i]))
                clips.push_back(polygons[i]);
        rebuild(Polygon::boolean(Polygon::ClipType::Difference, {polygons[0]}, clips, Polygon::FillRule::NonZero),
                first);
        // With squares spanning 0..10 and 5..15 in x, the first pass leaves 0..5 and this one adds
        // 10..15.
        if (carvings.size() == 2 && usable(polygons[1])) {
            Polygon::RingSet otherClips;
            if (usable(polygons[0]))
                otherClips.push_back(polygons[0]);
            rebuild(Polygon::boolean(Polygon::ClipType::Difference, {polygons[1]}, otherClips,
                                     Polygon::FillRule::NonZero),
                    carvings[1]);
        }
        break;
    }
    case CarvingIntersection: {
        if (!usable(polygons[0]))
            break;
        Polygon::RingSet area{polygons[0]};
        // After step i, area holds what is common to rings 0..i, so once it is empty no later ring
        // can bring anything back.
        for (size_t i = 1; i < polygons.size() && !area.empty(); ++i) {
            // Unlike in a difference, a ring without area empties the whole result here.
            if (!usable(polygons[i])) {
                area.clear();
                break;
            }
            area = Polygon::boolean(Polygon::ClipType::Intersection, area, {polygons[i]}, Polygon::FillRule::NonZero);
        }
        rebuild(area, first);
        break;
    }
    default: {
        Polygon::RingSet subjects;
        for (const Polygon::Ring& r : polygons)
            if (usable(r))
                subjects.push_back(r);
        // Everything goes in as a subject with no clips, so the fill rule decides: under EvenOdd,
        // a spot inside two of three outlines drops out and a spot inside all three stays.
        if (op == CarvingUnion)
            rebuild(Polygon::boolean(Polygon::ClipType::Union, subjects, {}, Polygon::FillRule::NonZero), first);
        else
            rebuild(Polygon::boolean(Polygon::ClipType::Xor, subjects, {}, Polygon::FillRule::EvenOdd), first);
        break;
    }
    }
    return out;
}

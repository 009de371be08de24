// The shape builder's arrangement, hit test and commit.
#include "paths/ops/ShapeBuilder.h"

#include "carving/Carving.h"
#include "paths/CarvingPolygon.h"
#include "paths/ops/Reconstruct.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Cuts overlapping carvings into separate regions, finds the region under a point, and replaces
// the carvings with new outlines on commit. create flattens the carvings to polygons, filling the
// arc and Bezier tables that later let reconstructCarving recover the curves, then splits the
// shapes against one another and stores the regions. A region's index in that list is what the hit
// test returns and what commit expects. A successful commit removes the input carvings, so a
// session can succeed once.
Polygon::RingSet booleanPaths(Polygon::ClipType type, const Polygon::RingSet& subjects,
                              const Polygon::RingSet& clips)
{
    return Polygon::boolean(type, subjects, clips, Polygon::FillRule::NonZero);
}

// One region polygon set split into outer rings, each followed by the holes inside it. A hole
// goes to the smallest outer ring that holds its first point, so that a hole in an island in
// another hole stays with the island.
QList<Polygon::RingSet> groupRings(const Polygon::RingSet& set)
{
    // The sign of the area tells the kinds apart: outer rings are positive, holes negative. Rings
    // of two points or fewer enclose nothing and are skipped.
    Polygon::RingSet outers, holes;
    for (const Polygon::Ring& r : set) {
        if (r.size() <= 2)
            continue;
        (Polygon::area(r) >= 0 ? outers : holes).push_back(r);
    }
    QList<Polygon::RingSet> groups;
    // Each group starts with its outer ring, so front() below is the ring that a hole is tested
    // against.
    for (const Polygon::Ring& o : outers)
        groups.append(Polygon::RingSet{o});
    for (const Polygon::Ring& h : holes) {
        int best = -1;
        double bestArea = 0;
        for (int i = 0; i < groups.size(); ++i) {
            const Polygon::Ring& o = groups[i].front();
            if (Polygon::pointInRing(h.front(), o) != Polygon::Containment::Inside)
                continue;
            const double a = std::fabs(Polygon::area(o));
            if (best < 0 || a < bestArea) {
                best = i;
                bestArea = a;
            }
        }
        // A hole whose first point lies inside no outer ring is left out.
        if (best >= 0)
            groups[best].push_back(h);
    }
    return groups;
}

} // namespace

// The state of one session. The carvings are plain pointers that the session does not own:
// deleting it leaves them alone, and commit is what removes them.
struct ShapeBuilderSession::Data {
    CarvingBoard* board = nullptr;
    int face = 0;
    QList<Carving*> carvings;
    // The tables are filled from the same flattening that gives the regions their points.
    // Rebuilding looks points up in them by key, so they must be kept together with the regions.
    QList<CarvingArc> arcs;
    PointKeySet arcPoints;
    QList<CarvingBezier> beziers;
    BezierPointMap bezierPoints;
    QList<Polygon::RingSet> regions;
    // Set by a commit that made carvings: the inputs are gone, so the session is spent.
    bool spent = false;

    // Rebuilds the outer rings of the set as carvings styled like the first input.
    int rebuild(const Polygon::RingSet& rings)
    {
        int made = 0;
        for (const Polygon::Ring& ring : rings) {
            if (ring.size() > 2 && Polygon::area(ring) < 0)
                continue;
            if (reconstructCarving(board, face, ring, arcs, arcPoints, beziers, bezierPoints,
                                   carvings.first()))
                ++made;
        }
        // Counts the outlines really made; rings that reconstructCarving turns down, such as those
        // under its area limit, do not add to it.
        return made;
    }
};

ShapeBuilderSession::ShapeBuilderSession() = default;

ShapeBuilderSession::~ShapeBuilderSession()
{
    delete m_data;
}

ShapeBuilderSession* ShapeBuilderSession::create(const QList<Carving*>& carvings)
{
    // The first carving must exist because the board, the face and the cut style come from it.
    // Later null entries are skipped.
    if (carvings.size() < 2 || !carvings.first())
        return nullptr;
    auto data = std::make_unique<Data>();
    data->board = carvings.first()->board();
    data->face = carvings.first()->face();
    data->carvings = carvings;

    Polygon::RingSet inputs;
    for (Carving* c : carvings) {
        if (!c)
            continue;
        data->arcs.append(collectCarvingArcs(c));
        Polygon::Ring ring = carvingToPolygon(c, data->arcPoints, data->beziers, data->bezierPoints);
        // All inputs are turned to positive area, so that the nonzero fill treats them alike
        // whichever way they were drawn.
        if (ring.size() > 2 && Polygon::area(ring) < 0)
            std::reverse(ring.begin(), ring.end());
        inputs.push_back(std::move(ring));
    }

    // The arrangement: each new shape splits every region into the part inside it and the part
    // outside, and adds what it covers beyond all before it.
    QList<Polygon::RingSet> sets;
    // The union of the shapes handled so far. For two overlapping squares A and B, A is the first
    // set; B then splits it into A inside B and A outside B and adds B outside A, which makes
    // three sets.
    Polygon::RingSet covered;
    for (const Polygon::Ring& s : inputs) {
        if (s.size() <= 2)
            continue;
        const Polygon::RingSet shape{s};
        QList<Polygon::RingSet> next;
        for (const Polygon::RingSet& r : std::as_const(sets)) {
            Polygon::RingSet inside = booleanPaths(Polygon::ClipType::Intersection, r, shape);
            if (!inside.empty())
                next.append(std::move(inside));
            Polygon::RingSet outside = booleanPaths(Polygon::ClipType::Difference, r, shape);
            if (!outside.empty())
                next.append(std::move(outside));
        }
        Polygon::RingSet fresh =
            covered.empty() ? shape : booleanPaths(Polygon::ClipType::Difference, shape, covered);
        if (!fresh.empty())
            next.append(std::move(fresh));
        covered = covered.empty() ? shape : booleanPaths(Polygon::ClipType::Union, covered, shape);
        sets = std::move(next);
    }

    for (const Polygon::RingSet& set : std::as_const(sets))
        for (Polygon::RingSet& group : groupRings(set)) {
            // Holes have negative area, so the sum is what the region really covers: an outer ring
            // of 10 with a hole of 7 nets 3 and is dropped.
            double net = 0;
            for (const Polygon::Ring& r : group)
                net += Polygon::area(r);
            // Slivers from nearly coincident edges are dropped.
            if (std::fabs(net) >= 4)
                data->regions.append(std::move(group));
        }
    if (data->regions.isEmpty())
        return nullptr;
    auto* session = new ShapeBuilderSession;
    // Ownership passes to the session here. On the earlier null return the unique_ptr still frees
    // the data.
    session->m_data = data.release();
    return session;
}

int ShapeBuilderSession::regionCount() const
{
    return m_data ? static_cast<int>(m_data->regions.size()) : 0;
}

int ShapeBuilderSession::regionAt(double x, double y) const
{
    if (!m_data)
        return -1;
    const Polygon::Point p{x, y};
    for (int i = 0; i < m_data->regions.size(); ++i) {
        // Odd counts are inside: a point in the outer ring counts 1, and one that is also in a
        // hole counts 2 and misses. A point that is not strictly inside a ring does not count for
        // it.
        int inside = 0;
        for (const Polygon::Ring& r : m_data->regions[i])
            inside += Polygon::pointInRing(p, r) == Polygon::Containment::Inside;
        if (inside % 2)
            return i;
    }
    return -1;
}

QList<QList<QPointF>> ShapeBuilderSession::regionOutlines(int index) const
{
    QList<QList<QPointF>> out;
    if (!m_data || index < 0 || index >= m_data->regions.size())
        return out;
    // The outer ring comes first and its holes follow, in the order groupRings stored them.
    for (const Polygon::Ring& r : m_data->regions[index]) {
        QList<QPointF> ring;
        ring.reserve(static_cast<qsizetype>(r.size()));
        for (const Polygon::Point& p : r)
            ring.append(QPointF(p.x, p.y));
        out.append(ring);
    }
    return out;
}

// Without erase the chosen regions are merged and rebuilt; with it they are left out. The merge
// can still give several outlines when the regions do not touch. Indices outside the list are
// ignored.
bool ShapeBuilderSession::commit(const QSet<int>& chosen, bool erase)
{
    if (!m_data || m_data->spent)
        return false;
    // In index order, so that the same choice always gives the same carvings.
    QList<int> picked;
    for (int i : chosen)
        if (i >= 0 && i < m_data->regions.size())
            picked.append(i);
    std::sort(picked.begin(), picked.end());

    int made = 0;
    if (!erase && !picked.isEmpty()) {
        Polygon::RingSet merged = m_data->regions[picked.first()];
        for (qsizetype k = 1; k < picked.size(); ++k)
            merged = booleanPaths(Polygon::ClipType::Union, merged, m_data->regions[picked[k]]);
        made += m_data->rebuild(merged);
    }
    // The regions not chosen are rebuilt in either mode, since the carvings they came from are
    // about to be removed.
    for (int i = 0; i < m_data->regions.size(); ++i)
        if (!picked.contains(i))
            made += m_data->rebuild(m_data->regions[i]);
    // When no outline could be made, as when every region is erased, the inputs stay in place and
    // the session can be used again.
    if (made == 0)
        return false;
    // The inputs go last because rebuild reads the first of them for its cut settings.
    m_data->spent = true;
    for (Carving* c : std::as_const(m_data->carvings)) {
        if (!c)
            continue;
        c->setSelected(false, true);
        c->remove(true);
    }
    return true;
}

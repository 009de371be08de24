// The one place that talks to the integer polygon clipper: board units are scaled onto its
// grid, rounded half away from zero, clipped or offset, and scaled back. The clipper throws on
// coordinates outside its range; nothing it throws leaves this file.
#include "paths/Polygon.h"

#include <polyclipping/clipper.hpp>

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace Polygon {

namespace {

namespace CL = ClipperLib;

// Scaled coordinates (and offset distances) are kept below 2^60 so that an offset point, the
// clipper's outer frame and its 128-bit products all stay inside its 2^62 range.
constexpr double MaxScaled = 1152921504606846976.0; // 2^60

bool toGrid(double v, double scale, CL::cInt& out)
{
    const double s = v * scale;
    if (!std::isfinite(s) || std::fabs(s) > MaxScaled)
        return false;
    out = static_cast<CL::cInt>(std::llround(s)); // half away from zero
    return true;
}

bool toGrid(const Ring& ring, double scale, CL::Path& out)
{
    out.clear();
    out.reserve(ring.size());
    for (const Point& p : ring) {
        CL::IntPoint q;
        if (!toGrid(p.x, scale, q.X) || !toGrid(p.y, scale, q.Y))
            return false;
        out.push_back(q);
    }
    return true;
}

bool toGrid(const RingSet& rings, double scale, CL::Paths& out)
{
    out.resize(rings.size());
    for (size_t i = 0; i < rings.size(); ++i) {
        if (!toGrid(rings[i], scale, out[i]))
            return false;
    }
    return true;
}

// Hands the rings to the clipper one at a time through one grid buffer, so that no grid copy
// of the whole input is held while it works; false on the first coordinate it cannot take.
bool addToGrid(const RingSet& rings, CL::PolyType type, CL::Clipper& clipper, CL::Path& buffer)
{
    for (const Ring& ring : rings) {
        if (!toGrid(ring, BooleanScale, buffer))
            return false;
        clipper.AddPath(buffer, type, true);
    }
    return true;
}

// Each clipper path is released as soon as its ring is made: the next ring's allocation then
// mostly takes a block just freed, and the paths are not freed in a second pass at the end.
RingSet fromGrid(CL::Paths&& paths, double scale)
{
    const double inv = 1.0 / scale;
    RingSet out;
    out.reserve(paths.size());
    for (CL::Path& path : paths) {
        if (path.size() >= 3) {
            Ring ring(path.size());
            Point* p = ring.data();
            for (const CL::IntPoint& q : path)
                *p++ = {static_cast<double>(q.X) * inv, static_cast<double>(q.Y) * inv};
            out.push_back(std::move(ring));
        }
        CL::Path().swap(path);
    }
    return out;
}

CL::ClipType clipType(ClipType type)
{
    switch (type) {
    case ClipType::Intersection: return CL::ctIntersection;
    case ClipType::Union: return CL::ctUnion;
    case ClipType::Difference: return CL::ctDifference;
    case ClipType::Xor: return CL::ctXor;
    }
    return CL::ctUnion;
}

CL::PolyFillType fillType(FillRule fill)
{
    return fill == FillRule::EvenOdd ? CL::pftEvenOdd : CL::pftNonZero;
}

// The bevel join, which the clipper lacks: raw offset rings are built edge by edge the way the
// clipper builds its own (orientation fixed by the ring with the lowest vertex, convex corners
// joined by one straight cut, concave ones looped through the vertex), then cleaned by a union
// under the positive fill, or the negative one inside a frame for a negative distance.
class BevelOffset {
public:
    BevelOffset(const CL::Paths& paths, EndType end, double delta) : m_end(end), m_delta(delta)
    {
        for (const CL::Path& path : paths)
            add(path);
    }

    CL::Paths execute()
    {
        fixOrientations();
        CL::Paths raw;
        for (const CL::Path& ring : m_rings)
            offsetRing(ring, raw);
        CL::Clipper clipper;
        clipper.AddPaths(raw, CL::ptSubject, true);
        CL::Paths out;
        if (m_delta > 0) {
            clipper.Execute(CL::ctUnion, out, CL::pftPositive, CL::pftPositive);
            return out;
        }
        const CL::IntRect r = clipper.GetBounds();
        CL::Path frame = {{r.left - 10, r.bottom + 10},
                          {r.right + 10, r.bottom + 10},
                          {r.right + 10, r.top - 10},
                          {r.left - 10, r.top - 10}};
        clipper.AddPath(frame, CL::ptSubject, true);
        clipper.ReverseSolution(true);
        clipper.Execute(CL::ctUnion, out, CL::pftNegative, CL::pftNegative);
        if (!out.empty())
            out.erase(out.begin());
        return out;
    }

private:
    struct Normal {
        double x, y;
    };

    void add(const CL::Path& path)
    {
        CL::Path ring;
        for (const CL::IntPoint& p : path) {
            if (ring.empty() || !(p == ring.back()))
                ring.push_back(p);
        }
        while (ring.size() > 1 && ring.back() == ring.front())
            ring.pop_back();
        if (ring.size() < 3)
            return;
        if (m_end == EndType::Polygon) {
            size_t k = 0;
            for (size_t i = 1; i < ring.size(); ++i) {
                if (ring[i].Y > ring[k].Y || (ring[i].Y == ring[k].Y && ring[i].X < ring[k].X))
                    k = i;
            }
            const CL::IntPoint p = ring[k];
            if (m_lowestRing < 0 || p.Y > m_lowest.Y || (p.Y == m_lowest.Y && p.X < m_lowest.X)) {
                m_lowestRing = static_cast<int>(m_rings.size());
                m_lowest = p;
            }
        }
        m_rings.push_back(std::move(ring));
    }

    void fixOrientations()
    {
        const bool flip = m_lowestRing >= 0 && !CL::Orientation(m_rings[m_lowestRing]);
        for (CL::Path& ring : m_rings) {
            const bool positive = CL::Orientation(ring);
            if (m_end == EndType::Polygon ? flip : !positive)
                CL::ReversePath(ring);
        }
    }

    static Normal unitNormal(const CL::IntPoint& a, const CL::IntPoint& b)
    {
        const double dx = static_cast<double>(b.X - a.X);
        const double dy = static_cast<double>(b.Y - a.Y);
        const double f = 1.0 / std::sqrt(dx * dx + dy * dy);
        return {dy * f, -dx * f};
    }

    CL::IntPoint moved(const CL::IntPoint& p, const Normal& n) const
    {
        return {static_cast<CL::cInt>(std::llround(static_cast<double>(p.X) + n.x * m_delta)),
                static_cast<CL::cInt>(std::llround(static_cast<double>(p.Y) + n.y * m_delta))};
    }

    void walk(const CL::Path& ring, const std::vector<Normal>& normals, CL::Path& dest) const
    {
        const size_t n = ring.size();
        size_t k = n - 1;
        for (size_t j = 0; j < n; ++j) {
            const Normal& nk = normals[k];
            const Normal& nj = normals[j];
            const double sinA = std::clamp(nk.x * nj.y - nj.x * nk.y, -1.0, 1.0);
            if (std::fabs(sinA * m_delta) < 1.0 && nk.x * nj.x + nk.y * nj.y > 0) {
                dest.push_back(moved(ring[j], nk)); // nearly straight on
            } else {
                dest.push_back(moved(ring[j], nk));
                if (sinA * m_delta < 0)
                    dest.push_back(ring[j]);
                dest.push_back(moved(ring[j], nj));
            }
            k = j;
        }
    }

    void offsetRing(const CL::Path& ring, CL::Paths& raw) const
    {
        const size_t n = ring.size();
        std::vector<Normal> normals(n);
        for (size_t j = 0; j < n; ++j)
            normals[j] = unitNormal(ring[j], ring[(j + 1) % n]);
        CL::Path dest;
        walk(ring, normals, dest);
        raw.push_back(std::move(dest));
        if (m_end != EndType::Joined)
            return;
        CL::Path back(ring.rbegin(), ring.rend());
        for (size_t j = 0; j < n; ++j)
            normals[j] = unitNormal(back[j], back[(j + 1) % n]);
        CL::Path other;
        walk(back, normals, other);
        raw.push_back(std::move(other));
    }

    EndType m_end;
    double m_delta;
    CL::Paths m_rings;
    int m_lowestRing = -1;
    CL::IntPoint m_lowest;
};

} // namespace

RingSet boolean(ClipType type, const RingSet& subjects, const RingSet& clips, FillRule fill)
{
    try {
        CL::Paths out;
        {
            // The clipper and its edges are gone before the rings are made from its paths.
            CL::Clipper clipper;
            // The clipper drops collinear points by default; outline reconstruction finds arc
            // and Bezier samples again by their exact positions, so they must survive.
            clipper.PreserveCollinear(true);
            CL::Path buffer;
            if (!addToGrid(subjects, CL::ptSubject, clipper, buffer) ||
                !addToGrid(clips, CL::ptClip, clipper, buffer)) {
                qDebug() << "polygon: boolean refused a coordinate that is not finite or out of range";
                return {};
            }
            if (!clipper.Execute(clipType(type), out, fillType(fill), fillType(fill)))
                return {};
        }
        return fromGrid(std::move(out), BooleanScale);
    } catch (const std::exception& e) {
        qDebug() << "polygon: boolean failed:" << e.what();
    } catch (...) {
        qDebug() << "polygon: boolean failed";
    }
    return {};
}

RingSet clipOpen(const RingSet& runs, const RingSet& clips, FillRule fill)
{
    try {
        CL::Paths out;
        {
            CL::Clipper clipper;
            clipper.PreserveCollinear(true);
            CL::Path buffer;
            for (const Ring& run : runs) {
                if (!toGrid(run, BooleanScale, buffer)) {
                    qDebug() << "polygon: open clip refused a coordinate that is not finite or out of range";
                    return {};
                }
                if (buffer.size() >= 2)
                    clipper.AddPath(buffer, CL::ptSubject, false);
            }
            if (!addToGrid(clips, CL::ptClip, clipper, buffer)) {
                qDebug() << "polygon: open clip refused a coordinate that is not finite or out of range";
                return {};
            }
            // Open subjects come back only through a tree.
            CL::PolyTree tree;
            if (!clipper.Execute(CL::ctIntersection, tree, fillType(fill), fillType(fill)))
                return {};
            CL::OpenPathsFromPolyTree(tree, out);
        }
        const double inv = 1.0 / BooleanScale;
        RingSet result;
        for (const CL::Path& path : out) {
            if (path.size() < 2)
                continue;
            Ring run;
            run.reserve(path.size());
            for (const CL::IntPoint& q : path)
                run.push_back({static_cast<double>(q.X) * inv, static_cast<double>(q.Y) * inv});
            result.push_back(std::move(run));
        }
        return result;
    } catch (const std::exception& e) {
        qDebug() << "polygon: open clip failed:" << e.what();
    } catch (...) {
        qDebug() << "polygon: open clip failed";
    }
    return {};
}

RingSet unite(const RingSet& subjects, FillRule fill)
{
    return boolean(ClipType::Union, subjects, {}, fill);
}

RingSet offset(const RingSet& rings, double delta, JoinType join, EndType end, double miterLimit)
{
    try {
        CL::Paths in;
        CL::cInt scaledDelta = 0;
        if (!toGrid(rings, OffsetScale, in) || !toGrid(delta, OffsetScale, scaledDelta)) {
            qDebug() << "polygon: offset refused a coordinate that is not finite or out of range";
            return {};
        }
        const double d = delta * OffsetScale;
        if (std::fabs(d) < 0.5)
            return rings;
        CL::Paths out;
        if (join == JoinType::Bevel) {
            out = BevelOffset(in, end, end == EndType::Joined ? std::fabs(d) : d).execute();
        } else {
            CL::ClipperOffset offsetter(miterLimit);
            offsetter.AddPaths(in, join == JoinType::Round ? CL::jtRound : CL::jtMiter,
                               end == EndType::Joined ? CL::etClosedLine : CL::etClosedPolygon);
            offsetter.Execute(out, end == EndType::Joined ? std::fabs(d) : d);
        }
        return fromGrid(std::move(out), OffsetScale);
    } catch (const std::exception& e) {
        qDebug() << "polygon: offset failed:" << e.what();
    } catch (...) {
        qDebug() << "polygon: offset failed";
    }
    return {};
}

double area(const Ring& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return 0.0;
    double a = 0.0;
    const Point* prev = &ring.back();
    for (const Point& p : ring) {
        a += (prev->y + p.y) * (prev->x - p.x);
        prev = &p;
    }
    return a * 0.5;
}

Containment pointInRing(const Point& point, const Ring& ring)
{
    if (ring.size() < 3)
        return Containment::Outside;
    try {
        CL::IntPoint p;
        CL::Path path;
        if (!toGrid(point.x, BooleanScale, p.X) || !toGrid(point.y, BooleanScale, p.Y) ||
            !toGrid(ring, BooleanScale, path))
            return Containment::Outside;
        switch (CL::PointInPolygon(p, path)) {
        case 1: return Containment::Inside;
        case -1: return Containment::OnEdge;
        default: return Containment::Outside;
        }
    } catch (...) {
        return Containment::Outside;
    }
}

} // namespace Polygon

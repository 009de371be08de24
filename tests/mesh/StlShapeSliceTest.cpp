// Cutting meshes by two horizontal planes: the pieces kept, their winding, and
// the caps that close each cut.
#include "mesh/StlShape.h"

#include <QElapsedTimer>
#include <QMap>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <random>

namespace {

using P = Point3d<double>;
constexpr quint32 CapMark = 0xFFFFFFFE;

StlFile::Facet sliceTri(const P& a, const P& b, const P& c)
{
    StlFile::Facet f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    const P n = (b - a).cross(c - a);
    f.normal = n.length() > 0 ? n / n.length() : P();
    return f;
}

// A closed prism from z0 to z1 over outlines seen from above: the outer one
// counter-clockwise, an optional hole clockwise with as many corners; facets face out.
StlShape slicePrism(const QList<P>& outer, const QList<P>& hole, double z0, double z1)
{
    StlShape s;
    const auto walls = [&](const QList<P>& ring) {
        for (qsizetype i = 0; i < ring.size(); ++i) {
            const P a = ring[i], b = ring[(i + 1) % ring.size()];
            const P a0(a.x, a.y, z0), b0(b.x, b.y, z0), a1(a.x, a.y, z1), b1(b.x, b.y, z1);
            s.append(sliceTri(a0, b0, b1));
            s.append(sliceTri(a0, b1, a1));
        }
    };
    walls(outer);
    walls(hole);
    const auto at = [](const P& p, double z) { return P(p.x, p.y, z); };
    if (hole.isEmpty()) {
        for (qsizetype i = 1; i + 1 < outer.size(); ++i) {
            s.append(sliceTri(at(outer[0], z1), at(outer[i], z1), at(outer[i + 1], z1)));
            s.append(sliceTri(at(outer[0], z0), at(outer[i + 1], z0), at(outer[i], z0)));
        }
        return s;
    }
    // Top and bottom rings as quads between the outer corner i and the hole
    // corner that lies beside it (the hole runs the other way round).
    const qsizetype n = outer.size();
    for (qsizetype i = 0; i < n; ++i) {
        const P o0 = outer[i], o1 = outer[(i + 1) % n];
        const P h0 = hole[(n - i) % n], h1 = hole[(n - i - 1) % n];
        s.append(sliceTri(at(o0, z1), at(o1, z1), at(h1, z1)));
        s.append(sliceTri(at(o0, z1), at(h1, z1), at(h0, z1)));
        s.append(sliceTri(at(o0, z0), at(h1, z0), at(o1, z0)));
        s.append(sliceTri(at(o0, z0), at(h0, z0), at(h1, z0)));
    }
    return s;
}

QList<P> sliceSquare(double half)
{
    return {P(-half, -half, 0), P(half, -half, 0), P(half, half, 0), P(-half, half, 0)};
}

StlShape sliceCube()
{
    return slicePrism(sliceSquare(1), {}, -1, 1);
}

// A closed torus about z, big radius 5 and small radius 2.
StlShape sliceTorus(int around, int across)
{
    const auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % around) / around, v = 2 * M_PI * (j % across) / across;
        return P((5 + 2 * std::cos(v)) * std::cos(u), (5 + 2 * std::cos(v)) * std::sin(u), 2 * std::sin(v));
    };
    StlShape s;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            s.append(sliceTri(point(i, j), point(i + 1, j), point(i + 1, j + 1)));
            s.append(sliceTri(point(i, j), point(i + 1, j + 1), point(i, j + 1)));
        }
    return s;
}

// Twice the signed area vector.
P sliceArea2(const StlFile::Facet& f)
{
    return (f.vertex[1] - f.vertex[0]).cross(f.vertex[2] - f.vertex[0]);
}

QList<StlFile::Facet> withAttribute(const StlShape& s, quint32 attribute)
{
    QList<StlFile::Facet> out;
    for (const StlFile::Facet& f : s.facets)
        if (f.attribute == attribute)
            out.append(f);
    return out;
}

double capArea(const QList<StlFile::Facet>& caps)
{
    double a = 0;
    for (const StlFile::Facet& f : caps)
        a += std::fabs(sliceArea2(f).z) / 2;
    return a;
}

bool sliceNear(const P& a, const P& b)
{
    return std::fabs(a.x - b.x) <= 1e-9 && std::fabs(a.y - b.y) <= 1e-9 && std::fabs(a.z - b.z) <= 1e-9;
}

// Every edge is used by exactly one other facet the other way round: the
// piece is a closed, consistently wound surface. Empty when it holds.
QString unpairedEdges(const StlShape& s)
{
    struct E {
        P a, b;
        bool matched = false;
    };
    QList<E> edges;
    for (const StlFile::Facet& f : s.facets)
        for (int k = 0; k < 3; ++k)
            // An edge whose ends meet is a point: a vertex a hair off a plane
            // leaves one on the piece, the cap's loop steps over it.
            if (!sliceNear(f.vertex[k], f.vertex[(k + 1) % 3]))
                edges.append({f.vertex[k], f.vertex[(k + 1) % 3]});
    // Buckets by the rounded midpoint keep this from being quadratic.
    QMultiMap<QPair<qint64, qint64>, int> byMid;
    const auto key = [](const E& e) {
        return qMakePair(qint64(std::llround((e.a.x + e.b.x) * 1e6)), qint64(std::llround((e.a.y + e.b.y) * 1e6)));
    };
    for (int i = 0; i < edges.size(); ++i)
        byMid.insert(key(edges[i]), i);
    int bad = 0;
    QString first;
    for (int i = 0; i < edges.size(); ++i) {
        if (edges[i].matched)
            continue;
        bool found = false;
        for (int j : byMid.values(key(edges[i]))) {
            if (j == i || edges[j].matched || !sliceNear(edges[j].a, edges[i].b) || !sliceNear(edges[j].b, edges[i].a))
                continue;
            edges[i].matched = edges[j].matched = true;
            found = true;
            break;
        }
        if (!found && bad < 3)
            first += QString(" (%1 %2 %3)-(%4 %5 %6)")
                         .arg(edges[i].a.x, 0, 'g', 17).arg(edges[i].a.y, 0, 'g', 17).arg(edges[i].a.z, 0, 'g', 17)
                         .arg(edges[i].b.x, 0, 'g', 17).arg(edges[i].b.y, 0, 'g', 17).arg(edges[i].b.z, 0, 'g', 17);
        bad += !found;
    }
    return bad == 0 ? QString() : QString("%1 unpaired of %2 edges:%3").arg(bad).arg(edges.size()).arg(first);
}

TEST(StlShapeSlice, CubeTopHalfGetsADownwardCapOverTheSquare)
{
    const StlShape c = sliceCube();
    const StlShape top = c.slice(0, 5, true, CapMark);
    for (const StlFile::Facet& f : top.facets)
        for (const P& v : f.vertex)
            EXPECT_GE(v.z, 0.0);
    const QList<StlFile::Facet> caps = withAttribute(top, CapMark);
    ASSERT_FALSE(caps.isEmpty());
    for (const StlFile::Facet& f : caps) {
        EXPECT_EQ(f.normal, P(0, 0, -1));
        EXPECT_LE(sliceArea2(f).z, 0) << "a downward cap winds clockwise seen from above";
        for (const P& v : f.vertex)
            EXPECT_EQ(v.z, 0.0);
    }
    EXPECT_NEAR(capArea(caps), 4.0, 1e-12);
    EXPECT_EQ(unpairedEdges(top).toStdString(), "");
    EXPECT_EQ(top.minZ, 0.0);
    EXPECT_EQ(top.maxZ, 1.0);
    EXPECT_EQ(top.name, QString());
    // The source stays as it was.
    EXPECT_EQ(c.facets.size(), 12);
}

TEST(StlShapeSlice, CubeBottomHalfGetsAnUpwardCap)
{
    const StlShape bottom = sliceCube().slice(-5, 0, true, CapMark);
    const QList<StlFile::Facet> caps = withAttribute(bottom, CapMark);
    ASSERT_FALSE(caps.isEmpty());
    for (const StlFile::Facet& f : caps) {
        EXPECT_EQ(f.normal, P(0, 0, 1));
        EXPECT_GE(sliceArea2(f).z, 0);
    }
    EXPECT_NEAR(capArea(caps), 4.0, 1e-12);
    EXPECT_EQ(unpairedEdges(bottom).toStdString(), "");
}

TEST(StlShapeSlice, CapOffMakesNoCapAndPiecesCarryAttributeZero)
{
    StlShape c = sliceCube();
    for (StlFile::Facet& f : c.facets)
        f.attribute = 7;
    const StlShape top = c.slice(0, 5, false, CapMark);
    EXPECT_TRUE(withAttribute(top, CapMark).isEmpty());
    int pieces = 0;
    for (const StlFile::Facet& f : top.facets) {
        const bool whole = f.vertex[0].z == 1 && f.vertex[1].z == 1 && f.vertex[2].z == 1;
        EXPECT_EQ(f.attribute, whole ? 7u : 0u) << "kept facets keep their word, pieces get 0";
        pieces += !whole;
    }
    EXPECT_EQ(pieces, 8 * 2 - 4) << "each side quad's lower triangle one piece, its upper one two";
    EXPECT_FALSE(unpairedEdges(top).isEmpty()) << "without a cap the piece is open";
}

TEST(StlShapeSlice, FacetLyingInTheLowerPlaneIsKeptWholeWithoutCap)
{
    StlShape s;
    StlFile::Facet f = sliceTri(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
    f.attribute = 3;
    s.append(f);
    const StlShape r = s.slice(0, 1, true, CapMark);
    ASSERT_EQ(r.facets.size(), 1);
    EXPECT_EQ(r.facets[0].attribute, 3u);
    EXPECT_EQ(r.facets[0].vertex[1], P(1, 0, 0));
}

TEST(StlShapeSlice, FacetAcrossBothPlanesWithItsMiddleInsideGivesThreeTriangles)
{
    const StlFile::Facet f = sliceTri(P(0, 0, -1), P(2, 0, 0.5), P(0, 2, 2));
    const QList<StlFile::Facet> pieces = splitFacetAtPlane(f, 0, 1);
    ASSERT_EQ(pieces.size(), 3);
    QList<P> onLow, onHigh;
    for (const StlFile::Facet& p : pieces) {
        EXPECT_EQ(p.normal, f.normal);
        EXPECT_EQ(p.attribute, 0u);
        EXPECT_GT(sliceArea2(p).dot(f.normal), 0) << "pieces keep the facet's winding";
        for (const P& v : p.vertex) {
            EXPECT_TRUE(v.z == 0 || v.z == 0.5 || v.z == 1) << v.z;
            if (v.z == 0 && !onLow.contains(v))
                onLow.append(v);
            if (v.z == 1 && !onHigh.contains(v))
                onHigh.append(v);
        }
    }
    EXPECT_EQ(onLow.size(), 2);
    EXPECT_EQ(onHigh.size(), 2);
}

TEST(StlShapeSlice, TouchingAtAVertexOrAlongAnEdgeAddsNothing)
{
    const struct {
        StlFile::Facet facet;
        const char* label;
    } rows[] = {
        {sliceTri(P(0, 0, 0), P(1, 0, -1), P(0, 1, -1)), "vertex on the lower plane, rest below"},
        {sliceTri(P(0, 0, 1), P(1, 0, 2), P(0, 1, 3)), "vertex on the upper plane, rest above"},
        {sliceTri(P(0, 0, 0), P(1, 0, 0), P(0, 1, -1)), "edge on the lower plane, rest below"},
        {sliceTri(P(0, 0, 1), P(0, 1, 2), P(1, 0, 1)), "edge on the upper plane, rest above"},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(splitFacetAtPlane(row.facet, 0, 1).isEmpty()) << row.label;
        StlShape s;
        s.append(row.facet);
        EXPECT_TRUE(s.slice(0, 1, true, CapMark).facets.isEmpty()) << row.label;
    }
}

// The part of a triangle inside the slab by plain polygon clipping, as twice
// its signed area vector: what the pieces must add up to, winding included.
P clippedAreaVector(const StlFile::Facet& f, double low, double high)
{
    QList<P> poly{f.vertex[0], f.vertex[1], f.vertex[2]};
    const auto clip = [&](double h, bool keepAbove) {
        QList<P> out;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const P a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ina = keepAbove ? a.z >= h : a.z <= h, inb = keepAbove ? b.z >= h : b.z <= h;
            if (ina)
                out.append(a);
            if (ina != inb) {
                const double t = (h - a.z) / (b.z - a.z);
                out.append(a + (b - a) * t);
            }
        }
        poly = out;
    };
    clip(low, true);
    clip(high, false);
    P sum;
    for (qsizetype i = 1; i + 1 < poly.size(); ++i)
        sum = sum + (poly[i] - poly[0]).cross(poly[i + 1] - poly[0]);
    return sum;
}

TEST(StlShapeSlice, PiecesCoverExactlyTheFacetsPartInTheSlab)
{
    // Heights below, on, between and above the planes reach every row of the
    // clipping table, each vertex order included.
    const double heights[] = {-1, 0, 0.5, 1, 2};
    std::mt19937 rng(143);
    std::uniform_real_distribution<double> xy(-3, 3);
    int cases = 0;
    for (double z0 : heights)
        for (double z1 : heights)
            for (double z2 : heights) {
                const StlFile::Facet f = sliceTri(P(xy(rng), xy(rng), z0), P(xy(rng), xy(rng), z1), P(xy(rng), xy(rng), z2));
                if (sliceArea2(f).length() < 1e-3)
                    continue;
                ++cases;
                P sum;
                for (const StlFile::Facet& p : splitFacetAtPlane(f, 0, 1)) {
                    sum = sum + sliceArea2(p);
                    for (const P& v : p.vertex)
                        EXPECT_TRUE(v.z >= 0 && v.z <= 1) << v.z;
                }
                const P want = clippedAreaVector(f, 0, 1);
                EXPECT_NEAR(sum.x, want.x, 1e-9) << z0 << " " << z1 << " " << z2;
                EXPECT_NEAR(sum.y, want.y, 1e-9) << z0 << " " << z1 << " " << z2;
                EXPECT_NEAR(sum.z, want.z, 1e-9) << z0 << " " << z1 << " " << z2;
            }
    EXPECT_GT(cases, 100);
}

// A star of `tips` points (every second corner pulled in), counter-clockwise.
QList<P> sliceStar(int tips, double outer, double inner)
{
    QList<P> star;
    for (int i = 0; i < 2 * tips; ++i) {
        const double a = M_PI * i / tips, r = i % 2 ? inner : outer;
        star.append(P(r * std::cos(a), r * std::sin(a), 0));
    }
    return star;
}

TEST(StlShapeSlice, LongSpikyOutlineIsCappedEdgeForEdge)
{
    // 600 spikes: the cut's loop has 2,400 corners (a wall's diagonal adds one per wall).
    const QList<P> star = sliceStar(600, 10, 6);
    double area = 0;
    for (qsizetype i = 0; i < star.size(); ++i) {
        const P &a = star[i], &b = star[(i + 1) % star.size()];
        area += (a.x * b.y - b.x * a.y) / 2;
    }
    const StlShape prism = slicePrism(star, {}, -1, 1);
    ASSERT_EQ(unpairedEdges(prism), QString());
    struct Row {
        double low, high, facing;
    } rows[] = {{0, 5, -1}, {-5, 0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.facing);
        const StlShape piece = prism.slice(row.low, row.high, true, CapMark);
        const QList<StlFile::Facet> caps = withAttribute(piece, CapMark);
        EXPECT_EQ(caps.size(), 2400 - 2);
        for (const StlFile::Facet& f : caps) {
            EXPECT_EQ(f.normal, P(0, 0, row.facing));
            EXPECT_GE(sliceArea2(f).z * row.facing, 0);
        }
        EXPECT_NEAR(capArea(caps), area, 1e-9 * area);
        EXPECT_EQ(unpairedEdges(piece).toStdString(), "");
    }
}

TEST(StlShapeSlice, TubeGetsARingCap)
{
    const QList<P> hole{P(-1, -1, 0), P(-1, 1, 0), P(1, 1, 0), P(1, -1, 0)};
    const StlShape tube = slicePrism(sliceSquare(2), hole, -1, 1);
    ASSERT_EQ(unpairedEdges(tube), QString());
    const StlShape top = tube.slice(0, 5, true, CapMark);
    const QList<StlFile::Facet> caps = withAttribute(top, CapMark);
    EXPECT_NEAR(capArea(caps), 16.0 - 4.0, 1e-12);
    EXPECT_EQ(unpairedEdges(top).toStdString(), "");
    // Nothing covers the hole's middle.
    for (const StlFile::Facet& f : caps)
        for (const P& v : f.vertex)
            EXPECT_GE(std::max(std::fabs(v.x), std::fabs(v.y)), 1.0);
}

// The four cut edges of a unit square in loop order, the last one's end moved by `gap` in x.
QList<StlShape::Segment> squareEdges(double gap)
{
    const P a(0, 0, 0), b(0, 1, 0), c(1, 1, 0), d(1, 0, 0);
    return {StlShape::Segment(a, b), StlShape::Segment(b, c), StlShape::Segment(c, d),
            StlShape::Segment(d, P(gap, 0, 0))};
}

TEST(StlShapeSlice, GapsUnderAMillionthAreBridgedLargerOnesGiveNoCap)
{
    const struct {
        double gap;
        int points;
        const char* label;
    } rows[] = {
        {0, 5, "closed"},
        {5e-7, 5, "bridged"},
        {2e-6, 0, "open"},
    };
    for (const auto& row : rows) {
        StlShape::Polygon polygon(squareEdges(row.gap), CapMark);
        EXPECT_EQ(polygon.points.size(), row.points) << row.label;
        const QList<StlFile::Facet> caps = polygon.triangulate();
        EXPECT_NEAR(capArea(caps), row.points ? 1.0 : 0.0, 1e-6) << row.label;
        for (const StlFile::Facet& f : caps)
            EXPECT_EQ(f.attribute, CapMark);
    }
}

// The loop p0 -> pk -> p2k ... of n points on a circle: with k near n / 2
// every edge crosses almost every other.
QList<StlShape::Segment> twistedStar(int n, int k)
{
    QList<StlShape::Segment> edges;
    const auto at = [n](int i) {
        const double a = 2 * M_PI * (i % n) / n;
        return P(10 * std::cos(a), 10 * std::sin(a), 0);
    };
    for (int i = 0; i < n; ++i)
        edges.append(StlShape::Segment(at(i * k), at((i + 1) * k)));
    return edges;
}

TEST(StlShapeSlice, ACapThatCrossesItselfAtEveryTurnIsLeftOpenInBoundedTime)
{
    const struct {
        const char* name;
        QList<StlShape::Segment> edges;
        bool open;
    } cases[] = {
        // Millions of crossings: the tessellator's sweep would take minutes.
        {"a twisted star of 3001 points", twistedStar(3001, 1500), true},
        // A pentagram crosses itself five times: tessellated as before.
        {"a pentagram", twistedStar(5, 2), false},
        {"a figure of eight",
         {StlShape::Segment(P(0, 0, 0), P(1, 1, 0)), StlShape::Segment(P(1, 1, 0), P(1, 0, 0)),
          StlShape::Segment(P(1, 0, 0), P(0, 1, 0)), StlShape::Segment(P(0, 1, 0), P(0, 0, 0))},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StlShape::Polygon polygon(c.edges, CapMark);
        ASSERT_EQ(polygon.points.size(), c.edges.size() + 1);
        QElapsedTimer clock;
        clock.start();
        const QList<StlFile::Facet> caps = polygon.triangulate();
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_EQ(polygon.leftOpen, c.open);
        EXPECT_EQ(caps.isEmpty(), c.open);
    }
}

TEST(StlShapeSlice, DegenerateSegmentsAndEmptyShapesGiveNothing)
{
    StlShape::Polygon polygon({StlShape::Segment(P(1, 1, 0), P(1, 1 + 1e-10, 0))}, CapMark);
    EXPECT_TRUE(polygon.points.isEmpty());
    EXPECT_TRUE(polygon.triangulate().isEmpty());
    const StlShape empty = StlShape().slice(-1, 1, true, CapMark);
    EXPECT_TRUE(empty.facets.isEmpty());
}

TEST(StlShapeSlice, NonFiniteCornersMakeNoCap)
{
    StlShape c = sliceCube();
    c.facets[0].vertex[1].x = std::nan("");
    c.facets[2].vertex[2].y = HUGE_VAL;
    const StlShape top = c.slice(0, 5, true, CapMark);
    for (const StlFile::Facet& f : withAttribute(top, CapMark))
        for (const P& v : f.vertex)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "caps come only from finite loops";
}

TEST(StlShapeSlice, ClosedMeshCutAnywhereGivesClosedPieces)
{
    const StlShape t = sliceTorus(24, 12);
    ASSERT_EQ(unpairedEdges(t), QString());
    // Plane heights across the tube, through the hole's ring of vertices at
    // z = 0 and through a ring of vertices off the middle.
    const double ring = t.facets[1].vertex[2].z;
    const double cuts[][2] = {{-5, 0}, {0, 5}, {-1, 1.3}, {-0.5, ring}, {ring, 5}, {-1.99, 1.99}, {0.7, 0.7}};
    for (const auto& cut : cuts) {
        const StlShape piece = t.slice(cut[0], cut[1], true, CapMark);
        EXPECT_FALSE(piece.facets.isEmpty()) << cut[0] << " " << cut[1];
        EXPECT_EQ(unpairedEdges(piece).toStdString(), "") << cut[0] << " " << cut[1];
    }
}

TEST(StlShapeSlice, ResultKeepsTheMatrix)
{
    StlShape c = sliceCube();
    TransformMatrix m;
    m.factory(0);
    c.transform(m);
    const StlShape r = c.slice(0, 5, true, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r.matrix.at(i), c.matrix.at(i));
    EXPECT_TRUE(withAttribute(r, 0).size() == r.facets.size()) << "the dragster's caps carry 0";
}

} // namespace

namespace {

// The loops by the plain rule, scanning every remaining segment at each step:
// what the indexed walk must give, point for point.
QList<P> plainLoops(QList<StlShape::Segment> segs)
{
    segs.removeIf([](const StlShape::Segment& s) { return sliceNear(s.start, s.end); });
    QList<P> points;
    while (!segs.isEmpty()) {
        const int n = int(segs.size());
        QList<P> loop{segs[0].end};
        segs[0].used = true;
        int current = 0;
        bool abandoned = false;
        for (int step = 0; step < n; ++step) {
            const P want = segs[current].start;
            int next = -1;
            for (int k = 1; k < n && next < 0; ++k) {
                const int i = (current + k) % n;
                if ((i == 0 || !segs[i].used) && sliceNear(segs[i].end, want))
                    next = i;
            }
            if (next < 0) {
                double best = 0;
                const auto d2 = [&](int i) {
                    return std::pow(segs[i].end.x - want.x, 2) + std::pow(segs[i].end.y - want.y, 2);
                };
                if (current != 0 && d2(0) < 1e10) {
                    next = 0;
                    best = d2(0);
                }
                for (int i = 0; i < n; ++i)
                    if (i != current && !segs[i].used && (next < 0 || d2(i) < best)) {
                        next = i;
                        best = d2(i);
                    }
                if (next < 0 || !(std::sqrt(best) < 1e-6)) {
                    abandoned = true;
                    break;
                }
            }
            if (next == 0)
                break;
            loop.append(segs[next].end);
            segs[next].used = true;
            current = next;
        }
        if (!abandoned) {
            loop.append(segs[0].end);
            if (loop.size() >= 4)
                points.append(loop);
        }
        segs.removeIf([](const StlShape::Segment& s) { return s.used; });
    }
    return points;
}

QList<StlShape::Segment> cutEdges(const StlShape& shape, double low, double high)
{
    QList<StlFile::Facet> cut;
    for (const StlFile::Facet& f : shape.facets)
        for (const StlFile::Facet& p : splitFacetAtPlane(f, low, high))
            if (int(p.vertex[0].z == low) + int(p.vertex[1].z == low) + int(p.vertex[2].z == low) >= 2)
                cut.append(p);
    return StlShape::EdgeList(cut, low).segments;
}

TEST(StlShapeSlice, IndexedLoopsMatchThePlainScan)
{
    std::mt19937 rng(7);
    QList<QList<StlShape::Segment>> sets;
    // Cut edges of a torus (two loops), in their order and shuffled.
    QList<StlShape::Segment> ring = cutEdges(sliceTorus(40, 16), -0.3, 5);
    sets.append(ring);
    std::shuffle(ring.begin(), ring.end(), rng);
    sets.append(ring);
    // Two squares meeting at a corner: two segments end at the shared point,
    // and which one the walk takes decides the loops.
    QList<StlShape::Segment> bow = squareEdges(0);
    for (const StlShape::Segment& s : squareEdges(0))
        bow.append(StlShape::Segment(s.start - P(1, 1, 0), s.end - P(1, 1, 0)));
    sets.append(bow);
    std::shuffle(bow.begin(), bow.end(), rng);
    sets.append(bow);
    // A bridged gap, an open chain and a dropped point among the torus's edges.
    QList<StlShape::Segment> broken = cutEdges(sliceTorus(40, 16), 0.5, 5);
    broken[3].end.x += 4e-7;
    broken[10].end.y += 3e-6;
    broken.append(StlShape::Segment(P(1, 1, 0.5), P(1, 1, 0.5)));
    std::shuffle(broken.begin(), broken.end(), rng);
    sets.append(broken);
    // Squares whose ends meet within 1e-9 across the borders of the index's
    // cells (multiples of 1e-7), at -0 against 0, and far out where cells
    // lose their meaning.
    const auto square = [](P at, double side, double jitter) {
        const P a = at, b = at + P(side, 0, 0), c = at + P(side, side, 0), d = at + P(0, side, 0);
        const P j(jitter, -jitter, 0);
        return QList<StlShape::Segment>{StlShape::Segment(a + j, b), StlShape::Segment(b - j, c),
                                        StlShape::Segment(c + j, d), StlShape::Segment(d - j, a)};
    };
    sets.append(square(P(3e-7, 5e-7, 0), 2e-7, 0.9e-9));
    sets.append(square(P(-0.0, -0.0, 0), 1, 0) + square(P(2, 0, 0), 1, 0.5e-9));
    sets.append(square(P(1e12, -1e12, 0), 1, 0));
    sets.append(square(P(1e300, 1e300, 0), 1e299, 0));
    // The cut of a prism over a star, whose walk mostly takes the next edge,
    // in its order and shuffled.
    QList<StlShape::Segment> spikes = cutEdges(slicePrism(sliceStar(200, 10, 6), {}, -1, 1), 0, 5);
    sets.append(spikes);
    std::shuffle(spikes.begin(), spikes.end(), rng);
    sets.append(spikes);
    for (qsizetype k = 0; k < sets.size(); ++k) {
        const StlShape::Polygon polygon(sets[k], 0);
        EXPECT_EQ(polygon.points, plainLoops(sets[k])) << "set " << k;
        EXPECT_FALSE(polygon.points.isEmpty()) << "set " << k;
    }
}

} // namespace

namespace {

// A cut large enough to be split in blocks on several threads and to look up
// its loops' links on several: its pieces are the facets' own pieces in the
// facets' order, its extents theirs, and its caps close it.
TEST(StlShapeSlice, LargeCutKeepsEveryFacetsPiecesInOrder)
{
    StlShape star = slicePrism(sliceStar(70000, 100, 60), {}, -1, 1);
    // A loose facet kept whole at the front carries its own mark.
    StlFile::Facet loose = sliceTri(P(0, 0, 0.5), P(1, 0, 0.5), P(0, 1, 0.5));
    loose.attribute = 7;
    star.facets.prepend(loose);
    const double cuts[][2] = {{0, 5}, {-0.25, 0.75}, {-5, 0.5}};
    for (const auto& cut : cuts) {
        QList<StlFile::Facet> expected;
        for (const StlFile::Facet& f : star.facets)
            expected.append(splitFacetAtPlane(f, cut[0], cut[1]));
        const StlShape piece = star.slice(cut[0], cut[1], true, CapMark);
        ASSERT_GT(piece.facets.size(), expected.size()) << cut[0] << " " << cut[1];
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const StlFile::Facet &a = piece.facets[i], &b = expected[i];
            ASSERT_TRUE(a.normal == b.normal && a.vertex[0] == b.vertex[0] && a.vertex[1] == b.vertex[1] &&
                        a.vertex[2] == b.vertex[2] && a.attribute == b.attribute)
                << "piece " << i << " of the cut " << cut[0] << " " << cut[1];
            for (const P& v : b.vertex) {
                const double c[3] = {v.x, v.y, v.z};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], c[k]);
                    hi[k] = std::max(hi[k], c[k]);
                }
            }
        }
        EXPECT_EQ(piece.minX, lo[0]);
        EXPECT_EQ(piece.minY, lo[1]);
        EXPECT_EQ(piece.minZ, lo[2]);
        EXPECT_EQ(piece.maxX, hi[0]);
        EXPECT_EQ(piece.maxY, hi[1]);
        EXPECT_EQ(piece.maxZ, hi[2]);
        const QList<StlFile::Facet> caps = withAttribute(piece, CapMark);
        EXPECT_EQ(caps.size(), piece.facets.size() - expected.size());
        // One cap for a cut through the walls, two for a slab inside them.
        const double star = 2 * 70000 * 0.5 * 100 * 60 * std::sin(M_PI / 70000);
        const int capsExpected = cut[0] > -1 && cut[1] < 1 ? 2 : 1;
        EXPECT_NEAR(capArea(caps), capsExpected * star, 1e-6 * star) << cut[0] << " " << cut[1];
    }
}

} // namespace

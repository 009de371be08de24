// The mesh simplifier: its quadric arithmetic, the staged progress, which
// edges may collapse and where the merged vertex goes, and the relief to
// mesh conversion with its temporary band files.
#include "MeshTestSupport.h"

#include "mesh/Matrix4d.h"
#include "mesh/ProgressHelper.h"
#include "mesh/StlTriangle.h"
#include "mesh/StlTriangleEdge.h"
#include "mesh/StlUtil.h"
#include "patterns/Pattern.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

using SuP = Point3d<double>;

// Only the corners are filled in. Their order is the winding: the tests take the normal as the
// cross product of (b - a) and (c - a), so swapping two corners turns the triangle over.
StlFile::Facet suTri(const SuP& a, const SuP& b, const SuP& c)
{
    StlFile::Facet f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    return f;
}

// An icosahedron with each face cut into four and the new corners pushed out
// to the unit sphere: closed, 80 triangles, wound outwards.
QList<StlFile::Facet> suIcosphere()
{
    // The golden ratio, about 1.618. All twelve points lie at distance sqrt(1 + t * t), about
    // 1.902, from the origin, so each one is normalised below before it is used.
    const double t = (1 + std::sqrt(5.0)) / 2;
    QList<SuP> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                    {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    QList<StlFile::Facet> out;
    for (const auto& f : faces) {
        const SuP a = v[f[0]].normalized(), b = v[f[1]].normalized(), c = v[f[2]].normalized();
        // Two faces that share an edge get bit for bit the same midpoint, because a + b and b + a
        // round alike. Corners can therefore be merged by exact equality, which leaves 12 + 30 =
        // 42 vertices.
        const SuP ab = ((a + b) / 2.0).normalized(), bc = ((b + c) / 2.0).normalized(),
                  ca = ((c + a) / 2.0).normalized();
        // All four keep the turning sense of a, b, c, so the outward winding of the face table
        // carries over to the small triangles.
        out << suTri(a, ab, ca) << suTri(ab, b, bc) << suTri(ca, bc, c) << suTri(ab, bc, ca);
    }
    return out;
}

// A flat open grid of n x n quads in the plane z = 0, two triangles each.
QList<StlFile::Facet> suGrid(int n)
{
    QList<StlFile::Facet> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Both triangles share the diagonal from p00 to p11 and run counter-clockwise seen
            // from positive z. With n = 6 that makes 72 triangles.
            const SuP p00(i, j, 0), p10(i + 1, j, 0), p11(i + 1, j + 1, 0), p01(i, j + 1, 0);
            out << suTri(p00, p10, p11) << suTri(p00, p11, p01);
        }
    return out;
}

int suLive(const StlUtil& util)
{
    // A collapsed triangle can stay in the list with its removed flag set, so the size of the list
    // is not the number of triangles left.
    int n = 0;
    for (const StlTriangle* t : util.triangles)
        n += t->removed ? 0 : 1;
    return n;
}

// A relief body of w x h cells from a height function, in cells per inch.
Pattern suRelief(const QString& name, int w, int h, int resolution,
                 const std::function<float(int, int)>& height)
{
    Pattern p(name);
    p.body = new Pattern::Data(w, h, nullptr, true);
    p.body->resolution = resolution;
    p.body->depth = 100;
    p.body->rise = 1.0f; // one unit of grid value is 0.01 in
    // Row y starts at y * w. The product is formed in qsizetype, so a wide and tall relief cannot
    // overflow an int.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.body->grid[x + qsizetype(y) * w] = height(x, y);
    return p;
}

// Waves over the first 64 columns of a wide relief, zero beyond: the band
// arithmetic of a wide relief with few facets.
float suPatch(int x, int y)
{
    // Inside the patch the height stays between 61 - 50 = 11 and 61 + 50 = 111, so no cell there
    // is zero and the patch has no holes.
    return x < 64 ? float(61.0 + 50.0 * std::sin(x / 5.0) * std::cos(y / 3.0)) : 0.0f;
}

// Every file under `dir` whose name starts with "stltmp", or that lies in a
// band folder left behind.
QStringList suLeftovers(const QString& dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // A band folder that was left behind is listed itself, and the walk also goes down into it.
    // The entries are full paths, so a test has to take out a file it expects by its full path.
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.startsWith(QLatin1String("stltmp")) || name.startsWith(QLatin1String("hb-stlbands")))
            found << path;
    }
    return found;
}

} // namespace

TEST(Matrix4dTest, InverseFlagIsStrictlyAboveOneMillionth)
{
    // With the other diagonal entries at 1 and the rest zero, the determinant is the scale itself,
    // without rounding. The limit can then be probed one double apart, and the negative row shows
    // that the magnitude counts, not the sign.
    struct Case {
        double scale;
        bool ok;
        const char* label;
    };
    const Case cases[] = {
        {1e-6, false, "exactly 1e-6"},
        {std::nextafter(1e-6, 1.0), true, "just above"},
        {-std::nextafter(1e-6, 1.0), true, "negative just above"},
        {0.0, false, "singular"},
    };
    for (const Case& c : cases) {
        Matrix4d m;
        m.m[0][0] = c.scale;
        m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
        EXPECT_EQ(m.determinant(), c.scale) << c.label;
        // Start from the wrong answer, so that an inverse() which leaves the flag untouched fails
        // in every row.
        bool ok = !c.ok;
        m.inverse(&ok);
        EXPECT_EQ(ok, c.ok) << c.label;
    }
}

TEST(Matrix4dTest, InverseAndQuadraticForm)
{
    Matrix4d m;
    // The determinant is -20 - 2 = -22, expanded along the third row, far from the limit for an
    // inverse. The matrix is not symmetric, so an inverse returned transposed would fail the
    // product below.
    const double rows[4][4] = {{2, 1, 0, 3}, {0, 1, 4, 1}, {1, 0, 1, 0}, {0, 2, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = rows[i][j];
    bool ok = false;
    const Matrix4d inv = m.inverse(&ok);
    ASSERT_TRUE(ok);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m.m[i][k] * inv.m[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12);
        }
    // v^T M v for v = (1, 2, 3, 4), worked by hand: M v = (16, 18, 4, 8),
    // then v . (16, 18, 4, 8) = 16 + 36 + 12 + 32.
    EXPECT_DOUBLE_EQ(m.transform(Vector4d(1, 2, 3, 4)), 96.0);
    // The form is linear in the matrix: the sum of two matrices gives the sum of their values,
    // here 96 + 96. That is what lets the quadrics of merged vertices be added up.
    const Matrix4d twice = m + m;
    EXPECT_DOUBLE_EQ(twice.transform(Vector4d(1, 2, 3, 4)), 192.0);
}

TEST(ProgressHelperTest, ShownValuePerStage)
{
    struct Case {
        int step, stage, start, end, value, shown;
        const char* label;
    };
    // A step is worth 100: stage 0 covers 0 to 10, stage 1 covers 10 to 30 and stage 2 covers 30
    // to 100. The share done is (value - start) / (end - start), which also works for a falling
    // count: (550 - 1000) / (100 - 1000) = 0.5, so 30 + 35 = 65. An empty range has no such
    // quotient and counts as done.
    const Case cases[] = {
        {0, 0, 0, 10, 0, 0, "stage 0 at its start"},
        {0, 0, 0, 10, 5, 5, "stage 0 half way: 10 x 0.5"},
        {0, 0, 0, 10, 10, 10, "stage 0 done"},
        {0, 1, 0, 3, 1, 16, "stage 1 a third: 10 + int(20 / 3)"},
        {0, 1, 0, 0, 0, 30, "stage 1 empty range counts as done"},
        {0, 2, 1000, 100, 1000, 30, "stage 2 at its start"},
        {0, 2, 1000, 100, 550, 65, "stage 2 half way down"},
        {2, 2, 1000, 100, 100, 300, "stage 2 done in step 2"},
        {3, 0, 0, 0, 0, 310, "stage 0 empty range in step 3"},
        {1, 0, 0, 1, 0, 100, "the step's start"},
    };
    for (const Case& c : cases) {
        ProgressHelper p;
        p.step = c.step;
        p.setStage(c.stage, c.start, c.end);
        // Set after setStage(), so that the row's value holds whatever setStage() leaves there.
        p.value = c.value;
        EXPECT_EQ(p.shownValue(), c.shown) << c.label;
    }
}

TEST(ProgressHelperTest, CancelStaysSetAndShowsOnlyChanges)
{
    FakeProgress fake(1000);
    ProgressHelper p(&fake);
    p.setStage(0, 0, 100);
    // Stage 0 maps 0 to 100 onto 0 to 10, so ten updates in a row share one shown value: 30 to 39
    // all show 3. Repeats must not reach the dialog.
    for (int i = 0; i < 100; ++i)
        p.update(i);
    EXPECT_EQ(fake.values.size(), 10); // the values 0 .. 9
    fake.canceled = true;
    // This moves the shown value from 9 to 10, so there is a change to show once the cancel is
    // set. Afterwards the fake takes its cancel back, and the helper must still remember it.
    p.update(100);
    EXPECT_TRUE(p.cancelled);
    fake.canceled = false;
    p.show();
    EXPECT_TRUE(p.cancelled);
}

TEST(StlUtilStructureTest, EqualCornersDroppedCollinearKeptButNotWritten)
{
    StlUtil util;
    // The first and third corners are equal, so the triangle would have an edge of no length.
    util.appendTriangles({suTri({0, 0, 0}, {1, 0, 0}, {0, 0, 0})}, nullptr);
    EXPECT_EQ(util.triangles.size(), 0);
    // Three different corners on one line: no area, but three proper edges. It stays in the
    // structure, where neighbours can share those edges, and is left out on output because it has
    // no plane to give a normal.
    util.appendTriangles({suTri({0, 0, 0}, {1, 0, 0}, {2, 0, 0})}, nullptr);
    EXPECT_EQ(util.triangles.size(), 1);
    EXPECT_EQ(util.edges.size(), 3);
    EXPECT_EQ(util.toStlShape().facets.size(), 0);
    // A corner that is not a finite number makes no triangle either.
    util.appendTriangles(
        {suTri({0, 0, NAN}, {1, 0, 0}, {0, 1, 0}), suTri({0, 0, HUGE_VAL}, {1, 0, 0}, {0, 1, 0})}, nullptr);
    // The same mesh is appended to throughout, so the one triangle counted here is still the
    // collinear one.
    EXPECT_EQ(util.triangles.size(), 1);
}

TEST(StlUtilStructureTest, SharedVerticesAndEdges)
{
    StlUtil util;
    util.appendTriangles(suIcosphere(), nullptr);
    // Each of the 80 triangles has three edges and each edge has two triangles, so 80 x 3 / 2 =
    // 120 edges. Euler's formula confirms a closed sphere: 42 - 120 + 80 = 2.
    EXPECT_EQ(util.triangles.size(), 80);
    EXPECT_EQ(util.vertexCount(), 42);
    EXPECT_EQ(util.edges.size(), 120);
    for (const StlTriangleEdge* e : util.edges)
        EXPECT_EQ(e->triangles.size(), 2);
    for (const StlTriangle* t : util.triangles)
        for (int i = 0; i < 3; ++i) {
            // Corner i + 1 is the other end of edge i.
            const StlTriangleEdge* e = t->edge[i];
            // The two triangles at an edge run along it in opposite directions, so each keeps its
            // own flag for where it starts. With end[i] set it starts at vertexB, and the next
            // corner is vertexA.
            const StlVertex* other = t->end[i] ? e->vertexA : e->vertexB;
            EXPECT_EQ(other, t->corner((i + 1) % 3));
        }
    // -0 and 0 are one corner.
    StlUtil signs;
    // Two shared corners and one more for each triangle make four. The zeros compare equal but
    // differ in their sign bit, so a lookup by bit pattern would count five.
    signs.appendTriangles(
        {suTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), suTri({-0.0, -0.0, -0.0}, {0, 1, 0}, {-1, 0, 0})}, nullptr);
    EXPECT_EQ(signs.vertexCount(), 4);
}

TEST(StlUtilStructureTest, EmptyMeshAndTargetAtOrAboveTheCount)
{
    StlUtil util;
    EXPECT_EQ(util.simplify(StlShape()).facets.size(), 0);
    for (unsigned int target : {80u, 81u, 1000u}) {
        // The same object serves every round. Without emptying it the 80 triangles of the round
        // before would still be counted.
        util.deleteLists();
        util.appendTriangles(suIcosphere(), nullptr);
        // DBL_MAX as the error bound leaves the target alone to decide when to stop.
        util.simplify(target, DBL_MAX, nullptr);
        EXPECT_EQ(suLive(util), 80) << target;
        for (const StlTriangleEdge* e : util.edges)
            EXPECT_FALSE(e->removed) << target;
    }
}

TEST(StlUtilStructureTest, ClosedMeshLosesTwoTrianglesPerCollapse)
{
    StlUtil util;
    util.appendTriangles(suIcosphere(), nullptr);
    // The single steps of the simplifier, driven by hand. The costs come first, because they also
    // place the merged vertex that checkEdge() judges.
    util.computeEdgeCosts();
    int live = 80;
    int collapses = 0;
    // The loop runs over a copy of the list, so changes to util.edges during a collapse cannot
    // upset it. It takes the edges in list order, not by cost.
    for (StlTriangleEdge* e : StlTriangleEdgeList(util.edges)) {
        if (collapses == 5)
            break;
        if (!util.checkEdge(e))
            continue;
        // The order matters: the two triangles at the edge go first, then the edge's ends are
        // merged, and the vertex that collapseEdge() returns has the costs around it worked out
        // again.
        EXPECT_EQ(util.collapseTriangles(e), 2u);
        util.updateVertexCost(util.collapseEdge(e));
        live -= 2;
        ++collapses;
        EXPECT_EQ(suLive(util), live);
    }
    EXPECT_EQ(collapses, 5);
    // Still closed: every live edge has two live triangles.
    for (const StlTriangleEdge* e : util.edges)
        if (!e->removed) {
            ASSERT_EQ(e->triangles.size(), 2);
            for (const StlTriangle* t : e->triangles)
                EXPECT_FALSE(t->removed);
        }

    for (unsigned int target : {60u, 41u, 20u}) {
        StlUtil whole;
        whole.appendTriangles(suIcosphere(), nullptr);
        whole.simplify(target, DBL_MAX, nullptr);
        // Starting from 80 and losing two at a time, the count stays even: 60 and 20 are met
        // exactly, while 41 is passed and ends at 40. Hence the lower limit of target - 1.
        const int n = suLive(whole);
        EXPECT_EQ(n % 2, 0) << target;
        EXPECT_LE(n, int(target)) << target;
        EXPECT_GE(n, int(target) - 1) << target;
        EXPECT_EQ(whole.toStlShape().facets.size(), n) << target;
    }
}

TEST(StlUtilStructureTest, OpenBorderAndItsTrianglesStay)
{
    const QList<StlFile::Facet> input = suGrid(6);
    // The outline of the grid: edges of one triangle, as corner pairs.
    const auto borderOf = [](const QList<StlFile::Facet>& facets) {
        std::map<std::pair<std::tuple<double, double, double>, std::tuple<double, double, double>>, int>
            count;
        for (const StlFile::Facet& f : facets)
            for (int i = 0; i < 3; ++i) {
                auto a = std::make_tuple(f.vertex[i].x, f.vertex[i].y, f.vertex[i].z);
                auto b = std::make_tuple(f.vertex[(i + 1) % 3].x, f.vertex[(i + 1) % 3].y,
                                         f.vertex[(i + 1) % 3].z);
                // Neighbouring triangles name a shared edge in opposite directions. Ordering the
                // pair gives both the same key, so an inner edge counts 2 and an outline edge 1.
                if (b < a)
                    std::swap(a, b);
                ++count[{a, b}];
            }
        std::set<std::pair<std::tuple<double, double, double>, std::tuple<double, double, double>>> border;
        for (const auto& [edge, n] : count)
            if (n == 1)
                border.insert(edge);
        return border;
    };
    StlUtil util;
    util.appendTriangles(input, nullptr);
    // The triangles with an edge on the outline: 4 x 6 - 4 shared corners, two at two corners.
    int touching = 0;
    for (const StlTriangle* t : util.triangles)
        for (const StlTriangleEdge* e : t->edge)
            if (e->triangles.size() == 1) {
                // A triangle counts once even with two outline edges. That happens at the corners
                // (6, 0) and (0, 6), so the 24 outline edges belong to 22 triangles.
                ++touching;
                break;
            }
    // A target of 1 without an error bound: the simplifier goes on until no edge may collapse,
    // which puts the most pressure on the border.
    util.simplify(1, DBL_MAX, nullptr);
    int stillThere = 0;
    for (const StlTriangle* t : util.triangles) {
        bool onBorder = false;
        // Removed triangles are looked at too, so a border triangle that was collapsed would be
        // caught by the check below.
        for (const StlTriangleEdge* e : t->edge)
            onBorder = onBorder || e->triangles.size() == 1;
        if (onBorder) {
            EXPECT_FALSE(t->removed);
            ++stillThere;
        }
    }
    EXPECT_EQ(stillThere, touching);
    const StlShape out = util.toStlShape();
    // The inside must have shrunk, or the border would have been kept for want of any collapse.
    // The outlines are then compared by exact coordinates, so a border vertex may not even move
    // slightly.
    EXPECT_LT(out.facets.size(), input.size());
    EXPECT_EQ(borderOf(out.facets), borderOf(input));
    EXPECT_EQ(borderOf(input).size(), 24u);
}

TEST(StlUtilStructureTest, CollapseOntoAnotherVertexIsRefused)
{
    StlUtil util;
    util.appendTriangles(suIcosphere(), nullptr);
    util.computeEdgeCosts();
    // checkEdge() judges the place stored in the edge's x, y and z. The test overwrites what
    // computeEdgeCosts() put there to try one place after another on the same edge.
    StlTriangleEdge* e = util.edges.first();
    const StlVertex* A = e->vertexA;
    const StlVertex* B = e->vertexB;
    // The midpoint of the ends is free: the collapse is legal.
    e->x = (A->x + B->x) / 2;
    e->y = (A->y + B->y) / 2;
    e->z = (A->z + B->z) / 2;
    EXPECT_TRUE(util.checkEdge(e));
    // Onto either end: legal too.
    e->x = A->x;
    e->y = A->y;
    e->z = A->z;
    EXPECT_TRUE(util.checkEdge(e));
    // A vertex without any edge at the midpoint still counts.
    util.insertVertex((A->x + B->x) / 2, (A->y + B->y) / 2, (A->z + B->z) / 2);
    e->x = (A->x + B->x) / 2;
    e->y = (A->y + B->y) / 2;
    e->z = (A->z + B->z) / 2;
    EXPECT_FALSE(util.checkEdge(e));
    // And an existing neighbour with edges.
    const StlTriangleEdge* other = A->edges.first() == e ? A->edges[1] : A->edges.first();
    const StlVertex* far = other->vertexA == A ? other->vertexB : other->vertexA;
    e->x = far->x;
    e->y = far->y;
    e->z = far->z;
    EXPECT_FALSE(util.checkEdge(e));
}

TEST(StlUtilStructureTest, OutputNormalsArePlanesAsFirstBuilt)
{
    StlShape shape;
    for (const StlFile::Facet& f : suIcosphere())
        shape.append(f);
    QList<SuP> built;
    // The normals are taken from the corners before anything is collapsed, in the same way as the
    // output's present planes are worked out below.
    for (const StlFile::Facet& f : shape.facets)
        built << (f.vertex[1] - f.vertex[0]).cross(f.vertex[2] - f.vertex[0]).normalized();
    StlUtil util;
    const StlShape out = util.simplify(shape);
    EXPECT_EQ(out.facets.size(), 8); // a tenth of 80
    int moved = 0;
    for (const StlFile::Facet& f : out.facets) {
        // Each normal is one of the input's planes, exactly.
        bool found = false;
        for (const SuP& n : built)
            found = found || n == f.normal;
        EXPECT_TRUE(found);
        const SuP now = (f.vertex[1] - f.vertex[0]).cross(f.vertex[2] - f.vertex[0]).normalized();
        // Count the facets whose corners have left the plane their normal describes. At least one
        // is needed: if no facet had turned, normals computed afresh would pass as well.
        moved += (now - f.normal).length() > 1e-9 ? 1 : 0;
    }
    EXPECT_GT(moved, 0);
}

TEST(StlUtilStructureTest, ErrorBoundZeroKeepsACurvedSurface)
{
    StlUtil util;
    util.appendTriangles(suIcosphere(), nullptr);
    // On the sphere the planes around an edge differ, so any merged vertex costs something and a
    // bound of zero refuses it. On the grid all planes are z = 0, the cost is zero, and the inside
    // can go.
    util.simplify(1, 0.0, nullptr);
    EXPECT_EQ(suLive(util), 80);
    // A flat grid costs nothing to reduce.
    StlUtil flat;
    flat.appendTriangles(suGrid(6), nullptr);
    flat.simplify(1, 0.0, nullptr);
    EXPECT_LT(suLive(flat), 72);
}

TEST(StlUtilReliefTest, NoFacetsForFlatThinOrShortReliefs)
{
    struct Case {
        int w, h;
        float value;
        const char* label;
    };
    // Facets span the gaps between cells, (w - 1) x (h - 1) squares of them, so a single column or
    // row leaves none, whatever its height.
    const Case cases[] = {
        {32, 24, 0.0f, "zero everywhere"},
        {1, 24, 5.0f, "one cell wide"},
        {32, 1, 5.0f, "one row high"},
    };
    for (const Case& c : cases) {
        StlUtil util;
        const StlShape out = util.fromPattern(
            suRelief(QStringLiteral("flat"), c.w, c.h, 20, [&](int, int) { return c.value; }), nullptr, -1,
            1000);
        EXPECT_EQ(out.facets.size(), 0) << c.label;
        EXPECT_EQ(util.triangles.size(), 0) << c.label;
    }
}

TEST(StlUtilReliefTest, UnusablePatternsGiveAnEmptyMesh)
{
    StlUtil util;
    EXPECT_EQ(util.fromPattern(Pattern(QStringLiteral("none")), nullptr, -1, 100).facets.size(), 0);
    Pattern empty(QStringLiteral("empty"));
    empty.body = new Pattern::Data(0, 10, nullptr, false);
    EXPECT_EQ(util.fromPattern(empty, nullptr, -1, 100).facets.size(), 0);
    // One cell more than BandCells in a row, so not even a single row fits a band. The result has
    // neither facets nor a name.
    const StlShape wide = util.fromPattern(
        suRelief(QStringLiteral("wide"), StlUtil::BandCells + 1, 2, 100, [](int, int) { return 1.0f; }),
        nullptr, -1, 100);
    EXPECT_EQ(wide.facets.size(), 0);
    EXPECT_TRUE(wide.name.isEmpty());
    Pattern noResolution = suRelief(QStringLiteral("r0"), 8, 8, 0, [](int, int) { return 1.0f; });
    EXPECT_EQ(util.fromPattern(noResolution, nullptr, -1, 100).facets.size(), 0);
}

TEST(StlUtilReliefTest, RampIsCentredFacesUpAndReadsBack)
{
    const int r = 16;
    // The height rises by one unit, 0.01 in, per column and is the same along each column.
    const Pattern ramp = suRelief(QStringLiteral("Ramp"), 64, 48, r, [](int x, int) { return 1.0f + x; });
    StlUtil util;
    FakeProgress progress(1);
    const StlShape out = util.fromPattern(ramp, &progress, -1, 200);
    ASSERT_GT(out.facets.size(), 0);
    // The full mesh before any reduction: 63 x 47 squares with two triangles each, 5922 in all.
    EXPECT_LE(out.facets.size(), 2 * 63 * 47);
    EXPECT_EQ(out.name, QStringLiteral("Ramp"));
    // 64 columns have 63 gaps, so the width is 63 / 16 = 3.9375 in, not 4. The sums of minimum and
    // maximum below are zero because the body is centred on the origin.
    EXPECT_NEAR(out.maxX - out.minX, 63.0 / r, 1e-12);
    EXPECT_NEAR(out.maxY - out.minY, 47.0 / r, 1e-12);
    EXPECT_NEAR(out.minX + out.maxX, 0, 1e-12);
    EXPECT_NEAR(out.minY + out.maxY, 0, 1e-12);
    EXPECT_NEAR(out.minZ + out.maxZ, 0, 1e-12);
    // From 0.01 in at column 0 to 0.64 in at column 63.
    EXPECT_NEAR(out.maxZ - out.minZ, 0.63, 1e-6);
    for (const StlFile::Facet& f : out.facets) {
        EXPECT_GT(f.normal.z, 0);
        // Rises with x after the flip as before it.
        EXPECT_LT(f.normal.x, 0);
    }
    // 100 for the single band and 100 for the final pass.
    EXPECT_EQ(progress.maximum(), 200);
    EXPECT_EQ(progress.values.last(), 200);
    EXPECT_TRUE(util.triangles.isEmpty());

    // Written as binary STL, it reads back with the count reached.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ramp.stl"));
    ASSERT_TRUE(out.saveBinary(path, nullptr));
    StlFile file(path, StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    const StlShape back(&file, nullptr);
    EXPECT_EQ(back.facets.size(), out.facets.size());
    // Binary STL stores 32-bit floats, so the tolerance is wider than for the mesh in memory.
    EXPECT_NEAR(back.maxX - back.minX, 63.0 / r, 1e-6);
}

TEST(StlUtilReliefTest, NegativeErrorIsHalfACell)
{
    const int r = 20;
    const auto dome = [](int x, int y) {
        // A paraboloid with its top of 400 at cell (20, 15), held at 1 or more so that the ground
        // around it is not zero.
        const double dx = x - 20, dy = y - 15;
        return float(std::max(1.0, 400.0 - dx * dx - dy * dy));
    };
    const Pattern p = suRelief(QStringLiteral("dome"), 40, 30, r, dome);
    StlUtil util;
    // The target of 1 is out of reach, so the error bound alone decides. Half a cell at 20 cells
    // per inch is 0.5 / 20 = 0.025 in, and -1 must give the very same mesh, vertex by vertex.
    const StlShape byDefault = util.fromPattern(p, nullptr, -1, 1);
    const StlShape half = util.fromPattern(p, nullptr, 0.5 / r, 1);
    const StlShape none = util.fromPattern(p, nullptr, 0, 1);
    ASSERT_EQ(byDefault.facets.size(), half.facets.size());
    for (qsizetype i = 0; i < half.facets.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(byDefault.facets[i].vertex[k], half.facets[i].vertex[k]);
    EXPECT_LT(half.facets.size(), none.facets.size());
}

TEST(StlUtilReliefTest, TargetBelowTheBandCountReducesByTheErrorOnly)
{
    // 16384 cells a row: 10 rows a band, three bands for 25 rows; a plane in
    // the first 64 columns reduces to what its borders and the band seams hold.
    const Pattern p = suRelief(QStringLiteral("plane"), 16384, 25, 100,
                               [](int x, int y) { return x < 64 ? 1.0f + x + y : 0.0f; });
    StlUtil util;
    const StlShape one = util.fromPattern(p, nullptr, -1, 1);
    const StlShape two = util.fromPattern(p, nullptr, -1, 2);
    EXPECT_GT(one.facets.size(), 2);
    // Less than a quarter of the 2 x 63 x 24 = 3024 facets of the unreduced patch, that is below
    // 756. Targets 1 and 2 both lie under the three bands, so they must not change the result.
    EXPECT_LT(one.facets.size(), 2 * 63 * 24 / 4);
    EXPECT_EQ(one.facets.size(), two.facets.size());
}

TEST(StlUtilReliefTest, CancelGivesAnEmptyMeshAndNoBandFilesStay)
{
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    // Band files written under a relative name would land in this folder, next to the user's file
    // and on the same name.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // A file of the user's with a band file's name stays as it was.
    QFile mine(QStringLiteral("stltmp0"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own");
    mine.close();
    // 16384 cells a row: two bands of ten rows and four rows (the relief in
    // their first 64 columns), and the final pass from 200 to 300.
    const Pattern p = suRelief(QStringLiteral("tall"), 16384, 15, 100, suPatch);
    struct Case {
        int cancelAt;
        bool empty;
        const char* label;
    };
    // Two bands and the final pass take 100 each, so 1, 150 and 250 fall into one each of the
    // three. By the final pass the bands are complete, and a cancel there still leaves a usable
    // mesh.
    const Case cases[] = {
        {-1, false, "not cancelled"},
        {1, true, "in the first band"},
        {150, true, "in the second band"},
        {250, false, "in the final pass, which it only shortens"},
    };
    for (const Case& c : cases) {
        FakeProgress progress(1);
        progress.cancelAt = c.cancelAt;
        StlUtil util;
        const StlShape out = util.fromPattern(p, &progress, -1, 5000);
        EXPECT_EQ(progress.maximum(), 300) << c.label;
        EXPECT_EQ(out.facets.isEmpty(), c.empty) << c.label;
        EXPECT_EQ(out.name.isEmpty(), c.empty) << c.label;
        QStringList here = suLeftovers(work.path());
        here.removeAll(work.filePath(QStringLiteral("stltmp0")));
        EXPECT_TRUE(here.isEmpty()) << c.label << qPrintable(here.join(u' '));
        // The private band folder went with the run.
        QStringList temp = suLeftovers(QDir::tempPath());
        // The work folder normally lies under the system's temporary folder, so the recursive
        // search meets the user's file here again.
        temp.removeAll(work.filePath(QStringLiteral("stltmp0")));
        EXPECT_TRUE(temp.isEmpty()) << c.label << qPrintable(temp.join(u' '));
    }
    QFile again(QStringLiteral("stltmp0"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("the user's own"));
    // The current directory belongs to the whole process. It is put back before the work folder is
    // deleted at the end of the scope, and later tests start where they expect to.
    QDir::setCurrent(before);
}

namespace {

// Parks bands as the real conversion does, but damages one file after it is
// written, or fails one write.
class DamagingUtil : public StlUtil {
public:
    enum Damage { Truncate, Garbage, FailWrite };
    DamagingUtil(int band, Damage damage) : badBand(band), how(damage) {}

protected:
    bool writeBand(const StlShape& band, const QString& path) override
    {
        // Bands are told apart by the end of the file name. The number is matched exactly, since
        // "stltmp11" does not end with "stltmp1".
        const bool bad = path.endsWith(QStringLiteral("stltmp%1").arg(badBand));
        if (bad && how == FailWrite)
            return false;
        // The real file is written first and damaged afterwards. The method then still reports
        // success, so the fault can come to light only when the band is read back.
        if (!StlUtil::writeBand(band, path))
            return false;
        if (bad) {
            QFile file(path);
            if (how == Truncate)
                file.resize(file.size() - 30);
            else if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write("solid broken\nfacet normal 0 0 1\n");
        }
        return true;
    }

private:
    int badBand;
    Damage how;
};

} // namespace

TEST(StlUtilReliefTest, BandThatCannotBeParkedOrReadBackGivesAnEmptyMesh)
{
    const Pattern p = suRelief(QStringLiteral("tall"), 16384, 15, 100, suPatch);
    // The same relief and target without damage do give facets, so an empty mesh below is due to
    // the damage.
    StlUtil sound;
    ASSERT_GT(sound.fromPattern(p, nullptr, -1, 4000).facets.size(), 0);
    struct Case {
        int band;
        DamagingUtil::Damage damage;
        const char* label;
    };
    const Case cases[] = {
        {0, DamagingUtil::Truncate, "first band truncated"},
        {1, DamagingUtil::Garbage, "last band replaced by text"},
        {0, DamagingUtil::FailWrite, "first band not written"},
    };
    for (const Case& c : cases) {
        DamagingUtil util(c.band, c.damage);
        const StlShape out = util.fromPattern(p, nullptr, -1, 4000);
        EXPECT_EQ(out.facets.size(), 0) << c.label;
        EXPECT_TRUE(out.name.isEmpty()) << c.label;
        // The band folder has to go on the failing paths too.
        EXPECT_TRUE(suLeftovers(QDir::tempPath()).isEmpty()) << c.label;
    }
}

// Mending triangle soups: merged corners, collapsed and loose triangles, edge
// faults and shells.
#include "mesh/StlEdge.h"
#include "mesh/StlEdgeList.h"
#include "mesh/StlFacet.h"
#include "mesh/StlFacetList.h"
#include "mesh/StlRepairToolkit.h"
#include "mesh/StlShape.h"
#include "mesh/StlVertexList.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <memory>
#include <random>

namespace {

using P = Point3d<double>;

// The log lines of one repair.
QStringList repairLog;
// qInstallMessageHandler takes a plain function pointer, so the lines go to a list at file level.
// Messages of every type land there and are not passed on.
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    repairLog.append(text);
}

// Captures for as long as it lives. The list is cleared at the start and not at the end, so a test
// can still read it after the block with the capture has closed.
struct LogCapture {
    LogCapture()
    {
        repairLog.clear();
        previous = qInstallMessageHandler(collect);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

void addTri(StlShape* s, const P& a, const P& b, const P& c)
{
    StlFile::Facet f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    s->append(f);
}

// A closed outward cube of 12 facets, side `side`, corner at `at`; each
// corner copy moved by up to `jitter` at random.
void addCube(StlShape* s, const P& at, double side, double jitter = 0, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-jitter, jitter);
    // Each call draws new offsets, so copies of one corner differ even between the two triangles
    // of a quad. The seed is fixed, but C++ leaves the order of the three draws open, so tests may
    // rely on the bound alone and not on exact positions.
    const auto c = [&](int x, int y, int z) {
        return P(at.x + x * side + d(rng), at.y + y * side + d(rng), at.z + z * side + d(rng));
    };
    const int quads[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
    };
    // Both triangles share the diagonal from corner 0 to corner 2 and run along it in opposite
    // directions, as a closed surface needs.
    for (const auto& q : quads) {
        const auto v = [&](int i) { return c(q[i][0], q[i][1], q[i][2]); };
        addTri(s, v(0), v(1), v(2));
        addTri(s, v(0), v(2), v(3));
    }
}

// Twelve facets bring 36 corners, which merge to 8, and 36 edges, which pair up to 18: the cube's
// 12 and a diagonal on each of its 6 faces. Each pair runs once each way, hence degree 2 and
// winding 0.
TEST(StlRepairToolkit, ClosedCubeHasNoErrors)
{
    StlShape cube;
    addCube(&cube, P(-1, -1, -1), 2);
    StlRepairToolkit t(cube, 1.0 / 128);
    {
        const LogCapture log;
        EXPECT_TRUE(t.autoRepair());
    }
    EXPECT_TRUE(repairLog.contains("No errors found"));
    EXPECT_FALSE(repairLog.contains("Edge connectivity errors found"));
    EXPECT_TRUE(repairLog.contains("Final vertex list has 8 vertices (0 pruned)")) << repairLog.join('\n').toStdString();
    EXPECT_EQ(t.initialVertexCount, 36);
    EXPECT_EQ(t.combinedVertexCount, 8);
    EXPECT_EQ(t.vertexList()->count(), 8);
    EXPECT_EQ(t.facetList()->size(), 12);
    EXPECT_EQ(t.initialEdgeCount, 36);
    EXPECT_EQ(t.edgeList()->size(), 18);
    for (const StlEdge* e : *t.edgeList()) {
        EXPECT_EQ(e->degree, 2);
        EXPECT_EQ(e->winding, 0);
    }
    EXPECT_EQ(t.degreeOneEdges + t.degreeThreeEdges + t.wrongWindingEdges, 0);
    const std::unique_ptr<StlShape> out(t.repairedShape());
    ASSERT_EQ(out->facets.size(), 12);
    for (const StlFile::Facet& f : out->facets) {
        // addTri set no normal, so a dot product of 1 shows a unit normal made from the corner
        // order.
        const P n = (f.vertex[1] - f.vertex[0]).cross(f.vertex[2] - f.vertex[0]);
        EXPECT_NEAR(f.normal.dot(n / n.length()), 1.0, 1e-9) << "normal from the corner order";
        EXPECT_EQ(f.attribute, 0u);
    }
}

TEST(StlRepairToolkit, JitteredCornersMergeInTheNativePass)
{
    StlShape cube;
    addCube(&cube, P(0, 0, 0), 10, 0.001);
    StlRepairToolkit t(cube, 1.0 / 128);
    // Corners first, then facets, then edges: each step needs the one before it. A size of 0 still
    // merges these copies, which lie up to 0.002 apart on an axis.
    t.buildVertexList(0);
    t.buildFacetList(0);
    t.buildEdgeList();
    EXPECT_TRUE(t.checkEdgeList());
    EXPECT_EQ(t.vertexList()->count(), 8);
    EXPECT_EQ(t.edgeList()->size(), 18);
    // Each corner is the average of its copies: within the jitter of the true one.
    for (qsizetype i = 0; i < t.vertexList()->count(); ++i) {
        const Point3d<float>* v = t.vertexList()->at(i);
        for (float x : {v->x, v->y, v->z})
            EXPECT_LT(std::min(std::fabs(x), std::fabs(x - 10)), 0.001f);
    }
}

TEST(StlRepairToolkit, LooseTriangleIsCulledAndShellsCounted)
{
    const struct {
        int cubes;
        int shells;
        const char* label;
    } rows[] = {{1, 1, "one cube"}, {2, 2, "two cubes"}};
    for (const auto& row : rows) {
        StlShape s;
        for (int c = 0; c < row.cubes; ++c)
            addCube(&s, P(5.0 * c, 0, 0), 2);
        addTri(&s, P(20, 0, 0), P(21, 0, 0), P(20, 1, 0));
        StlRepairToolkit t(s, 1.0 / 128);
        {
            const LogCapture log;
            t.autoRepair();
        }
        EXPECT_TRUE(repairLog.contains(QString("Model has %1 shells").arg(row.shells))) << row.label;
        EXPECT_TRUE(repairLog.contains(QString::asprintf("Errors persist with minimum feature size of %f", 1.0 / 128))) << row.label;
        // These are the loose triangle's three edges. The number is still 3 after the cull, so it
        // describes the mesh with that triangle in it.
        EXPECT_EQ(t.degreeOneEdges, 3) << row.label;
        EXPECT_EQ(t.culledFacets, 1) << row.label;
        EXPECT_EQ(t.facetList()->size(), 12 * row.cubes) << row.label;
        EXPECT_EQ(t.calculateShells(), 0) << "every facet has its shell already";
        QMap<unsigned, int> sizes;
        for (const StlFacet* f : *t.facetList())
            ++sizes[f->shell];
        EXPECT_EQ(sizes.size(), row.shells) << row.label;
        for (int n : sizes)
            EXPECT_EQ(n, 12) << row.label;
        const std::unique_ptr<StlShape> out(t.repairedShape());
        EXPECT_EQ(out->facets.size(), 12 * row.cubes) << row.label;
    }
}

// Edge ab is the shared one. In the first row it runs a to b and then b to a, so only the 4 outer
// edges count. In the second both facets run a to b, which adds a wrong winding. In the third it
// counts as degree three and not as a winding fault too, and the 6 outer edges are open.
TEST(StlRepairToolkit, EdgeFaultsAreCounted)
{
    const P a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, -1, 0), e(0, 0, 1);
    const struct {
        QList<QList<P>> facets;
        int degreeOne, degreeThree, wrongWinding;
        const char* label;
    } rows[] = {
        {{{a, b, c}, {b, a, d}}, 4, 0, 0, "two facets wound alike: only open edges"},
        {{{a, b, c}, {a, b, d}}, 4, 0, 1, "two facets along an edge the same way"},
        {{{a, b, c}, {b, a, d}, {a, b, e}}, 6, 1, 0, "three on one edge"},
    };
    for (const auto& row : rows) {
        StlShape s;
        for (const QList<P>& f : row.facets)
            addTri(&s, f[0], f[1], f[2]);
        StlRepairToolkit t(s, 1.0 / 128);
        t.buildVertexList(0);
        t.buildFacetList(0);
        t.buildEdgeList();
        EXPECT_FALSE(t.checkEdgeList() && (row.degreeOne || row.degreeThree || row.wrongWinding)) << row.label;
        EXPECT_EQ(t.degreeOneEdges, row.degreeOne) << row.label;
        EXPECT_EQ(t.degreeThreeEdges, row.degreeThree) << row.label;
        EXPECT_EQ(t.wrongWindingEdges, row.wrongWinding) << row.label;
    }
}

// At a size of 0.01 two corners count as one within 0.004, and these lie 0.0001 apart, so the
// facet has collapsed. The facet with a NaN corner is dropped and counted as well, while the
// cube's 12 stay.
TEST(StlRepairToolkit, CollapsedAndNonFiniteFacetsAreElided)
{
    StlShape s;
    addCube(&s, P(0, 0, 0), 2);
    addTri(&s, P(0, 0, 0), P(0, 0, 1e-4), P(1, 1, 0)); // two corners within 0.4 of the size
    addTri(&s, P(0, 0, 0), P(std::nan(""), 0, 0), P(1, 1, 0));
    StlRepairToolkit t(s, 0.01);
    t.buildVertexList(0.01);
    t.buildFacetList(0.01);
    EXPECT_EQ(t.elidedFacets, 2);
    EXPECT_EQ(t.facetList()->size(), 12);
}

TEST(StlRepairToolkit, EmptyMeshGivesEmptyListsAndMesh)
{
    // The temporary shape dies at the end of this line, so the toolkit must not depend on it
    // later. An empty mesh counts as repaired and gives a shape without facets, not a null
    // pointer.
    StlRepairToolkit t(StlShape(), 1.0 / 128);
    EXPECT_TRUE(t.autoRepair());
    EXPECT_EQ(t.vertexList()->count(), 0);
    EXPECT_TRUE(t.facetList()->isEmpty());
    EXPECT_TRUE(t.edgeList()->isEmpty());
    const std::unique_ptr<StlShape> out(t.repairedShape());
    EXPECT_TRUE(out->facets.isEmpty());
}

} // namespace

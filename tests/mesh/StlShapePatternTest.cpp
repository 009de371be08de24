// The relief of a mesh: grid size and refusals, the mirroring by face, the
// height range, ties and walls, the floor rim, progress and cancel.
#include "MeshTestSupport.h"

#include "mesh/StlShape.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using P = Point3d<double>;

StlFile::Facet tri(P a, P b, P c)
{
    StlFile::Facet f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    return f;
}

// The identity moves no corner, so a mirror made later by makePattern shows up as a plain -1 in
// the shape's matrix.
StlShape shapeOf(const QList<StlFile::Facet>& facets)
{
    StlShape s;
    for (const StlFile::Facet& f : facets)
        s.append(f);
    TransformMatrix identity;
    s.transform(identity);
    return s;
}

// A closed box, two triangles a face.
StlShape box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    // Corners 0 to 3 go round the bottom and corner i + 4 lies above corner i. Each row of q lists
    // a face counter-clockwise as seen from outside, so the facets face out.
    const P c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                    {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    QList<StlFile::Facet> facets;
    for (const auto& f : q) {
        facets.append(tri(c[f[0]], c[f[1]], c[f[2]]));
        facets.append(tri(c[f[0]], c[f[2]], c[f[3]]));
    }
    return shapeOf(facets);
}

// The grid is stored row by row. Nothing is checked here: x and y must lie inside the grid, and
// the pattern must have a body.
float cell(const Pattern& p, int x, int y)
{
    return p.body->grid[size_t(y) * size_t(p.width()) + size_t(x)];
}

// A 0 marks a cell that no facet covers, so such cells are left out of the range. With none
// covered the result is the largest float and 0, and WithoutHeightsTheSizeAndRiseStay relies on
// that 0.
std::pair<float, float> coveredRange(const Pattern& p)
{
    float lo = std::numeric_limits<float>::max(), hi = 0;
    for (int i = 0; i < p.width() * p.height(); ++i)
        if (p.body->grid[i] != 0) {
            lo = std::min(lo, p.body->grid[i]);
            hi = std::max(hi, p.body->grid[i]);
        }
    return {lo, hi};
}

// 100 mm are 3.937 inches, at 128 cells an inch 503.94, rounded up to 504; 50 mm give 251.97 and
// so 252. The rim adds a cell on each side, 2 to each number, and leaves the rise alone.
TEST(MeshRelief, MillimetreModelMeasuredInInches)
{
    for (const bool rim : {false, true}) {
        StlShape s = box(0, 0, 0, 100, 50, 20);
        const Pattern p = s.makePattern(StlShape::TopFace, 128, 25.4, true, nullptr, rim, true);
        ASSERT_TRUE(p.body);
        EXPECT_EQ(p.width(), rim ? 506 : 504);
        EXPECT_EQ(p.height(), rim ? 254 : 252);
        // The flat top is sampled, so the rise is the model's height in inches.
        EXPECT_FLOAT_EQ(p.body->rise, float(20 / 25.4));
        EXPECT_EQ(p.body->depth, 16384);
        EXPECT_TRUE(p.body->fullDepth);
        EXPECT_EQ(p.name, QStringLiteral("Face0"));
    }
}

TEST(MeshRelief, RefusesDegenerateOversizeAndHostileExtents)
{
    struct Case {
        const char* label;
        StlShape shape;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    StlShape nanVertex = box(0, 0, 0, 10, 10, 1);
    // Inside the box in x and y, so the extents alone stay finite.
    nanVertex.facets[0].vertex[1].z = nan;
    StlShape hugeVertex = box(0, 0, 0, 10, 10, 1);
    hugeVertex.append(tri({0, 0, 0}, {1e30, 0, 0}, {0, 1, 1}));
    // A wall along the diagonal: extents in all three, nothing seen from above.
    const StlShape wallsOnly = shapeOf({tri({0, 0, 0}, {10, 10, 0}, {0, 0, 1})});
    // The cell limit lies between the first two rows: at one cell a unit a square of 2449 is
    // accepted and one of 2450 is not.
    const Case cases[] = {
        {"2449 x 2449 (5,997,601 cells)", box(0, 0, 0, 2449, 2449, 1), true},
        {"2450 x 2450 (6,002,500 cells)", box(0, 0, 0, 2450, 2450, 1), false},
        {"flat in z", shapeOf({tri({0, 0, 0}, {10, 0, 0}, {0, 10, 0})}), false},
        {"a line of facets (dy 0)", shapeOf({tri({0, 0, 0}, {10, 0, 0}, {0, 0, 10})}), false},
        {"a NaN vertex", nanVertex, false},
        {"a 1e30 vertex", hugeVertex, false},
        // A rise no float holds (a hostile file's z): refused, not an infinite rise.
        {"1.7e38 deep", box(0, 0, 0, 10, 10, 1.7e38), false},
        {"1e30 deep", box(0, 0, 0, 10, 10, 1e30), true},
        {"walls only (no covered cell)", wallsOnly, false},
        {"empty", StlShape(), false},
    };
    for (const Case& c : cases) {
        // makePattern mirrors the shape it is called on, so each row works on a copy.
        StlShape s = c.shape;
        const Pattern p = s.makePattern(StlShape::TopFace, 1, 1, true, nullptr, false, false);
        EXPECT_EQ(p.body != nullptr, c.accepted) << c.label;
        if (!c.accepted) {
            EXPECT_TRUE(p.name.isEmpty()) << c.label;
        }
    }
}

// makePattern changes the shape itself by negating one axis. Top negates y, so 2 .. 6 becomes -6
// .. -2 and z stays; bottom negates z, so 3 .. 8 becomes -8 .. -3 and y stays. The old maximum
// turns into the new minimum. Face 1 is neither of the two: it gives no body and leaves the matrix
// and the corners alone.
TEST(MeshRelief, FacesMirrorTheShapeAndOtherFacesLeaveIt)
{
    const StlShape original = box(1, 2, 3, 4, 6, 8);
    StlShape side = original;
    EXPECT_FALSE(side.makePattern(StlShape::PatternFace(1), 10, 1, true, nullptr, false, false).body);
    EXPECT_EQ(side.matrix, original.matrix);
    EXPECT_EQ(side.facets[0].vertex[0], original.facets[0].vertex[0]);

    StlShape top = original;
    EXPECT_EQ(top.makePattern(StlShape::TopFace, 10, 1, true, nullptr, false, false).name,
              QStringLiteral("Face0"));
    EXPECT_EQ(top.minY, -6);
    EXPECT_EQ(top.maxY, -2);
    EXPECT_EQ(top.minZ, 3);
    EXPECT_EQ(top.matrix.a22, -1);

    StlShape bottom = original;
    EXPECT_EQ(bottom.makePattern(StlShape::BottomFace, 10, 1, true, nullptr, false, false).name,
              QStringLiteral("Face3"));
    EXPECT_EQ(bottom.minZ, -8);
    EXPECT_EQ(bottom.minY, 2);
    EXPECT_EQ(bottom.matrix.a33, -1);
}

TEST(MeshRelief, HighestPointIsFullScaleAndLowestCoveredIsTheFloor)
{
    // A ramp rising along x from z 0 to z 10; 11 x 5 samples at one a unit.
    const QList<StlFile::Facet> ramp = {tri({0, 0, 0}, {10, 0, 10}, {10, 4, 10}),
                                        tri({0, 0, 0}, {10, 4, 10}, {0, 4, 0})};
    StlShape fromTop = shapeOf(ramp);
    // 10 units at 1.05 cells each make 10.5, rounded up to 11, so both ends of the ramp get a
    // sample; a plain 1 would give 10 cells. Row 2 is the middle one of 5, so the mirrored y does
    // not matter.
    const Pattern top = fromTop.makePattern(StlShape::TopFace, 1.05, 1, true, nullptr, false, false);
    ASSERT_TRUE(top.body);
    ASSERT_EQ(top.width(), 11);
    // The lowest covered point gets 1 and not 0, as 0 is kept for cells with nothing in them.
    EXPECT_EQ(coveredRange(top), std::make_pair(1.0f, 16384.0f));
    EXPECT_EQ(cell(top, 10, 2), 16384.0f);
    EXPECT_EQ(cell(top, 0, 2), 1.0f);
    // Seen from below the lowest point is the nearest: full scale at x 0.
    StlShape fromBottom = shapeOf(ramp);
    const Pattern bottom = fromBottom.makePattern(StlShape::BottomFace, 1.05, 1, true, nullptr, false, false);
    ASSERT_TRUE(bottom.body);
    EXPECT_EQ(cell(bottom, 0, 2), 16384.0f);
    EXPECT_EQ(cell(bottom, 10, 2), 1.0f);
}

TEST(MeshRelief, ASharedEdgeTakesTheHigherFacetInEitherOrder)
{
    // Two flat squares meeting at x 2 seen from above, one at z 0, one at z 10
    // (a cliff with no wall): column 2 lies on both.
    const QList<StlFile::Facet> low = {tri({0, 0, 0}, {2, 0, 0}, {2, 2, 0}),
                                       tri({0, 0, 0}, {2, 2, 0}, {0, 2, 0})};
    const QList<StlFile::Facet> high = {tri({2, 0, 10}, {4, 0, 10}, {4, 2, 10}),
                                        tri({2, 0, 10}, {4, 2, 10}, {2, 2, 10})};
    // Column 2 has to end at the high square's value in both orders, so a lower facet that comes
    // later may not overwrite a higher one.
    for (const bool highFirst : {false, true}) {
        StlShape s = shapeOf(highFirst ? high + low : low + high);
        const Pattern p = s.makePattern(StlShape::TopFace, 1.05, 1, true, nullptr, false, false);
        ASSERT_TRUE(p.body);
        ASSERT_EQ(p.width(), 5);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(cell(p, 1, row), 1.0f);
            EXPECT_EQ(cell(p, 2, row), 16384.0f) << "high first " << highFirst;
            EXPECT_EQ(cell(p, 3, row), 16384.0f);
        }
    }
}

TEST(MeshRelief, AVerticalWallAddsNothingAndIsNotCounted)
{
    const QList<StlFile::Facet> roof = {tri({0, 0, 5}, {4, 0, 5}, {4, 4, 0}),
                                        tri({0, 0, 5}, {4, 4, 0}, {0, 4, 0})};
    // Seen from above the wall is a line without area. It stays within the roof's limits on all
    // three axes, so both grids have the same size and can be compared cell by cell. Three facets
    // go in, yet progress ends at 2, as for the bare roof.
    const StlFile::Facet wall = tri({0, 0, 0}, {4, 0, 0}, {4, 0, 5});
    StlShape bare = shapeOf(roof);
    StlShape walled = shapeOf(roof + QList<StlFile::Facet>{wall});
    FakeProgress bareProgress(100), walledProgress(100);
    const Pattern a = bare.makePattern(StlShape::TopFace, 1.05, 1, true, &bareProgress, false, false);
    const Pattern b = walled.makePattern(StlShape::TopFace, 1.05, 1, true, &walledProgress, false, false);
    ASSERT_TRUE(a.body && b.body);
    ASSERT_EQ(a.width() * a.height(), b.width() * b.height());
    for (int i = 0; i < a.width() * a.height(); ++i)
        EXPECT_EQ(a.body->grid[i], b.body->grid[i]);
    EXPECT_EQ(walledProgress.value(), 2);
    EXPECT_EQ(bareProgress.value(), 2);
}

TEST(MeshRelief, FloorRimOfAStripAndOfABlock)
{
    // A ridge one unit wide about x 5 between two walls that set the extents
    // (0 .. 10): at one cell a unit it covers column 5 alone.
    StlShape strip =
        shapeOf({tri({4.5, 0, 1}, {5.5, 0, 1}, {5.5, 5, 1}), tri({4.5, 0, 1}, {5.5, 5, 1}, {4.5, 5, 1}),
                 tri({0, 0, 0}, {0, 5, 0}, {0, 5, 1}), tri({10, 0, 0}, {10, 5, 0}, {10, 5, 1})});
    // 11 by 6 cells plus one on each side make 13 by 8, which moves the ridge from column 5 to 6.
    // Each of its cells touches an uncovered one, so the whole ridge gets the floor value 1. The
    // end walls set the width but cover nothing.
    const Pattern s = strip.makePattern(StlShape::TopFace, 1.05, 1, true, nullptr, true, false);
    ASSERT_TRUE(s.body);
    ASSERT_EQ(s.width(), 13);
    ASSERT_EQ(s.height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(cell(s, x, y), x == 6 && y >= 1 && y <= 6 ? 1.0f : 0.0f) << x << "," << y;

    StlShape block = box(0, 0, 0, 9, 9, 1);
    const Pattern b = block.makePattern(StlShape::TopFace, 1.05, 1, true, nullptr, true, false);
    ASSERT_TRUE(b.body);
    ASSERT_EQ(b.width(), 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Of the 10 by 10 covered cells only the outermost become floor, in rows and columns 1
            // and 10. Those from 2 to 9 keep full scale, and 0 and 11 are the empty margin.
            const bool margin = x == 0 || y == 0 || x == 11 || y == 11;
            const bool ring = !margin && (x == 1 || y == 1 || x == 10 || y == 10);
            EXPECT_EQ(cell(b, x, y), margin ? 0.0f : ring ? 1.0f : 16384.0f) << x << "," << y;
        }
}

TEST(MeshRelief, WithoutHeightsTheSizeAndRiseStay)
{
    StlShape s = box(0, 0, 0, 9, 4, 2);
    // The fourth argument turns the heights off. The grid is still there at its full size, but no
    // cell rises above 0, while the rise is the box's height of 2.
    const Pattern p = s.makePattern(StlShape::TopFace, 1.05, 1, false, nullptr, false, false);
    ASSERT_TRUE(p.body);
    EXPECT_EQ(p.width(), 10);
    EXPECT_EQ(coveredRange(p).second, 0.0f);
    EXPECT_FLOAT_EQ(p.body->rise, 2.0f);
}

TEST(MeshRelief, ACancelGivesAnEmptyPattern)
{
    // Forty units by ten at one cell a unit stay far below the cell limit, so the missing body
    // comes from the cancel. The pattern looks just like a refused one; the canceled flag of the
    // progress object tells the two apart.
    QList<StlFile::Facet> many;
    for (int i = 0; i < 40; ++i)
        many.append(tri({double(i), 0, 1}, {double(i + 1), 0, 1}, {double(i), 10, 0}));
    StlShape s = shapeOf(many);
    FakeProgress progress(100);
    progress.cancelAt = 10;
    const Pattern p = s.makePattern(StlShape::TopFace, 1, 1, true, &progress, true, false);
    EXPECT_FALSE(p.body);
    EXPECT_TRUE(p.name.isEmpty());
    EXPECT_TRUE(progress.canceled);
}

} // namespace

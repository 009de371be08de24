// The fills' region masks (the outline's own map of the fill's window) of
// carvings' outlines against the cell-by-cell reference.
#include "ShapeFixture.h"

#include "paths/SmPath.h"
#include "curves/SmCurve.h"
#include "curves/SmMap.h"
#include "support/RegionMapReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace shapetest;

TEST(RegionMap, TheOutlinesMapAgreesWithTheCellByCellReference)
{
    auto board = makeBoard(128, 800, 800);
    auto big = makeBoard(128, 2000, 2000);
    auto* jagged = new Carving(big.get(), 0, Carving::VectorOutline);
    for (int i = 0; i <= 120; ++i) {
        const double a = i * 2 * 3.14159265358979 / 121, r = i % 2 ? 850 : 610 + (i % 7) * 31.5;
        jagged->addVertex(1000 + r * std::cos(a), 900 + 0.9 * r * std::sin(a), Vertex::OutlinePoint, Vertex::LineForm,
                          Vertex::PlainJoin, nullptr);
    }
    jagged->setAutoClose(true);
    struct Case {
        const char* name;
        Carving* region;
        int x, y, w, h;
        // Whether the window holds inside and outside cells both.
        bool both;
    };
    // A disc, a concave outline with a notch one cell wide, a figure that
    // touches the window's edge and one larger than the window.
    const Case cases[] = {
        {"disc", disc(board.get(), 200, 200, 120), 70, 70, 260, 260, true},
        {"notch", polygon(board.get(), {{100, 100}, {300, 100}, {300, 300}, {201, 300}, {200.5, 150}, {200, 300}, {100, 300}}),
         95, 95, 210, 210, true},
        {"edge", rectangle(board.get(), 10, 10, 100, 60), 10, 10, 90, 70, false},
        {"past", polygon(board.get(), {{400, 400}, {700, 450}, {500, 700}, {450, 520}}), 420, 420, 200, 200, false},
        // Windows of millions of cells, whose outline cells are decided on
        // threads: a disc's arcs walked on threads, a jagged outline of many
        // lines, one with a spike one cell wide.
        {"large disc", disc(big.get(), 1000, 1000, 900), 90, 90, 1820, 1820, true},
        {"jagged", jagged, 50, 50, 1900, 1700, true},
        {"spike", polygon(big.get(), {{100, 100}, {1900, 100}, {1900, 1500}, {1000.5, 1500}, {1000.2, 200}, {999.8, 1500}, {100, 1500}}),
         90, 90, 1820, 1420, true},
    };
    for (const Case& c : cases) {
        SmPath* path = c.region->getSmPath();
        ASSERT_TRUE(path) << c.name;
        std::vector<unsigned short> expected(size_t(c.w) * size_t(c.h), 0), got(expected.size(), 0);
        SmMap mapper;
        for (const SmCurve* curve : path->curves())
            mapper.mapCurve(curve->getCurve(), expected.data(), c.x, c.y, c.w, c.h);
        testsupport::referenceRegionMap(expected, c.w, c.h);
        path->map(got.data(), c.x, c.y, c.w, c.h);
        EXPECT_EQ(got, expected) << c.name;
        if (c.both) {
            for (unsigned short kind : {0, 2})
                EXPECT_NE(std::count(expected.begin(), expected.end(), kind), 0) << c.name << " " << kind;
        }
    }
}

} // namespace

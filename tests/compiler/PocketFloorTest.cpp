// The finishing pass of a pocket clears its whole floor at every resolution a
// new board can have: the rendered floor lies at the pocket's depth.
#include "PocketFixture.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "compiler/PocketRegionData.h"
#include "constraints/Vertex.h"
#include "render/BoardRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pocketfloortest {

namespace {

class PocketFloor : public PocketTest::StockBits {
protected:
    void SetUp() override
    {
        StockBits::SetUp();
        BoardRenderer::install();
    }
};

} // namespace

TEST_F(PocketFloor, TheFinishingPassClearsTheWholeFloor)
{
    struct Row {
        const char* label;
        int upm;
        bool metric;
    } rows[] = {
        // What the new-board form offers, and a coarse board.
        {"128 upi", 128, false},   {"256 upi", 256, false}, {"512 upi", 512, false},
        {"1024 upi", 1024, false}, {"50 upcm", 50, true},   {"100 upcm", 100, true},
        {"200 upcm", 200, true},   {"400 upcm", 400, true}, {"32 upi", 32, false},
    };
    // End mills that leave 0.05 in on the floor for the finishing pass.
    for (const Row& row : rows)
        for (const char* name : {"1/8\" Cutting", "1/4\" Cutting"}) {
            SCOPED_TRACE(row.label);
            SCOPED_TRACE(name);
            Bit* bit = stock(name);
            ASSERT_NE(bit, nullptr);
            // A 3 in (7.5 cm) square board; a 2 in circular pocket 1/4 in deep in
            // its middle.
            const int units = int(std::lround((row.metric ? 7.5 : 3.0) * row.upm));
            Board board(row.upm, units, units, units / 4, row.metric ? Board::Metric : Board::Inches,
                        QStringLiteral("Pocket"), false, false, false, false);
            const double upi = board.unitsPerInch();
            const double cx = units / 2.0, cy = units / 2.0, radius = upi;
            auto* c = new Carving(&board, 0, Carving::VectorOutline);
            const int corners = 180;
            for (int i = 0; i < corners; ++i) {
                const double a = 2 * std::numbers::pi * i / corners;
                auto* v =
                    new Vertex(c, Vertex::OutlinePoint, cx + radius * std::cos(a), cy + radius * std::sin(a));
                c->vertices().append(v);
                v->inList = true;
            }
            c->closed = true;
            c->updateVertices(false);
            auto* data = new PocketRegionData(c);
            data->setBit(bit);
            data->setDepth(0.25);
            data->cleaningPass = true;
            c->pocketData = data;

            board.render(Board::Face0, false, nullptr);
            const FaceGrid& g = board.grids[0];
            const int s = board.resolutionShift;
            // Heights in sixteenths of a unit: one height step is 1.
            const double floorZ = 0.25 * upi * 16;
            int floor = 0, off = 0;
            double worst = 0;
            for (int i = 0; i < g.rows(); ++i)
                for (int j = 0; j < g.columns(); ++j) {
                    // The cells of the floor, two units clear of the wall.
                    if (std::hypot((j << s) + 0.5 - cx, (i << s) + 0.5 - cy) > radius - 2)
                        continue;
                    ++floor;
                    const double miss = std::fabs(g.z[qsizetype(i) * g.columns() + j] - floorZ);
                    if (miss > 1) {
                        ++off;
                        worst = std::max(worst, miss);
                    }
                }
            EXPECT_GT(floor, 0);
            EXPECT_EQ(off, 0) << off << " of " << floor << " floor cells off the floor, by up to "
                              << worst / 16 / upi << " in";
        }
}

} // namespace pocketfloortest

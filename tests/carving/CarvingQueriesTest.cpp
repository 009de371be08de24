// How a carving is worked: with a laser tool, and to a depth of its own.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "bits/Bit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Carvings hold raw pointers to the board and to router. owned is declared last and so destroyed
// first, while both are still there.
class CarvingQueries : public ::testing::Test {
protected:
    Carving* make(Carving::Type type)
    {
        auto* c = new Carving(&board, 0, type);
        owned.emplace_back(c);
        return c;
    }
    // A one-cell relief body drawn as the mode says.
    static void giveBody(Carving* c, Pattern::RenderMode mode)
    {
        const float value = 1;
        c->pattern = Pattern(QStringLiteral("r"), 1, 1, &value, 1, 0, 0, 1, 1);
        // A fatal assertion returns only from this helper, not from the test that called it, and
        // gtest allows it only in a function returning void.
        ASSERT_NE(c->pattern.body, nullptr);
        c->pattern.body->renderMode = mode;
    }

    TestBoard board;
    Bit router;
    std::vector<std::unique_ptr<Carving>> owned;
};

TEST_F(CarvingQueries, HasCutDepth)
{
    struct Case {
        const char* label;
        Carving::Type type;
        bool bit;
        // Empty means the carving gets no relief body at all, which is a case of its own and not
        // the same as a raster body.
        std::optional<Pattern::RenderMode> body;
        bool region;
        double depth; // < 0: the cut's default
        int tabProfile;
        bool expected;
    };
    // What the rows pin down: a relief without a body or with a raster one needs no bit, an
    // outline relief needs one, and a centre-line relief has no depth even with one. A region wins
    // over a cut depth of 0. A drill goes by its depth alone, and a keyhole counts only with wedge
    // tabs.
    const Case cases[] = {
        {"relief without a body", Carving::PatternCarving, false, {}, false, -1, 1, true},
        {"raster relief", Carving::PatternCarving, false, Pattern::Raster, false, -1, 1, true},
        {"outline relief, no bit", Carving::PatternCarving, false, Pattern::Outline, false, -1, 1, false},
        {"outline relief with a bit", Carving::PatternCarving, true, Pattern::Outline, false, -1, 1, true},
        {"centre-line relief with a bit", Carving::PatternCarving, true, Pattern::Centerline, false, -1, 1, false},
        {"region whatever its cut", Carving::VectorOutline, false, {}, true, 0, 1, true},
        {"drill with a depth", Carving::Drill, false, {}, false, 12, 1, true},
        {"drill without a depth", Carving::Drill, false, {}, false, 0, 1, false},
        {"vector with a bit", Carving::VectorOutline, true, {}, false, -1, 1, true},
        {"vector without a bit", Carving::VectorOutline, false, {}, false, -1, 1, false},
        {"union with a bit", Carving::Union, true, {}, false, -1, 1, true},
        {"open path with a bit", Carving::PathCarving, true, {}, false, -1, 1, true},
        {"keyhole with a bit", Carving::Keyhole, true, {}, false, -1, 1, false},
        {"keyhole with wedge tabs", Carving::Keyhole, true, {}, false, -1, Carving::TabWedge, true},
    };
    for (const Case& k : cases) {
        // A new carving for each row, so no body, region flag or depth carries over.
        Carving* c = make(k.type);
        if (k.body)
            giveBody(c, *k.body);
        c->region = k.region;
        c->defaultCut->bit = k.bit ? &router : nullptr;
        // A depth of 0 must get through here, as the drill without a depth depends on it; only
        // negative rows keep the cut's own default.
        if (k.depth >= 0)
            c->defaultCut->depth = Dim(k.depth);
        c->_tabProfile = k.tabProfile;
        EXPECT_EQ(c->hasCutDepth(), k.expected) << k.label;
    }
}

TEST_F(CarvingQueries, UsesLaserBitAsksTheCutThenTheBoard)
{
    Bit laser;
    laser.description.toolType = Bit::Laser;
    Carving* c = make(Carving::VectorOutline);

    // Neither the cut nor the board has a laser bit yet.
    EXPECT_FALSE(c->usesLaserBit());
    board.bit = &laser;
    EXPECT_TRUE(c->usesLaserBit()) << "no bit on the cut: the board's pattern bit decides";
    // A bit on the cut settles the question, so the laser still set on the board no longer counts.
    c->currentCut->bit = &router;
    EXPECT_FALSE(c->usesLaserBit());
    // With the board's bit gone, the cut's laser must be enough by itself.
    board.bit = nullptr;
    c->currentCut->bit = &laser;
    EXPECT_TRUE(c->usesLaserBit());

    // A carving without a board and without a bit must answer false and not follow the null board.
    Carving loose(nullptr, 0, Carving::VectorOutline);
    EXPECT_FALSE(loose.usesLaserBit()) << "no board";
}

} // namespace

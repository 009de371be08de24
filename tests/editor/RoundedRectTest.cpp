// Rounded and scalloped rectangles: the radius check, the refit on the box of
// the handles, the repair of a bent figure and the fixup after a group scale.
#include "EditorFixture.h"

#include "support/LogCapture.h"

#include "carving/RoundedRect.h"
#include "constraints/CenterPt.h"

#include <gtest/gtest.h>

namespace roundedrecttest {

namespace {

using T = BoardTool;

// Figures are drawn through the editor's own tools on a board made anew for each test, then one
// handle, arc centre or outline point is moved by hand to bring about the state under test.
class RoundedRect : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
    }

    // A figure over the box (x0, y0)-(x1, y1) with the radius in units.
    Carving* make(T::Tool tool, double x0, double y0, double x1, double y1, double r)
    {
        // Corner radii are kept in inches, with entry 0 for rounded and entry 1 for scalloped
        // rectangles. Setting both lets either tool draw with r: 40 units become 0.3125 inch.
        view.cornerRadius[0] = view.cornerRadius[1] = r / 128.0;
        return drawFigure(view, board, tool, {x0, y0}, {x1, y1});
    }
    static QList<Vertex*> handles(const Carving* c) { return pointsOfType(c, Vertex::ConstructionPoint); }

    TestEditor view;
    Board* board = nullptr;
};

TEST_F(RoundedRect, DisagreementIsLoggedOnceAndAgreementAfterTheRepair)
{
    Carving* c = make(T::RoundedRectangleTool, 100, 100, 400, 300, 40);
    ASSERT_TRUE(isRoundedRect(c));
    Vertex* l7 = outlinePoints(c)[7];
    ASSERT_NE(l7->centerPt, nullptr);
    // Moving the centre of one arc by 0.7 leaves that corner out of step with the other three,
    // which still have a radius of 40.
    l7->centerPt->ConsPoint::set(l7->centerPt->x, l7->centerPt->y + 0.7, nullptr);
    {
        LogCapture log;
        EXPECT_NEAR(rrRadiiDisagreement(c, "check"), 0.7, 1e-6);
        // The second call must measure the same 0.7 yet add no line; the filter below counts one
        // entry for the two calls.
        EXPECT_NEAR(rrRadiiDisagreement(c, "check"), 0.7, 1e-6);
        EXPECT_EQ(log.lines().filter(QStringLiteral("check: corner radii disagree by 0.70 units")).size(), 1)
            << log.lines().join('\n').toStdString();
    }
    EXPECT_TRUE(rrRefit(c, 40, 40));
    LogCapture log;
    // The recovery is logged although the label differs from the one that reported the fault, so
    // the remembered state does not hang on the label.
    EXPECT_NEAR(rrRadiiDisagreement(c, "after"), 0, 1e-6);
    EXPECT_TRUE(log.contains(QStringLiteral("after: corner radii agree again (0.00 units)")));
    // No label: nothing logged, and fewer than 8 outline points answer 0.
    EXPECT_EQ(rrRadiiDisagreement(makeOutline(board, {{1, 1}, {5, 5}}, false), "x"), 0.0);
}

// The box is 10 units wide, so the radius of 64 is cut to 4.99, just under half the shorter side.
// Point 0 then lies 4.99 below the top edge and point 3 lies 4.99 left of the right edge.
TEST_F(RoundedRect, RefitKeepsTheRadiusWithinTheBox)
{
    Carving* c = make(T::RoundedRectangleTool, 100, 100, 110, 300, 2);
    EXPECT_TRUE(rrRefit(c, 64, 64));
    const QList<Vertex*> L = outlinePoints(c);
    EXPECT_NEAR(L[1]->radius(), 4.99, 1e-6);
    EXPECT_NEAR(L[0]->x(), 100, 1e-6);
    EXPECT_NEAR(L[0]->y(), 104.99, 1e-6);
    EXPECT_NEAR(L[3]->x(), 110 - 4.99, 1e-6);
    // No captured radius: the default, limited by the box.
    Carving* d = make(T::RoundedRectangleTool, 500, 500, 800, 800, 10);
    // A negative first radius means none was captured, so the second argument applies. The 300
    // unit box has room for all 64.
    EXPECT_TRUE(rrRefit(d, -1.0, 64));
    EXPECT_NEAR(outlinePoints(d)[1]->radius(), 64, 1e-6);
    // Handles 0.015 apart: nothing changes.
    QList<Vertex*> h = handles(d);
    h[1]->set(h[0]->x() + 0.015, h[1]->y(), nullptr);
    // Read after the handle has moved, so the comparison shows what the refused refit did and not
    // what moving the handle did.
    const double before = outlinePoints(d)[0]->x();
    EXPECT_FALSE(rrRefit(d, -1.0, 64));
    EXPECT_EQ(outlinePoints(d)[0]->x(), before);
}

TEST_F(RoundedRect, AHandleOffTheBoxIsReseated)
{
    Carving* c = make(T::ScallopedRectangleTool, 100, 100, 400, 300, 30);
    // Within half a unit of the ideal layout: nothing happens, nothing is logged.
    {
        LogCapture log;
        EXPECT_FALSE(Carving::rrRefitFromCorners(c, nullptr));
        EXPECT_TRUE(log.lines().filter(QStringLiteral("rrRefitFromCorners")).isEmpty());
    }
    Vertex* h = handles(c)[1];
    // Both offsets are 0.6, just over the half unit that the repair tolerates.
    h->set(400.6, 300.6, nullptr);
    LogCapture log;
    // With HB_NO_RRREFIT set to 1 the repair is switched off, and the moved handle has to stay
    // where it was put.
    const bool off = qgetenv("HB_NO_RRREFIT") == "1";
    EXPECT_EQ(Carving::rrRefitFromCorners(c, board->undoHistory()), !off);
    if (off) {
        EXPECT_NEAR(h->x(), 400.6, 1e-6);
        return;
    }
    EXPECT_TRUE(log.contains(
        QStringLiteral("rrRefitFromCorners: re-seated a scalloped rectangle (r=30.00, arcs ok, handles off the box)")))
        << log.lines().join('\n').toStdString();
    EXPECT_NEAR(h->x(), 400, 1e-6);
    EXPECT_NEAR(h->y(), 300, 1e-6);
    // The first repair restored the ideal layout, so a second one finds nothing to do.
    EXPECT_FALSE(Carving::rrRefitFromCorners(c, nullptr));
}

TEST_F(RoundedRect, AFigureTurnedInsideOutIsNotRepaired)
{
    Carving* c = make(T::RoundedRectangleTool, 100, 100, 400, 300, 30);
    QList<Vertex*> L = outlinePoints(c);
    // Points 4 and 5 go to x = 50, left of the box's left edge at 100, which crosses the outline
    // over itself.
    L[4]->set(50, L[4]->y(), nullptr);
    L[5]->set(50, L[5]->y(), nullptr);
    EXPECT_FALSE(Carving::rrRefitFromCorners(c, nullptr));
}

TEST_F(RoundedRect, FixupTakesTheKindFromTheFirstCornerArc)
{
    Carving* rounded = make(T::RoundedRectangleTool, 100, 100, 400, 400, 10);
    Carving* scalloped = make(T::ScallopedRectangleTool, 500, 100, 800, 400, 10);
    view.doSelection(rounded, false, nullptr);
    view.doSelection(scalloped, true, nullptr);
    EXPECT_TRUE(view.captureRoundedRectRadii().contains(rounded));
    view.cornerRadius[0] = 0.25;  // 32 units
    view.cornerRadius[1] = 0.125; // 16 units
    // With no captured radii the defaults apply: 0.25 inch gives the rounded figure 32 units,
    // 0.125 inch gives the scalloped one 16.
    view.applyRoundedRectFixup({});
    EXPECT_NEAR(outlinePoints(rounded)[1]->radius(), 32, 1e-6);
    EXPECT_NEAR(outlinePoints(scalloped)[1]->radius(), 16, 1e-6);
    // A captured radius wins over the default.
    view.applyRoundedRectFixup({{rounded, 20.0}});
    EXPECT_NEAR(outlinePoints(rounded)[1]->radius(), 20, 1e-6);
}

} // namespace

} // namespace roundedrecttest

// The round offset refit: where it finds corners, the smooth closed ring it makes of a round
// offset (ending where it starts, its closing cubic kept), corner points rebuilt, and the
// polygon itself when the fit would cross.
#include "CarvingShapes.h"

#include "bits/Bit.h"

#include "paths/ops/RoundOffset.h"

namespace {

QList<QPointF> circlePoints(double cx, double cy, double r, int n)
{
    QList<QPointF> out;
    for (int i = 0; i < n; ++i)
        out.append(QPointF(cx + r * std::cos(2 * M_PI * i / n), cy + r * std::sin(2 * M_PI * i / n)));
    return out;
}

// A rectangle with its four corners rounded by arcs of radius r sampled every 10 degrees.
QList<QPointF> roundedRectangle(double x0, double y0, double x1, double y1, double r)
{
    QList<QPointF> out;
    const QPointF centres[4] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= 9; ++k) {
            const double a = (c * 90 - 90 + k * 10) * M_PI / 180;
            out.append(centres[c] + QPointF(std::cos(a), std::sin(a)) * r);
        }
    return out;
}

class RoundOffset : public CarvingShapes {
protected:
    Carving* refit(const QList<QPointF>& ring, double d, Carving* source = nullptr)
    {
        return keep(roundOffsetCarving(&board, 0, source, ring, d));
    }
};

} // namespace

TEST_F(RoundOffset, CornersAreTheSharpestTurnsOfTheirNeighbourhood)
{
    struct Case {
        const char* label;
        QList<QPointF> ring;
        double d;
        QList<int> corners;
    } const cases[] = {
        {"a circle turns nowhere sharply", circlePoints(0, 0, 50, 72), 10, {}},
        {"a square turns at its corners", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 10, {0, 1, 2, 3}},
        // A strip 1 wide: the two corners of each end turn alike, 1 apart, and are both corners;
        // the points 1 before them turn a little less and are not.
        {"equal neighbours", {{0, 0}, {100, 0}, {101, 0}, {101, 1}, {100, 1}, {0, 1}}, 10, {0, 2, 3, 5}},
        {"rounded corners only turn by 10 degrees a point", roundedRectangle(0, 0, 200, 100, 40), 0.1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(roundOffsetCorners(k.ring, k.d), k.corners);
    }
}

TEST_F(RoundOffset, SmoothRingBecomesAClosedBezierRingThatKeepsItsClosingCubic)
{
    Bit bit;
    Carving* src = square(0, 0, 10);
    src->currentCut->bit = &bit;
    src->currentCut->depth = 7;
    const QList<QPointF> ring = circlePoints(200, 200, 50, 90);
    Carving* r = refit(ring, 10, src);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->autoClose);
    EXPECT_EQ(r->currentCut->bit, &bit);
    EXPECT_DOUBLE_EQ(r->currentCut->depth, 7);
    const QList<Vertex*> vs = outlineOf(r);
    ASSERT_GE(vs.size(), 2);
    for (Vertex* v : vs) {
        EXPECT_EQ(v->form, Vertex::BezierForm);
        EXPECT_NEAR(std::hypot(v->x() - 200, v->y() - 200), 50, 0.5);
    }
    // Every segment, the closing one included, follows the circle: the outline ends where it
    // starts along the last fitted cubic rather than a straight or flattened closing piece.
    PointKeySet arcs;
    QList<CarvingBezier> beziers;
    BezierPointMap samples;
    const Polygon::Ring poly = carvingToPolygon(r, arcs, beziers, samples);
    ASSERT_EQ(beziers.size(), vs.size());
    const CarvingBezier& closing = beziers.last();
    EXPECT_NEAR(closing.x3, vs.first()->x(), 1e-9);
    EXPECT_NEAR(closing.y3, vs.first()->y(), 1e-9);
    for (const CarvingBezier& b : beziers)
        for (double t : {0.25, 0.5, 0.75}) {
            double x = 0, y = 0;
            bezierPoint(b, t, &x, &y);
            EXPECT_NEAR(std::hypot(x - 200, y - 200), 50, 0.5);
        }
    EXPECT_NEAR(std::fabs(Polygon::area(poly)), M_PI * 50 * 50, 0.02 * M_PI * 50 * 50);
}

TEST_F(RoundOffset, SharpCornersAreRebuiltAsPoints)
{
    // The inward round offset of a square with round inner corners: the refit puts the corners
    // back where the sides meet.
    QList<QPointF> ring;
    for (int i = 0; i <= 80; i += 4)
        ring.append(QPointF(10 + i, 10));
    for (int i = 4; i <= 80; i += 4)
        ring.append(QPointF(90, 10 + i));
    for (int i = 4; i <= 80; i += 4)
        ring.append(QPointF(90 - i, 90));
    for (int i = 4; i < 80; i += 4)
        ring.append(QPointF(10, 90 - i));
    Carving* r = refit(ring, 10);
    ASSERT_NE(r, nullptr);
    int atCorners = 0;
    for (Vertex* v : outlineOf(r))
        for (QPointF c : {QPointF(10, 10), QPointF(90, 10), QPointF(90, 90), QPointF(10, 90)})
            atCorners += std::hypot(v->x() - c.x(), v->y() - c.y()) < 1e-6;
    EXPECT_EQ(atCorners, 4);
    EXPECT_NEAR(std::fabs(areaOf(r)), 80 * 80, 80 * 80 * 0.01);
}

TEST_F(RoundOffset, AFitThatWouldCrossGivesThePolygonAsLines)
{
    // A figure of eight crosses itself, and so does any fit of it.
    QList<QPointF> ring;
    for (int i = 0; i < 48; ++i) {
        const double t = 2 * M_PI * i / 48;
        ring.append(QPointF(300 + 100 * std::sin(t), 300 + 50 * std::sin(2 * t)));
    }
    Carving* r = refit(ring, 5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(formsOf(r), QList<int>(48, Vertex::LineForm));
    EXPECT_TRUE(r->autoClose);
    EXPECT_TRUE(r->selected);
    EXPECT_EQ(r->name, QStringLiteral("Offset"));
}

TEST_F(RoundOffset, TooFewPointsOrNoLengthMakeNothing)
{
    const int nodes = board.root().size();
    EXPECT_EQ(refit({{0, 0}, {10, 0}, {10, 10}}, 1), nullptr);
    EXPECT_EQ(refit({{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 1), nullptr);
    EXPECT_EQ(board.root().size(), nodes);
}

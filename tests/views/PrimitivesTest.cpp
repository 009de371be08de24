// The drawing primitives by the vertices and batches they send, labels, and
// picking objects drawn by a real pass.
#include "TestView.h"

#include <QTest>

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr double Pi = std::numbers::pi;

class Primitives : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.showAt(128, 128));
        view.makeCurrent();
        // Ends whatever the first paint left open before the capture is attached, so that the
        // counts below hold only what a test itself draws.
        view.endDraw();
        view.setCapture(&capture);
    }
    void TearDown() override
    {
        // The capture is declared after the view and so is destroyed before it; detaching it here
        // keeps the view from holding a pointer to a dead object.
        view.setCapture(nullptr);
        view.endDraw();
    }
    size_t vertexCount() const
    {
        size_t n = 0;
        for (const auto& b : capture.batches)
            n += b.vertices.size();
        return n;
    }
    // The angle in degrees, in [0, 360), of a vertex seen from (xc, yc).
    static double degrees(const std::array<float, 3>& v, double xc, double yc)
    {
        // atan2 answers in (-180, 180], so the lower half comes out negative: a vertex straight
        // below the centre gives -90, returned as 270.
        const double a = std::atan2(v[1] - yc, v[0] - xc) * 180.0 / Pi;
        return a < 0 ? a + 360.0 : a;
    }

    TestView view;
    GLWin::Capture capture;
};

} // namespace

TEST_F(Primitives, LinesShareABatchOfOneStyle)
{
    const struct {
        const char* label;
        float width2;
        GLWin::LineType type2;
        size_t batches;
    } cases[] = {
        {"same width and type", 1.0f, GLWin::Solid, 1},
        {"another width", 2.0f, GLWin::Solid, 2},
        {"another type", 1.0f, GLWin::Dashed, 2},
    };
    for (const auto& c : cases) {
        capture.batches.clear();
        // The first line is the same in every case and only the second varies, so a second batch
        // can come only from the changed width or type.
        view.drawLine(1.0f, 0, 0, 0, 10, 0, 0, GLWin::Solid);
        view.drawLine(c.width2, 0, 5, 0, 10, 5, 0, c.type2);
        // Without this the next case's first line, again width 1 and solid, could continue a batch
        // that clear() has already dropped from the capture.
        view.endDraw();
        EXPECT_EQ(capture.batches.size(), c.batches) << c.label;
        EXPECT_EQ(vertexCount(), 4u) << c.label;
        for (const auto& b : capture.batches)
            EXPECT_EQ(b.mode, unsigned(GL_LINES)) << c.label;
    }
}

TEST_F(Primitives, EllipsesWithOneRadiusAreStrokesAndWithNoneNothing)
{
    // With no x radius the ellipse collapses to a vertical stroke: x stays 3 while y runs between
    // -1 and 9. The span checked is 8 rather than 10, as the steps need not land on both ends.
    view.drawEllipse(1.0f, 3, 4, 0, 0, 5);
    ASSERT_EQ(capture.batches.size(), 1u);
    EXPECT_EQ(capture.batches[0].mode, unsigned(GL_LINE_STRIP));
    EXPECT_GE(capture.batches[0].vertices.size(), 3u);
    float minY = 1e9f, maxY = -1e9f;
    for (const auto& v : capture.batches[0].vertices) {
        EXPECT_FLOAT_EQ(v[0], 3.0f);
        minY = std::min(minY, v[1]);
        maxY = std::max(maxY, v[1]);
    }
    EXPECT_GT(maxY - minY, 8.0f);
    capture.batches.clear();
    view.drawEllipse(1.0f, 3, 4, 0, 0, 0);
    // Negative radii count as none, just as two zeros do.
    view.drawEllipse(1.0f, 3, 4, 0, -2, -1);
    EXPECT_TRUE(capture.batches.empty());
}

TEST_F(Primitives, ACircleStepsAboutFiveUnitsOfArc)
{
    view.drawEllipse(1.0f, 0, 0, 0, 100, 100);
    ASSERT_EQ(capture.batches.size(), 1u);
    // The sum is 125.7 steps plus 1, about 126.7, so the tolerance of 2 accepts 125 to 128
    // vertices.
    const auto& v = capture.batches[0].vertices;
    // 2 pi 100 / 5 steps, and the closing vertex.
    EXPECT_NEAR(double(v.size()), 2 * Pi * 100 / 5 + 1, 2.0);
    // The strip closes by repeating its starting point at angle 0; a line strip, unlike a loop,
    // would otherwise leave a gap.
    EXPECT_FLOAT_EQ(v.back()[0], 100.0f);
    EXPECT_FLOAT_EQ(v.back()[1], 0.0f);
}

TEST_F(Primitives, AnArcEndingInItsStartDirectionDrawsNothing)
{
    // Seen from the origin, the end (20, 0) lies in the same direction as the start (10, 0). The
    // points differ but the angle between them is zero, which must not be taken for a full turn.
    view.drawArc(10, 0, 0, 0, 20, 0, 0, 1.0f);
    EXPECT_EQ(vertexCount(), 0u);
    // A quarter: counter-clockwise from the start.
    view.drawArc(10, 0, 0, 0, 0, 30, 0, 1.0f);
    // The capture was not cleared, so a count of one also shows that the empty arc above opened no
    // batch.
    ASSERT_EQ(capture.batches.size(), 1u);
    const auto& v = capture.batches[0].vertices;
    EXPECT_EQ(v.front()[0], 10.0f);
    EXPECT_EQ(v.front()[1], 0.0f);
    EXPECT_NEAR(degrees(v.back(), 0, 0), 90.0, 1.0);
    // The other way round to 90 degrees would pass through 270, where y is negative.
    for (const auto& p : v)
        EXPECT_GE(p[1], 0.0f);
}

TEST_F(Primitives, AnglesRunCounterClockwiseOrTheSmallerWay)
{
    const struct {
        bool smaller;
        double span;
        // The directions lie at 10 and 350 degrees. Counter-clockwise from the first that is 340
        // degrees with its middle at 180; the smaller way crosses 0 and spans 20.
        double middle;
    } cases[] = {{false, 340.0, 180.0}, {true, 20.0, 0.0}};
    for (const auto& c : cases) {
        capture.batches.clear();
        Point3d<float> d1(float(std::cos(10 * Pi / 180)), float(std::sin(10 * Pi / 180)), 0.0f);
        // Three times unit length, so that the length check at the end can tell whether the
        // direction was normalised.
        Point3d<float> d2(float(std::cos(350 * Pi / 180)) * 3, float(std::sin(350 * Pi / 180)) * 3, 0.0f);
        float lx = 0, ly = 0;
        // lx and ly are results: the middle of the arc, 40 from the centre (5, 5). That is (-35,
        // 5) for the long way and (45, 5) for the smaller one.
        view.drawAngle(lx, ly, 1.0f, 5.0f, 5.0f, 0.0f, 40.0f, d1, d2, GLWin::Solid, c.smaller);
        ASSERT_EQ(capture.batches.size(), 1u);
        const auto& v = capture.batches[0].vertices;
        // About 0.46 degrees at radius 40; the drawn span may differ from the exact one by up to
        // one such step.
        const double step = 180.0 / (Pi * Pi * 40.0);
        // The smaller arc starts at 350 and ends at 10, which has to be read as 370 for the span
        // to come out as 20.
        double first = degrees(v.front(), 5, 5), last = degrees(v.back(), 5, 5);
        if (last < first)
            last += 360.0;
        EXPECT_NEAR(last - first, c.span, step + 1e-6) << c.smaller;
        EXPECT_NEAR(lx, 5.0 + 40.0 * std::cos(c.middle * Pi / 180.0), 1e-3);
        EXPECT_NEAR(ly, 5.0 + 40.0 * std::sin(c.middle * Pi / 180.0), 1e-3);
        // The directions come back normalised.
        EXPECT_NEAR(d2.length(), 1.0f, 1e-6);
    }
}

TEST_F(Primitives, HandlesRegisterOnlyWithAPickType)
{
    view.m_recordPicks = true;
    view.pickClear();
    // Type 0 leaves the handle out of the pick list even while picks are recorded, but it is still
    // drawn: the two calls make the two batches counted below.
    view.drawHandle(4.0f, 10, 20, 0, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(view.pickObjects().empty());
    int data = 0;
    view.drawHandle(4.0f, 10, 20, 0, 90, 7, &data, nullptr);
    ASSERT_EQ(view.pickObjects().size(), 1u);
    EXPECT_EQ(view.pickObjects()[0].type, 7);
    EXPECT_EQ(view.pickObjects()[0].data, &data);
    // The pick radius is kept squared: 4 * 4 = 16.
    EXPECT_FLOAT_EQ(view.pickObjects()[0].radius2, 16.0f);
    view.m_recordPicks = false;
    // One triangle pointing along -y before the turn.
    ASSERT_EQ(capture.batches.size(), 2u);
    EXPECT_EQ(capture.batches[0].vertices.size(), 3u);
    // Captured vertices are in the handle's own coordinates. The tip reads -4 although the handle
    // stands at y = 20, because position and turn are not applied to them.
    EXPECT_FLOAT_EQ(capture.batches[0].vertices[2][1], -4.0f);
}

TEST_F(Primitives, QuadsOfOneTextureShareABatch)
{
    view.drawQuad(0, 0, 0, 8, 8, nullptr, 0, 0, 1, 1);
    view.drawQuad(8, 0, 0, 8, 8, nullptr, 0, 0, 1, 1);
    EXPECT_EQ(capture.batches.size(), 1u);
    float rgba[4] = {1, 0, 0, 0.5f};
    // The flat and the tilted quad cannot join the textured batch or each other, which makes three
    // batches; the first still holds the 2 * 4 vertices of the two textured quads.
    view.drawQuadFlat(0, 0, 0, 4, 4, rgba);
    view.drawTiltQuad(0, 0, 0, 4, 4, 45, 0);
    view.endDraw();
    ASSERT_EQ(capture.batches.size(), 3u);
    EXPECT_EQ(capture.batches[0].vertices.size(), 8u);
    // Tilted 45 degrees about y: the corners at x = -2 and 2 rise and fall by 2.
    EXPECT_NEAR(capture.batches[2].vertices[0][2], 2.0f, 1e-5);
    // The rise is 2 * tan 45 = 2. Turning a half width of 2 rigidly would give only 2 * sin 45 =
    // 1.41.
    EXPECT_NEAR(capture.batches[2].vertices[1][2], -2.0f, 1e-5);
}

TEST_F(Primitives, SpheresAreEightBandsOfNinePairs)
{
    view.drawSphere(5.0f, 0, 0, 0);
    ASSERT_EQ(capture.batches.size(), 8u);
    for (const auto& b : capture.batches) {
        EXPECT_EQ(b.mode, unsigned(GL_QUAD_STRIP));
        // A strip of 18 vertices makes (18 - 2) / 2 = 8 quads, so the whole sphere has 64.
        EXPECT_EQ(b.vertices.size(), 18u);
        for (const auto& v : b.vertices)
            EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 5.0, 1e-4);
    }
}

TEST_F(Primitives, LabelsStoreTheAnchorsWindowPositionRoundedHalfAway)
{
    // Every fifth element is the diagonal of a 4 x 4 matrix, so both start as the identity;
    // elements 12 and 13 set below are the x and y translation.
    for (int i = 0; i < 16; ++i)
        view.m_modelview[i] = view.m_projection[i] = (i % 5 == 0) ? 1.0 : 0.0;
    view.m_projection[0] = view.m_projection[5] = 1.0 / 64.0;
    view.m_projection[10] = -1.0 / 5000.0;
    // Half a pixel off the grid: window x = anchor x + 64.5, y = anchor y + 63.5.
    view.m_modelview[12] = 0.5;
    view.m_modelview[13] = -0.5;
    view.m_viewport[0] = view.m_viewport[1] = 0;
    view.m_viewport[2] = view.m_viewport[3] = 128;
    const QFont font;
    int data = 0;
    view.drawLabel(font, Qt::red, QStringLiteral("12.5"), 0, 0, 0, 3, &data, true);
    // This anchor falls outside the viewport, at (-5.5, -6.5), and its label is stored all the
    // same. Negative halves are needed here: adding 0.5 and taking the floor would give -5 and -6.
    view.drawLabel(font, Qt::red, QStringLiteral("x"), -70, -70, 0, 0, nullptr, false);
    // An empty text is not skipped either; it takes its place in the list with the size the font
    // metrics give for it.
    view.drawLabel(font, Qt::red, QString(), 1, 1, 0, 0, nullptr, false);
    ASSERT_EQ(view.labels().size(), 3u);
    const GLWin::Label* a = view.labels()[0];
    EXPECT_EQ(a->x, 65);
    EXPECT_EQ(a->y, 64);
    EXPECT_EQ(a->pickType, 3);
    EXPECT_EQ(a->data, &data);
    EXPECT_TRUE(a->inGL);
    const QRect r = QFontMetrics(font).boundingRect(QStringLiteral("12.5"));
    EXPECT_EQ(a->width, r.width());
    EXPECT_EQ(a->height, r.height());
    // -5.5 and -6.5 go away from zero.
    EXPECT_EQ(view.labels()[1]->x, -6);
    EXPECT_EQ(view.labels()[1]->y, -7);
    const QRect empty = QFontMetrics(font).boundingRect(QString());
    EXPECT_EQ(view.labels()[2]->width, empty.width());
    EXPECT_EQ(view.labels()[2]->height, empty.height());
    EXPECT_EQ(view.labels()[0]->anchorX, 0.0);
}

namespace {

class PassPicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.showAt(128, 128));
        view.enableOrtho(true);
        // A face plane, a handle at (20, 20) and a label anchored at (-30, -30).
        view.wantLabels = true;
        view.scene = [this](TestView& v, int, bool) {
            // The identity moved by -5 in z, which puts the face below the handle and the label
            // drawn at z = 0.
            double plane[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
            v.pickPlane(plane, 5, &face);
            v.drawHandle(4.0f, 20, 20, 0, 0, 3, &handle, nullptr);
            v.drawLabel(QFont(), Qt::white, QStringLiteral("Label"), -30, -30, 0, 4, &label, false);
            return true;
        };
        view.update();
        // update() only schedules a paint. The wait runs the event loop so that the pass happens
        // and fills the pick list and labels before a test reads them.
        QTest::qWait(100);
    }

    // The data of the hits of a widget point, in list order.
    std::vector<void*> pickAt(int x, int y)
    {
        std::vector<void*> out;
        view.pick(x, y);
        // A hit names its object by index into pickObjects(), so it can be resolved only against
        // the list of the same pass.
        for (const auto& h : view.hits())
            out.push_back(view.pickObjects()[h.object].data);
        return out;
    }

    TestView view;
    int face = 0, handle = 0, label = 0;
};

} // namespace

TEST_F(PassPicks, AClickFindsTheHandleTheLabelOrTheFace)
{
    ASSERT_EQ(view.pickObjects().size(), 3u);
    // The handle at world (20, 20) is widget (84, 43): above the face, so nearer.
    EXPECT_EQ(pickAt(84, 43), (std::vector<void*>{&face, &handle}));
    const GLWin::Label* l = view.labels().at(0);
    // The label's rectangle starts at its anchor's window position.
    EXPECT_EQ(l->x, 34);
    EXPECT_EQ(l->y, 34);
    // One pixel inside the label's rectangle. Window y counts from the bottom and widget y from
    // the top, hence 127 - 35 = 92 in the pick.
    const int wx = l->x + 1, wy = l->y + 1;
    EXPECT_EQ(pickAt(wx, 127 - wy), (std::vector<void*>{&face, &label}));
    // Widget (100, 100) is world (36, -37), away from both the handle and the label, so the face
    // alone is left.
    EXPECT_EQ(pickAt(100, 100), (std::vector<void*>{&face}));
}

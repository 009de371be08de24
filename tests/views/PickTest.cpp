// Picking without pixels: the saved matrices are set directly to an
// orthographic 128 x 128 view, where widget point (x, y) looks along -z through
// the world point (x - 64, 63 - y).
#include "TestView.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Tests picking with matrices written straight into the view, so no window is shown. A
// pickSphere(), pickLine(), pickPlane() or pickVRect() call registers an object and returns its
// index, or -1 when it is refused; pick() then tests the list against the ray through a widget
// point, returns the number of hits and leaves them in hits(), farthest first. SetUp() turns
// recording on, without which nothing is registered.
class Picking : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entries 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so all three start as
        // identity.
        for (int i = 0; i < 16; ++i)
            view.m_pickModelview[i] = view.m_modelview[i] = view.m_projection[i] = (i % 5 == 0) ? 1.0 : 0.0;
        // One unit is one pixel: x from -64 to 64 fills the clip range of -1 to 1. The negative z
        // factor puts larger z nearer the eye, which decides the order of hits.
        view.m_projection[0] = view.m_projection[5] = 1.0 / 64.0;
        view.m_projection[10] = -1.0 / 5000.0;
        view.m_viewport[0] = view.m_viewport[1] = 0;
        view.m_viewport[2] = view.m_viewport[3] = 128;
        view.m_width = view.m_height = 128;
        view.m_recordPicks = true;
    }

    std::vector<int> hitObjects() const
    {
        std::vector<int> out;
        for (const auto& h : view.hits())
            out.push_back(h.object);
        return out;
    }

    TestView view;
};

// Matrices are stored by column, so the last four values hold the origin (10, 20, 0). A sphere at
// (-10, -20, 0) under this matrix lands on (0, 0, 0), where the ray through widget point (64, 63)
// passes.
double frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};

} // namespace

TEST_F(Picking, NoObjectsNoHits)
{
    EXPECT_EQ(view.pick(64, 63), 0);
    EXPECT_TRUE(view.hits().empty());
}

TEST_F(Picking, RegistrationAndOrder)
{
    struct Case {
        const char* label;
        std::function<void(TestView&)> add;
        QPoint at;
        std::vector<int> objects; // hit objects in list order
    };
    // The plane's axes are y and z and its normal is x, at right angles to the ray, so the two
    // never meet.
    double parallel[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 5, 0, 0, 1};
    // Rectangles count rows from the bottom: widget row 57 is 127 - 57 = 70, inside 60 to 80.
    // Edges belong to the rectangle, so one of zero width is hit on its own column and missed one
    // pixel beside it.
    const Case cases[] = {
        {"two spheres on the ray, the farther first",
         [](TestView& v) {
             v.pickSphere(2, 0, 0, 10, 5, nullptr);
             v.pickSphere(2, 0, 0, 0, 5, nullptr);
         },
         {64, 63}, {1, 0}},
        {"a sphere off the ray is missed",
         [](TestView& v) { v.pickSphere(2, 5, 0, 0, 5, nullptr); }, {64, 63}, {}},
        {"type 21 counts as farther at an equal distance",
         [](TestView& v) {
             v.pickSphere(2, 0, 0, 0, 5, nullptr);
             v.pickSphere(2, 0, 0, 0, 21, nullptr);
         },
         {64, 63}, {1, 0}},
        {"equal distances keep registration order",
         [](TestView& v) {
             for (int i = 0; i < 5; ++i)
                 v.pickSphere(2, 0, 0, 0, 5, nullptr);
         },
         {64, 63}, {0, 1, 2, 3, 4}},
        {"the sphere's matrix moves its centre",
         [](TestView& v) { v.pickSphere(2, -10, -20, 0, 5, nullptr, frame); }, {64, 63}, {0}},
        {"a line across the ray", [](TestView& v) { v.pickLine(1, -10, 0, 0, 10, 0, 0, 5, nullptr); }, {64, 63}, {0}},
        {"a line beside the ray", [](TestView& v) { v.pickLine(1, -10, 3, 0, 10, 3, 0, 5, nullptr); }, {64, 63}, {}},
        {"a plane parallel to the ray", [&parallel](TestView& v) { v.pickPlane(parallel, 5, nullptr); }, {64, 63}, {}},
        {"a zero-width rectangle on its column", [](TestView& v) { v.pickVRect(70, 60, 70, 80, 5, nullptr); },
         {70, 57}, {0}},
        {"beside a zero-width rectangle", [](TestView& v) { v.pickVRect(70, 60, 70, 80, 5, nullptr); }, {71, 57}, {}},
        {"rectangle corners in any order", [](TestView& v) { v.pickVRect(80, 80, 60, 60, 5, nullptr); }, {70, 57}, {0}},
    };
    for (const Case& c : cases) {
        // Indexes start at 0 again, as the expected lists assume.
        view.pickClear();
        c.add(view);
        EXPECT_EQ(view.pick(c.at.x(), c.at.y()), int(c.objects.size())) << c.label;
        EXPECT_EQ(hitObjects(), c.objects) << c.label;
    }
}

TEST_F(Picking, APlaneHitReportsPlaneCoordinates)
{
    EXPECT_EQ(view.pickPlane(frame, 9, &view), 0);
    // Widget (70, 60) is world (6, 67 - 64 = 3); the frame's origin is (10, 20).
    ASSERT_EQ(view.pick(70, 60), 1);
    const GLWin::Hit& hit = view.hits()[0];
    // The point is in the plane's own coordinates: 6 - 10 = -4 and 3 - 20 = -17.
    EXPECT_FLOAT_EQ(hit.point.x, -4.0f);
    EXPECT_FLOAT_EQ(hit.point.y, -17.0f);
    EXPECT_EQ(hit.point.z, 0.0f);
    EXPECT_EQ(view.pickObjects()[0].data, &view);
}

TEST_F(Picking, ARectangleHitReportsItsOffset)
{
    view.pickVRect(60, 60, 80, 80, 4, nullptr);
    ASSERT_EQ(view.pick(70, 57), 1);
    EXPECT_EQ(view.hits()[0].point.x, 10.0f);
    EXPECT_EQ(view.hits()[0].point.y, 10.0f);
    EXPECT_EQ(view.hits()[0].distance, 0.0);
}

TEST_F(Picking, NothingIsRegisteredWithoutRecordingOrAPlane)
{
    double degenerate[16] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The first axis is all zero, so the matrix spans no plane. Recording is still on, so the -1
    // is due to the matrix alone.
    EXPECT_EQ(view.pickPlane(degenerate, 5, nullptr), -1);
    view.m_recordPicks = false;
    EXPECT_EQ(view.pickSphere(1, 0, 0, 0, 5, nullptr), -1);
    EXPECT_EQ(view.pickLine(1, 0, 0, 0, 1, 1, 1, 5, nullptr), -1);
    EXPECT_EQ(view.pickPlane(frame, 5, nullptr), -1);
    EXPECT_EQ(view.pickVRect(0, 0, 1, 1, 5, nullptr), -1);
    EXPECT_TRUE(view.pickObjects().empty());
    EXPECT_EQ(view.pick(64, 63), 0);
}

TEST_F(Picking, ManyObjectsGrowTheLists)
{
    // The spheres line up along the ray, each one unit nearer than the last, and the returned
    // indexes must run on without a gap.
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(view.pickSphere(2, 0, 0, float(i), 5, nullptr), i);
    EXPECT_EQ(view.pick(64, 63), 250);
    // Farthest from the eye (lowest z) first.
    EXPECT_EQ(view.hits().front().object, 0);
    EXPECT_EQ(view.hits().back().object, 249);
}

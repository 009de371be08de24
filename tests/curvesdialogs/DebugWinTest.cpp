// The vertex debug view: its set-up, mouse modes and the covered rectangle.
#include "curves/dialogs/DebugWin.h"
#include "widgets/ViewArea.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Drives the vertex debug view by calling its handlers directly with hand-made mouse events, then
// reads back the mode, the rotation or the covered rectangle. Each test declares the ViewArea
// before the view that is given its address, so the area is destroyed last. The press sits at a
// fixed spot, since only its button matters to these tests.
QMouseEvent press(Qt::MouseButton button)
{
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button,
                       Qt::NoModifier);
}

} // namespace

TEST(DebugWin, StartsFlatAndEmpty)
{
    ViewArea area;
    DebugWin view(&area, "debug");
    EXPECT_EQ(view.objectName(), QStringLiteral("debug"));
    EXPECT_TRUE(view.orthographic());
    EXPECT_FALSE(view.lightingOn());
    EXPECT_FALSE(view.texturingOn());
    EXPECT_EQ(view.surfaceFinish(), 1);
    ASSERT_NE(view.model(), nullptr);
    EXPECT_TRUE(view.model()->items.isEmpty());
    EXPECT_EQ(view.model()->angle, 0);
}

TEST(DebugWin, MousePressModes)
{
    ViewArea area;
    DebugWin view(&area, "debug");
    struct Case {
        Qt::MouseButton button;
        int mode;
    };
    // One view takes all four presses, so a mode must not linger: after 4 and 5 the unassigned
    // back button gives 0 again.
    for (const Case& c : {Case{Qt::LeftButton, 0}, Case{Qt::RightButton, 4}, Case{Qt::MiddleButton, 5},
                          Case{Qt::BackButton, 0}}) {
        QMouseEvent e = press(c.button);
        EXPECT_EQ(view.mousePress(&e), c.mode) << c.button;
    }
    QMouseEvent e = press(Qt::LeftButton);
    EXPECT_EQ(view.mouseDblPress(&e), 0);
}

TEST(DebugWin, LeftClickResetsRotation)
{
    ViewArea area;
    DebugWin view(&area, "debug");
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 10), QPointF(30, 10), Qt::MiddleButton, Qt::MiddleButton,
                     Qt::NoModifier);
    // 5 is the mode a middle press returns, so this move continues such a drag. It has to turn the
    // view first, or the reset below would prove nothing.
    ViewObject::InputMode mode = 5;
    EXPECT_TRUE(view.mouseMove(&move, mode, QPoint(10, 10)));
    EXPECT_FALSE(view.rotation().isIdentity());
    QMouseEvent e = press(Qt::LeftButton);
    view.mousePress(&e);
    EXPECT_TRUE(view.rotation().isIdentity());
}

TEST(DebugWin, CoveredRectangle)
{
    ViewArea area;
    DebugWin view(&area, "debug");
    view.resize(200, 100);
    // The empty model's box is the origin, which projects to the middle.
    EXPECT_EQ(view.objectRect(1.0f, 0, 0), QRect(QPoint(100, 49), QPoint(100, 49)));

    auto* item = new DebugModelItem;
    item->vertices.append(new DebugVertex(-10, -5, 0));
    item->vertices.append(new DebugVertex(20, 15, 3));
    view.model()->items.append(item);
    // y is mirrored by the scale, and rows count from the top.
    EXPECT_EQ(view.objectRect(2.0f, 0, 0), QRect(QPoint(80, 39), QPoint(140, 79)));
    EXPECT_EQ(view.objectRect(2.0f, 10, 5), QRect(QPoint(90, 44), QPoint(150, 84)));
}

TEST(DebugWin, OtherThreadsGetNothing)
{
    ViewArea area;
    DebugWin view(&area, "debug");
    view.resize(200, 100);
    // All three results start with values the calls must overwrite, so a call that left them alone
    // would fail the test.
    QRect fromOther(1, 1, 5, 5);
    bool drawn = true;
    bool handled = true;
    std::thread other([&] {
        fromOther = view.objectRect(1.0f, 0, 0);
        drawn = view.drawScene(0, 0, false, &handled);
    });
    // Joining first makes the thread's writes visible here; a std::thread destroyed while still
    // joinable ends the process.
    other.join();
    EXPECT_TRUE(fromOther.isNull());
    EXPECT_EQ(fromOther, QRect());
    EXPECT_FALSE(drawn);
    EXPECT_FALSE(handled);
}

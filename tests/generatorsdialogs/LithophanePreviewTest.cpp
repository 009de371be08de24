// The backlit preview: the picture's image and tones, the fitted placement,
// and the placement the mouse and the wheel make.
#include "generators/dialogs/LithophanePreview.h"

#include "patterns/Pattern.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture relief of w x h cells, every cell at `height` of full scale 1000.
Pattern relief(int w, int h, float height = 1000)
{
    std::vector<float> cells(size_t(w) * h, height);
    Pattern p(QString(), w, h, cells.data(), 1000, 0, 0, 0, 0);
    // The body's depth is set to the same 1000, so a cell at 1000 stands at full height and one at
    // 0 at the ground.
    p.body->depth = 1000;
    return p;
}

// sendEvent() delivers at once, so the placement can be read on the next line. A release reports
// no button as still held, as Qt does for a real one.
void mouseLitho(QWidget& view, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// The result says whether the view took the turn or left it for its parent. A delta of 120 is one
// notch of an ordinary wheel.
bool wheelLitho(QWidget& view, int delta)
{
    const QPointF at(10, 10);
    QWheelEvent event(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &event);
    return event.isAccepted();
}

} // namespace

TEST(LithophanePreview, ImageSizeAndTones)
{
    LithophanePreview view;
    view.setPhoto(relief(3000, 2000), false);
    // The longer side is brought down to 700 and the other is cut to whole pixels: 2000 * 700 /
    // 3000 = 466.67 gives 466. The 3 x 1 picture below is not enlarged.
    EXPECT_EQ(view.image().size(), QSize(700, 466));
    view.setPhoto(relief(3, 1), false);
    EXPECT_EQ(view.image().size(), QSize(3, 1));
    EXPECT_DOUBLE_EQ(view.aspect(), 3);

    // Thicker relief lets less light through, so full height is darker (102) than none (179). The
    // two heights outside the scale, 1500 and -2000, come out black and not as the nearest end's
    // tone.
    struct Case {
        float height; // of full scale 1000
        int grey;
    } cases[] = {{1000, 102}, {0, 179}, {1500, 0}, {-2000, 0}};
    for (const Case& c : cases) {
        view.setPhoto(relief(2, 2, c.height), false);
        EXPECT_EQ(qGray(view.image().pixel(0, 0)), c.grey) << c.height;
    }
}

TEST(LithophanePreview, FitsInsideTheBorder)
{
    // On 8 x 10 with a 0.25 border, 7.5 x 9.5 in is free. The 3:2 picture fills the width and is
    // centred at y = (10 - 5) / 2 = 2.5; the 1:2 one fills the height, at x = (8 - 4.75) / 2 =
    // 1.625. A border of 4.5 leaves less than nothing, so the picture falls back to 0.1 in at the
    // centre.
    struct Case {
        int w, h;
        double border;
        QRectF fitted;
    } cases[] = {
        {150, 100, 0.25, {0.25, 2.5, 7.5, 5}},
        {50, 100, 0.25, {1.625, 0.25, 4.75, 9.5}},
        {100, 100, 4.5, {3.95, 4.95, 0.1, 0.1}},
    };
    for (const Case& c : cases) {
        LithophanePreview view;
        view.setMaterial(8, 10, c.border);
        // The spy is attached after setMaterial(), so it counts the signal of setPhoto() alone.
        QSignalSpy placed(&view, &LithophanePreview::placementChanged);
        view.setPhoto(relief(c.w, c.h), false);
        EXPECT_EQ(placed.count(), 1);
        EXPECT_NEAR(view.photoRectIn.x(), c.fitted.x(), 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(view.photoRectIn.y(), c.fitted.y(), 1e-9);
        EXPECT_NEAR(view.photoRectIn.width(), c.fitted.width(), 1e-9);
        EXPECT_NEAR(view.photoRectIn.height(), c.fitted.height(), 1e-9);
    }
}

TEST(LithophanePreview, CornerDragAndWheel)
{
    LithophanePreview view;
    view.resize(60 + 400, 60 + 500); // 50 px per inch on 8 x 10
    view.setPhoto(relief(100, 100), false);
    ASSERT_DOUBLE_EQ(view.pxPerInch(), 50);
    const QRectF start = view.photoRectIn;
    const QPointF handle = view.handleRect(0).center();
    mouseLitho(view, QEvent::MouseButtonPress, handle);
    // At 50 px per inch the pointer moves 2 in across and 0.6 in down. The aspect is kept, so the
    // larger move decides: the width loses 2 in while the opposite corner stays put.
    mouseLitho(view, QEvent::MouseMove, handle + QPointF(100, 30));
    EXPECT_NEAR(view.photoRectIn.width(), start.width() - 2, 1e-9);
    EXPECT_NEAR(view.photoRectIn.right(), start.right(), 1e-9);
    EXPECT_NEAR(view.photoRectIn.bottom(), start.bottom(), 1e-9);
    EXPECT_FALSE(wheelLitho(view, 120)) << "a wheel turn during a drag goes to the parent";
    // 1000 px is 20 in, far beyond the opposite corner. The width stops at 0.25 in and does not
    // turn negative.
    mouseLitho(view, QEvent::MouseMove, handle + QPointF(1000, 0));
    EXPECT_DOUBLE_EQ(view.photoRectIn.width(), 0.25);
    mouseLitho(view, QEvent::MouseButtonRelease, handle);

    const QRectF before = view.photoRectIn;
    // Growing comes first because the drag left the picture at its smallest width. Ten notches
    // back must then restore both size and centre.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(wheelLitho(view, 120));
    EXPECT_GT(view.photoRectIn.width(), before.width());
    for (int i = 0; i < 10; ++i)
        wheelLitho(view, -120);
    EXPECT_NEAR(view.photoRectIn.width(), before.width(), 1e-9);
    EXPECT_NEAR(view.photoRectIn.center().x(), before.center().x(), 1e-9);
    EXPECT_NEAR(view.photoRectIn.center().y(), before.center().y(), 1e-9);
}

TEST(LithophanePreview, ClampedHandlePicksByTheTrueCorner)
{
    LithophanePreview view;
    view.resize(460, 560);
    view.setPhoto(relief(100, 100), false);
    // The picture reaches past the widget's top-left: handle 0 is clamped
    // to the corner, where it may overlap nothing else.
    view.photoRectIn = QRectF(-2, -2, 12, 12);
    // The true corner lies outside the widget, so the square is held at (0, 0), where the mouse
    // can still reach it.
    EXPECT_EQ(view.handleRect(0).topLeft(), QPointF(0, 0));
    EXPECT_EQ(view.handleAt(QPointF(3, 3)), 0);
    // A small picture: the squares of all four corners overlap; the nearest
    // true corner wins.
    view.photoRectIn = QRectF(3, 3, 0.1, 0.1);
    // 0.1 in is 5 px here, so all four squares cover both test points. Handle 0 is the top-left
    // corner and handle 3 the bottom-right.
    const QRectF r = view.photoRectPx();
    EXPECT_EQ(view.handleAt(r.topLeft() + QPointF(0.5, 0.5)), 0);
    EXPECT_EQ(view.handleAt(r.bottomRight() - QPointF(0.5, 0.5)), 3);
}

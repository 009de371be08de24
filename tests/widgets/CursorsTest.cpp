/*
 * Checks the application's shared cursors: the clamping of their scale, the bitmap sizes and hot
 * spots, and the way a cursor is spread over a widget tree. Setting the scale only stores a
 * number; the cursor objects change when reloadCursors() runs, so tests that look at scaled
 * cursors call the two in that order. The scale and the cursors outlive a single test, which is
 * why the fixture puts both back.
 */
#include "widgets/Cursors.h"

#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Cursors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scale comes first so that the cursors are initialised for scale one, whatever was
        // stored before.
        setCursorScale(1.0);
        initCursors();
    }
    void TearDown() override
    {
        setCursorScale(1.0);
        // Resetting the number is not enough: without the reload the next user of the cursors
        // could still meet bitmaps of size two or three.
        reloadCursors();
    }
};

} // namespace

TEST_F(Cursors, ScaleIsClampedIntoOneToFour)
{
    // Values outside the range move to the nearer limit, 0.5 and -3 to 1 and 10 to 4, and the
    // limits themselves are kept.
    const struct {
        double in, stored;
    } cases[] = {{0.5, 1.0}, {10, 4.0}, {2.5, 2.5}, {1.0, 1.0}, {4.0, 4.0}, {-3, 1.0}};
    for (const auto& c : cases) {
        setCursorScale(c.in);
        EXPECT_DOUBLE_EQ(cursorScale(), c.stored) << c.in;
    }
}

TEST_F(Cursors, BitmapsHaveTheirSizesAndHotSpotsAtScaleOne)
{
    EXPECT_EQ(magCursor->shape(), Qt::BitmapCursor);
    EXPECT_EQ(magCursor->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(magCursor->hotSpot(), QPoint(11, 11));
    EXPECT_EQ(dropperCursor->hotSpot(), QPoint(8, 22));
    EXPECT_EQ(filltoolCursor->hotSpot(), QPoint(2, 20));
    EXPECT_EQ(toggleTangentCursor->pixmap().size(), QSize(16, 16));
    EXPECT_EQ(toggleTangentCursor->hotSpot(), QPoint(8, 0));
    // Without a hot spot in the header the cursor's hot spot is the centre.
    EXPECT_EQ(rotateCursor->hotSpot(), QPoint(16, 16));
    // The system-shaped ones.
    EXPECT_EQ(fDiagCursor->shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(myArrowCursor->shape(), Qt::ArrowCursor);
    EXPECT_EQ(vertexCursor->shape(), Qt::PointingHandCursor);
    EXPECT_EQ(busyCursor->shape(), Qt::WaitCursor);
    EXPECT_EQ(myForbiddenCursor->shape(), Qt::ForbiddenCursor);
}

TEST_F(Cursors, ScaleTwoDoublesBitmapsAndHotSpots)
{
    // A reload must change the cursor in place, so that a pointer taken earlier still leads to the
    // current one.
    QCursor* const before = magCursor;
    setCursorScale(2.0);
    reloadCursors();
    EXPECT_EQ(magCursor, before) << "the object stays the same";
    // Size and hot spot grow by the same factor, 32 to 64 and 11 to 22; otherwise the click point
    // would drift off the drawn tip.
    EXPECT_EQ(magCursor->pixmap().size(), QSize(64, 64));
    EXPECT_EQ(magCursor->hotSpot(), QPoint(22, 22));
    EXPECT_EQ(toggleTangentCursor->pixmap().size(), QSize(32, 32));
    // System shapes cannot be scaled this way, so above scale one these cursors turn into bitmaps.
    EXPECT_EQ(myArrowCursor->shape(), Qt::BitmapCursor);
    EXPECT_EQ(myArrowCursor->hotSpot(), QPoint(20, 8));
    EXPECT_EQ(vertexCursor->shape(), Qt::BitmapCursor);
}

TEST_F(Cursors, BackToScaleOneRestoresSystemShapes)
{
    setCursorScale(3.0);
    reloadCursors();
    // Proves the switch to a bitmap happened, since the checks below would otherwise pass without
    // any restoring.
    ASSERT_EQ(myArrowCursor->shape(), Qt::BitmapCursor);
    setCursorScale(1.0);
    reloadCursors();
    EXPECT_EQ(myArrowCursor->shape(), Qt::ArrowCursor);
    EXPECT_EQ(busyCursor->shape(), Qt::WaitCursor);
    EXPECT_EQ(magCursor->pixmap().size(), QSize(32, 32));
}

TEST_F(Cursors, SettingTheScaleAloneDoesNotReload)
{
    setCursorScale(2.0);
    EXPECT_EQ(magCursor->pixmap().size(), QSize(32, 32));
}

TEST_F(Cursors, SetWidgetCursorsKeepsSpecialCursorsOfChildren)
{
    QWidget top;
    auto* plain = new QWidget(&top);
    auto* special = new QWidget(&top);
    special->setCursor(Qt::CrossCursor);
    // This child sets no cursor of its own and so takes the cross from its parent; the call must
    // leave that branch alone.
    auto* underSpecial = new QWidget(special);
    auto* deep = new QWidget(plain);

    const QCursor wait(Qt::WaitCursor);
    setWidgetCursors(&top, &wait);
    EXPECT_EQ(top.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(plain->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(deep->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(special->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(underSpecial->cursor().shape(), Qt::CrossCursor);

    // Children that show the previous call's cursor follow the next one.
    const QCursor hand(Qt::PointingHandCursor);
    // The wait cursor now on the children came from the call before, so it must not be mistaken
    // for a special one.
    const QCursor* kept = setWidgetCursors(&top, &hand);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->shape(), Qt::PointingHandCursor);
    EXPECT_EQ(plain->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(deep->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(special->cursor().shape(), Qt::CrossCursor);
}

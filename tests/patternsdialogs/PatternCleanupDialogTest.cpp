// The relief clean-up dialog under the offscreen platform: its start state,
// wand clicks, status texts, the undo list and the changed flag, the
// preview, zoom, keys, and running out of memory.
#include "support/MemoryLimit.h"
#include "support/Absent.h"

#include "patterns/PatternCleanup.h"
#include "patterns/dialogs/CleanupView.h"
#include "patterns/dialogs/PatternCleanupDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

// The vector must hold w * h cells in row order. Callers pass temporaries or locals that are gone
// before the pattern is read, so the pattern has to keep cells of its own.
Pattern make(int w, int h, const std::vector<float>& cells)
{
    return Pattern("relief", w, h, cells.data(), 0, 0, 0, w, 0);
}

// A 10 x 10 relief: a plate of 100 round a block of 1000 (4 x 4 at 3..6)
// with one empty cell in the plate's corner.
Pattern plated()
{
    std::vector<float> v(100, 100);
    // The block covers 16 cells, among them index 44, which later tests read as the peak. With the
    // empty corner that leaves 83 cells of plate.
    for (int y = 3; y <= 6; ++y)
        for (int x = 3; x <= 6; ++x)
            v[size_t(y) * 10 + x] = 1000;
    v[99] = 0;
    return make(10, 10, v);
}

// A 10 x 10 relief without plate: a 5 x 5 block of 500 at 0..4, the rest empty.
Pattern block()
{
    // The block is 25 of 100 cells, so selection counts read directly as percentages.
    std::vector<float> v(100, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            v[size_t(y) * 10 + x] = 500;
    return make(10, 10, v);
}

// The name must match the button's object name. findChild gives null otherwise, and the callers
// use the result directly.
QPushButton* button(PatternCleanupDialog& d, const char* name)
{
    return d.findChild<QPushButton*>(name);
}

QString label(PatternCleanupDialog& d, const char* name)
{
    return d.findChild<QLabel*>(name)->text();
}

// The selection has one entry per cell, with 1 marking a selected one.
int selected(const PatternCleanupDialog& d)
{
    return int(std::count(d.selection().cbegin(), d.selection().cend(), 1));
}

} // namespace

TEST(PatternCleanupDialog, StartsWithItsControlsAsDescribed)
{
    PatternCleanupDialog d(plated());
    EXPECT_EQ(d.windowTitle(), "Clean Up Pattern");
    EXPECT_EQ(d.size(), QSize(820, 760));
    EXPECT_EQ(label(d, "toleranceValue"), "4%");
    EXPECT_DOUBLE_EQ(d.tolerance(), 0.04);
    EXPECT_FALSE(button(d, "deleteButton")->isEnabled());
    EXPECT_FALSE(button(d, "undoButton")->isEnabled());
    EXPECT_TRUE(d.statusText().isEmpty());
    EXPECT_FALSE(d.changed);
    auto* slider = d.findChild<QSlider*>("toleranceSlider");
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 30);
    EXPECT_TRUE(d.findChild<QCheckBox*>("contiguousCheck")->isChecked());
    EXPECT_TRUE(d.findChild<QCheckBox*>("lowerCheck")->isChecked());
    // An auto-default button in a QDialog can be pressed by the Enter key, which here could change
    // the pattern by accident. The name suffix picks out the dialog's named buttons from any
    // others found among its children.
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        if (b->objectName().endsWith("Button")) {
            EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        }
    }
    // Setting the value from code emits the same signal as dragging, so the label and the
    // tolerance must both follow.
    slider->setValue(17);
    EXPECT_EQ(label(d, "toleranceValue"), "17%");
    EXPECT_DOUBLE_EQ(d.tolerance(), 0.17);
}

TEST(PatternCleanupDialog, WandModesAndTheSelectionStatus)
{
    PatternCleanupDialog d(block());
    // The third argument is the mode: 0 replaces the selection, 1 adds to it and 2 takes away from
    // it.
    d.wandAt(1, 1, 0);
    EXPECT_EQ(selected(d), 25);
    EXPECT_EQ(d.statusText(), "25.0% of the pattern selected.");
    EXPECT_TRUE(button(d, "deleteButton")->isEnabled());

    // An empty cell: replace clears, add and take away leave the selection.
    d.wandAt(8, 8, 1);
    EXPECT_EQ(selected(d), 25);
    d.wandAt(8, 8, 2);
    EXPECT_EQ(selected(d), 25);
    d.wandAt(8, 8, 0);
    EXPECT_EQ(selected(d), 0);
    EXPECT_TRUE(d.statusText().isEmpty());
    EXPECT_FALSE(button(d, "deleteButton")->isEnabled());

    // Adding to an empty selection and then taking the same block away has to end where it began.
    d.wandAt(0, 0, 1);
    d.wandAt(0, 0, 2);
    EXPECT_EQ(selected(d), 0);
    EXPECT_FALSE(d.changed) << "a wand click changes no pattern";
    EXPECT_EQ(d.undoCount(), 0);
}

TEST(PatternCleanupDialog, InvertAndSelectNone)
{
    PatternCleanupDialog d(block());
    d.wandAt(0, 0, 0);
    d.invertSelection(); // occupied cells flip; the 75 empty ones stay unselected
    EXPECT_EQ(selected(d), 0);
    d.invertSelection();
    // Had the first inversion selected the 75 empty cells, this second one would not bring back
    // exactly the 25 of the block.
    EXPECT_EQ(selected(d), 25);
    d.selectNone();
    EXPECT_EQ(selected(d), 0);
}

TEST(PatternCleanupDialog, RemoveBackgroundWithoutAPlate)
{
    // The border ring always holds its own median, so only a pattern too
    // narrow for a ring has no plate at all.
    PatternCleanupDialog d(make(2, 10, std::vector<float>(20, 300)));
    d.removeBackground();
    EXPECT_EQ(d.statusText(), "No background found at this tolerance.");
    EXPECT_FALSE(button(d, "undoButton")->isEnabled());
    EXPECT_FALSE(d.changed);
    // A wand click that selects nothing keeps the message.
    d.wandAt(5, 5, 0);
    // Column 5 lies outside the pattern, which is 2 wide, so the click finds no cell. An unchanged
    // empty selection must not wipe the message of the last action.
    EXPECT_EQ(d.statusText(), "No background found at this tolerance.");
}

TEST(PatternCleanupDialog, RemoveBackgroundLowersAndReports)
{
    const Pattern source = plated();
    PatternCleanupDialog d(source);
    d.removeBackground();
    // The plate and the empty corner: 84 cells of 100.
    EXPECT_EQ(d.statusText(), "Removed the background: 84.0% of the pattern.");
    EXPECT_TRUE(d.changed);
    EXPECT_TRUE(button(d, "undoButton")->isEnabled());
    // The expected relief is built with the same two steps the dialog is to take: find the
    // background at the starting tolerance of 0.04, then remove it with the plate's height of 100
    // as the amount to lower by.
    const Pattern expected =
        PatternCleanup::remove(source, PatternCleanup::background(source, 0.04, nullptr), 100);
    ASSERT_NE(d.pattern.body->grid, nullptr);
    EXPECT_EQ(std::vector<float>(d.pattern.body->grid, d.pattern.body->grid + 100),
              std::vector<float>(expected.body->grid, expected.body->grid + 100));
    EXPECT_EQ(d.pattern.body->grid[0], 0);
    EXPECT_EQ(d.pattern.body->grid[44], 1000) << "the peak stays";
    // Without lowering the block keeps its height, which it has anyway at the peak;
    // the source is never touched.
    EXPECT_EQ(source.body->grid[0], 100);
}

TEST(PatternCleanupDialog, SmoothEdgesRadiusFollowsTheSize)
{
    // The radius grows with the pattern: 2 for 300 x 200 and 5 for 2000 x 1000.
    for (auto [w, h, radius] : {std::tuple{300, 200, 2}, std::tuple{2000, 1000, 5}}) {
        std::vector<float> v(size_t(w) * h, 0);
        // The left edge shifts by y % 7 cells from row to row. This jagged border gives the
        // smoothing something to change and makes neighbouring radii give different results.
        for (int y = h / 4; y < 3 * h / 4; ++y)
            for (int x = w / 4 + (y % 7); x < 3 * w / 4; ++x)
                v[size_t(y) * w + x] = 700;
        const Pattern source = make(w, h, v);
        PatternCleanupDialog d(source);
        d.smoothEdges();
        EXPECT_EQ(d.statusText(), "Smoothed the edges.  Press again for more, or Undo.");
        const Pattern expected = PatternCleanup::smoothEdges(source, radius);
        const size_t n = size_t(w) * h;
        EXPECT_TRUE(std::equal(d.pattern.body->grid, d.pattern.body->grid + n, expected.body->grid))
            << w << " x " << h;
        // One radius more must give a different relief. Without this check the match above could
        // hold for several radii and prove little.
        const Pattern other = PatternCleanup::smoothEdges(source, radius + 1);
        EXPECT_FALSE(std::equal(d.pattern.body->grid, d.pattern.body->grid + n, other.body->grid));
    }
}

TEST(PatternCleanupDialog, UndoRestoresAndTheChangedFlagTellsTheTruth)
{
    const Pattern source = block();
    PatternCleanupDialog d(source);
    d.wandAt(0, 0, 0);
    d.deleteSelected();
    // This copy shares the relief body, so the later check can compare addresses: undo must put
    // back the stored body and not compute an equal one.
    const Pattern first = d.pattern;
    d.smoothEdges();
    EXPECT_EQ(d.undoCount(), 2);
    // A fresh selection is made so that the undo has one to clear, since it belongs to the relief
    // being left.
    d.wandAt(4, 4, 0);
    d.undo();
    EXPECT_EQ(d.pattern.body, first.body);
    EXPECT_EQ(selected(d), 0);
    EXPECT_TRUE(d.changed) << "one change is still in place";
    d.undo();
    EXPECT_EQ(d.pattern.body, source.body);
    EXPECT_FALSE(d.changed);
    EXPECT_FALSE(button(d, "undoButton")->isEnabled());
    d.undo(); // nothing left: nothing happens
    EXPECT_EQ(d.pattern.body, source.body);
}

TEST(PatternCleanupDialog, TwentyOneChangesKeepTwentyAndStayChanged)
{
    const Pattern source = plated();
    PatternCleanupDialog d(source);
    d.smoothEdges();
    const Pattern afterFirst = d.pattern;
    // Starting at 1 makes 20 further changes, 21 in all. The list holds 20, so the oldest entry is
    // dropped.
    for (int i = 1; i < 21; ++i)
        d.smoothEdges();
    EXPECT_EQ(d.undoCount(), 20);
    for (int i = 0; i < 20; ++i)
        d.undo();
    EXPECT_EQ(d.undoCount(), 0);
    // Twenty undos lead back to the state after the first change and no further.
    EXPECT_EQ(d.pattern.body, afterFirst.body);
    // The first change can no longer be undone, so the pattern is not the
    // one the dialog was opened on: the callers must take it.
    EXPECT_TRUE(d.changed);
}

TEST(PatternCleanupDialog, KeysDeleteAndUndo)
{
    PatternCleanupDialog d(block());
    d.wandAt(0, 0, 0);
    QTest::keyClick(&d, Qt::Key_Delete);
    EXPECT_EQ(d.pattern.body->grid[0], 0);
    EXPECT_TRUE(d.changed);
    // The platform's standard undo shortcut, sent to the dialog as key presses.
    QTest::keySequence(&d, QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(d.pattern.body->grid[0], 500);
    EXPECT_FALSE(d.changed);
    // The undo cleared the selection, so Backspace needs a new one before it has anything to
    // delete.
    d.wandAt(0, 0, 0);
    QTest::keyClick(&d, Qt::Key_Backspace);
    EXPECT_EQ(d.pattern.body->grid[0], 0);
}

TEST(PatternCleanupDialog, PreviewColoursAndSelectionTint)
{
    PatternCleanupDialog d(block());
    d.wandAt(0, 0, 0);
    const QImage& img = d.view()->preview();
    ASSERT_EQ(img.size(), QSize(10, 10));
    EXPECT_EQ(img.pixel(9, 9), qRgb(0x1E, 0x1E, 0x24)) << "even checker square";
    // The selected block at the peak: grey 255 tinted red.
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 127, 127));
    d.selectNone();
    EXPECT_EQ(d.view()->preview().pixel(0, 0), qRgb(255, 255, 255));

    // The peak of 1000 sets the grey scale, which puts the cell of 500 at 107 + 40 = 147.
    std::vector<float> v(20 * 10, 0);
    v[0] = 1000;
    v[1] = 500;
    PatternCleanupDialog e(make(20, 10, v));
    const QImage& p = e.view()->preview();
    EXPECT_EQ(p.pixel(1, 0), qRgb(147, 147, 147)); // trunc(500 * 215 / 1000) + 40
    EXPECT_EQ(p.pixel(8, 0), qRgb(0x2A, 0x2A, 0x30)) << "odd checker square";
}

TEST(PatternCleanupDialog, LargePatternPreviewStaysWithinItsLimit)
{
    CleanupView view;
    const Pattern big("big", 10000, 5000, static_cast<const float*>(nullptr), 0, 0, 0, 0, 0);
    view.showPattern(big, {});
    // Every third cell is taken in each direction, rounded up: 10000 / 3 gives 3334 and 5000 / 3
    // gives 1667.
    EXPECT_EQ(view.preview().size(), QSize(3334, 1667));
    view.showPattern(Pattern("none"), {});
    // A pattern without a relief must clear the preview and not leave the previous image up.
    EXPECT_TRUE(view.preview().isNull());
}

TEST(PatternCleanupDialog, ViewZoomsButNeverBelowTheFit)
{
    PatternCleanupDialog d(block());
    d.show();
    CleanupView* view = d.view();
    // The zoom and placement depend on the view's real size, which is settled once the window is
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    // An angle delta of -240 is two ordinary wheel notches outwards, and at the fit it must have
    // no effect.
    QWheelEvent out(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &out);
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view->zoom(), 1.25);
    QTest::keyClick(view, Qt::Key_Equal);
    // Each step multiplies by 1.25, so two give 1.5625. The equals key counts as plus because the
    // two share a key on many keyboards.
    EXPECT_DOUBLE_EQ(view->zoom(), 1.5625);
    // Forty more steps would multiply the zoom past ten thousand, so the result shows the upper
    // limit of 64.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view->zoom(), 64.0);
    QTest::keyClick(view, Qt::Key_0);
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    EXPECT_EQ(view->pan(), QPointF(0, 0));

    // Zooming about a point keeps that point over the same cell.
    const QRectF before = view->placement();
    // A point a quarter across and three quarters down. Off-centre fractions matter, because the
    // centre would stay put even if the zoom ignored the given point.
    const QPointF p = before.topLeft() + QPointF(before.width() * 0.25, before.height() * 0.75);
    view->zoomAt(p, 2.0);
    const QRectF after = view->placement();
    EXPECT_NEAR((p.x() - after.left()) / after.width(), 0.25, 1e-9);
    EXPECT_NEAR((p.y() - after.top()) / after.height(), 0.75, 1e-9);
}

TEST(PatternCleanupDialog, ClicksInTheViewRunTheWand)
{
    PatternCleanupDialog d(block());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    CleanupView* view = d.view();
    const QRectF r = view->placement();
    ASSERT_FALSE(r.isEmpty());
    // Adding 0.5 aims at the middle of a cell, so rounding to whole pixels cannot slip into its
    // neighbour.
    auto cellCentre = [&](int x, int y) {
        return QPointF(r.left() + (x + 0.5) * r.width() / 10, r.top() + (y + 0.5) * r.height() / 10)
            .toPoint();
    };
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, cellCentre(2, 2));
    EXPECT_EQ(selected(d), 25);
    // Control takes away and Shift adds, while a plain click replaces, matching modes 2, 1 and 0
    // of wandAt().
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, cellCentre(1, 1));
    EXPECT_EQ(selected(d), 0);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, cellCentre(4, 0));
    EXPECT_EQ(selected(d), 25);
    // Outside the drawn pattern nothing happens.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    // A plain click on an empty cell would have cleared the selection, so 25 shows that the click
    // was ignored.
    EXPECT_EQ(selected(d), 25);
}

TEST(PatternCleanupDialog, OutOfMemoryShowsAMessageAndKeepsThePattern)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("address-space cap does not work under a sanitizer");
    // One grid is 16 million floats, 64,000,000 bytes, large enough for the limit below to matter.
    std::vector<float> v(size_t(4000) * 4000, 0);
    for (size_t i = 0; i < v.size() / 2; ++i)
        v[i] = 800;
    const Pattern source = make(4000, 4000, v);
    // Assigning a new vector gives the memory back, where clear() would keep the capacity and
    // leave room for the smoothing.
    v = std::vector<float>();
    PatternCleanupDialog d(source);
    QString message;
    {
        // 120 << 20 is 125,829,120 bytes, just short of two grids at 128,000,000. The inner scope
        // lifts the cap again before the checks run.
        MemoryLimit limit(120LL << 20); // a message box, not three more grids
        ASSERT_TRUE(limit.active());
        // The timer has to be queued first, because the message box blocks inside smoothEdges().
        // Its event loop then fires the timer, which reads the text and closes the box; without it
        // the test would hang.
        QTimer::singleShot(0, [&message] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
        d.smoothEdges();
    }
    EXPECT_TRUE(message.contains("not enough memory")) << message.toStdString();
    // The very same body is still in place, so the failed change was given up before the pattern
    // or the undo list was touched.
    EXPECT_EQ(d.pattern.body, source.body);
    EXPECT_FALSE(d.changed);
    EXPECT_EQ(d.undoCount(), 0);
    EXPECT_EQ(d.pattern.body->grid[0], 800);
}

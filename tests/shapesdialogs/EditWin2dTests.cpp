// The shape editors' flat view in a real main window: the carving list it
// puts out of the way and gives back, the menus and middle-button presses it
// swallows, and its shown state.
#include "ShapeWindowTest.h"

#include "shapes/dialogs/EditWin2d.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

class FlatEditView : public ShapeWindowTest {
protected:
    MainForm* form = nullptr;

    // The base class is set up first, then the window is built and shown before the document
    // opens. The events are processed so that pending layout and show events are done before a
    // test reads the list's state.
    void SetUp() override
    {
        ShapeWindowTest::SetUp();
        form = &build();
        form->show();
        openDocument(*form);
        QCoreApplication::processEvents();
    }
    // Looks the panel up afresh on each call and gives null if there is none, which is why the
    // first test asserts it before use.
    QWidget* carvList() const
    {
        return qobject_cast<QWidget*>(form->sideDock().panel(QLatin1String(SideDockController::CarvListWinKey)));
    }
};

TEST_F(FlatEditView, CarvingListReturnsToItsStateFromBefore)
{
    ASSERT_TRUE(carvList());
    for (const bool shownBefore : {true, false}) {
        SCOPED_TRACE(shownBefore);
        form->sideDock().showCarvList(shownBefore);
        // isHidden() reads the list's own state. isVisible() would also depend on whether every
        // parent is showing.
        ASSERT_EQ(!carvList()->isHidden(), shownBefore);
        {
            // The view hides the list while it exists and gives it back when deleted. The inner
            // block makes sure both the view and its host are gone before the list is checked
            // again.
            ViewArea area;
            auto* edit = new EditWin2d(&area, "edit");
            area.setChild(edit, edit);
            EXPECT_TRUE(carvList()->isHidden());
            EXPECT_EQ(edit->carvListWasVisible(), shownBefore);
            delete edit;
        }
        EXPECT_EQ(!carvList()->isHidden(), shownBefore);
    }
}

TEST_F(FlatEditView, ShownStateIsAnnouncedAndMovesTheCarvingList)
{
    form->sideDock().showCarvList(true);
    ViewArea area;
    auto* edit = new EditWin2d(&area, "edit");
    area.setChild(edit, edit);
    // Connected only after setChild(), so signals sent while the view is being set up are not
    // counted and exactly two are expected.
    QSignalSpy shown(edit, &BoardWin::shownChanged);
    edit->setShown(false);
    EXPECT_FALSE(carvList()->isHidden()); // the tab lost: the list as it was
    edit->setShown(true);
    EXPECT_TRUE(carvList()->isHidden());
    ASSERT_EQ(shown.count(), 2);
    EXPECT_FALSE(shown.at(0).at(0).toBool());
    EXPECT_TRUE(shown.at(1).at(0).toBool());
    delete edit;
}

TEST_F(FlatEditView, ContextMenusAndMiddleButtonPressesAreSwallowed)
{
    ViewArea area;
    area.resize(400, 300);
    auto* edit = new EditWin2d(&area, "edit");
    area.setChild(edit, edit);
    auto small = makeBoard(64, 32);
    // The smart pointer here owns the small board, so the view is told it is not the owner before
    // it receives the board.
    edit->notOwner = true;
    edit->setBoard(small.get());
    area.show();
    QCoreApplication::processEvents();

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    // True stops Qt from passing the event on. The plain move below must give false, or the view
    // would get no mouse input at all.
    EXPECT_TRUE(edit->eventFilter(edit, &menu));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(edit->eventFilter(edit, &move));

    const QPoint at(200, 150);
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, edit->mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton,
                          mods);
        EXPECT_EQ(edit->mousePress(&press), ViewObject::InputTaken);
    }
    // A real drag through the host moves nothing.
    const int panX = area.panX(), panY = area.panY();
    QTest::mousePress(edit, Qt::MiddleButton, {}, at);
    // Built by hand so that the move carries the held middle button, as a real drag does.
    QMouseEvent drag(QEvent::MouseMove, QPointF(at + QPoint(60, 40)), edit->mapToGlobal(QPointF(at + QPoint(60, 40))),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &drag);
    QTest::mouseRelease(edit, Qt::MiddleButton, {}, at + QPoint(60, 40));
    EXPECT_EQ(area.panX(), panX);
    EXPECT_EQ(area.panY(), panY);
    // The board is taken out of the view while it still exists, and the view is deleted before its
    // host goes out of scope.
    edit->setBoard(nullptr);
    delete edit;
}

} // namespace

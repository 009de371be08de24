// The context toolbar: which buttons a selection shows and when they are
// enabled, its place over the selection's box on a real paint of the view,
// its drag, and when the view hides it.
#include "EditorFixture.h"

#include "editor/ContextToolbar.h"

#include <QAction>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Stands in for the window around the view: it supplies the three actions that the toolbar's
// buttons use, says whether the depth can be edited and counts requests to focus the depth field.
// The actions are reachable as members so that tests can disable them.
class ToolbarHost : public FakeEditorHost {
public:
    QAction* groupAction() const override { return group; }
    QAction* duplicateAction() const override { return duplicate; }
    QAction* deleteAction() const override { return remove; }
    bool carvingDepthEditable() const override { return depthEditable; }
    void focusCarvingDepth() override { ++depthFocused; }
    QAction* group = new QAction(QStringLiteral("Make Group"));
    QAction* duplicate = new QAction(QStringLiteral("Duplicate"));
    QAction* remove = new QAction(QStringLiteral("Delete"));
    bool depthEditable = true;
    int depthFocused = 0;
    ~ToolbarHost() override
    {
        // The actions have no parent object, so nothing else would free them.
        delete group;
        delete duplicate;
        delete remove;
    }
};

// The first flag of configure() tells several carvings from one, the second says whether the depth
// is editable, and the next three switch the optional buttons. The group, duplicate and delete
// actions follow and may be null.
TEST(ContextToolbarWidget, OneCarvingShowsDepthTwoShowGroupEnabledWithMakeGroup)
{
    ContextToolbar bar(nullptr);
    QAction group(QStringLiteral("Make Group"));
    bar.configure(false, true, false, false, false, &group, nullptr, nullptr);
    // isHidden() is tested because the bar itself is never shown, and isVisible() is false for any
    // child of a window that is not on screen.
    EXPECT_FALSE(bar.primaryButton->isHidden());
    EXPECT_EQ(bar.primaryButton->text(), QStringLiteral("Depth"));
    EXPECT_TRUE(bar.primaryButton->isEnabled());
    EXPECT_FALSE(bar.duplicateButton->isEnabled()) << "no Duplicate action";

    bar.configure(true, true, false, false, false, &group, nullptr, nullptr);
    EXPECT_EQ(bar.primaryButton->text(), QStringLiteral("Group"));
    EXPECT_TRUE(bar.primaryButton->isEnabled());
    group.setEnabled(false);
    // The test does not count on the button following its action by itself; refreshEnabled() reads
    // the action's state again.
    bar.refreshEnabled();
    EXPECT_FALSE(bar.primaryButton->isEnabled());

    // Without an editable depth a single carving has no primary button.
    bar.configure(false, false, false, false, false, &group, nullptr, nullptr);
    EXPECT_TRUE(bar.primaryButton->isHidden());
}

// The three flags are off in the first call and on in the second, with the same bar, so a call to
// configure() must both hide and show.
TEST(ContextToolbarWidget, TheOptionalButtonsShowOnlyWhenTheyApply)
{
    ContextToolbar bar(nullptr);
    bar.configure(false, true, false, false, false, nullptr, nullptr, nullptr);
    EXPECT_TRUE(bar.selectInGroupButton->isHidden());
    EXPECT_TRUE(bar.editCutoutButton->isHidden());
    EXPECT_TRUE(bar.editArrayButton->isHidden());
    bar.configure(false, true, true, true, true, nullptr, nullptr, nullptr);
    EXPECT_FALSE(bar.selectInGroupButton->isHidden());
    EXPECT_FALSE(bar.editCutoutButton->isHidden());
    EXPECT_FALSE(bar.editArrayButton->isHidden());
    EXPECT_EQ(bar.moreButton->text(), QStringLiteral("More \u2026"));
}

// One button serves two purposes. After the second configure() the click must trigger the action
// and no longer emit depthClicked: the depth count stays at 1.
TEST(ContextToolbarWidget, PrimaryGroupsOrAsksForTheDepth)
{
    ContextToolbar bar(nullptr);
    QAction group(QStringLiteral("Make Group"));
    QSignalSpy grouped(&group, &QAction::triggered);
    QSignalSpy depth(&bar, &ContextToolbar::depthClicked);
    bar.configure(false, true, false, false, false, &group, nullptr, nullptr);
    bar.primaryButton->click();
    EXPECT_EQ(depth.count(), 1);
    EXPECT_EQ(grouped.count(), 0);
    bar.configure(true, true, false, false, false, &group, nullptr, nullptr);
    bar.primaryButton->click();
    EXPECT_EQ(depth.count(), 1);
    EXPECT_EQ(grouped.count(), 1);
}

TEST(ContextToolbarWidget, ADragMovesItAndSumsTheOffset)
{
    QWidget parent;
    parent.resize(400, 300);
    auto* bar = new ContextToolbar(&parent);
    bar->move(50, 60);
    // The local position is the same in every event and the global one varies, so the drag has to
    // be worked out from global coordinates, which do not shift as the bar moves under the
    // pointer.
    const auto send = [bar](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(5, 5), QPointF(5, 5), global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    // The fractions test the rounding. From 100 the x steps are 10.4 and 9.6; cutting each to a
    // whole number would give 10 + 9 = 19 and not the 20 expected below.
    send(QEvent::MouseMove, {110.4, 95.6}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, {120, 90}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {120, 90}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(bar->dragOffset, QPoint(20, -10));
    // The start at (50, 60) plus the summed offset (20, -10).
    EXPECT_EQ(bar->pos(), QPoint(70, 50));
    EXPECT_FALSE(bar->dragging);
    // A move without a press moves nothing.
    send(QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar->pos(), QPoint(70, 50));
}

// Works on the real view with two squares of 100 units side by side. The usual course is place(),
// which selects, paints, sets the selection's box and updates the overlay, followed by checks of
// the toolbar's geometry against projected board points.
class Toolbar : public ::testing::Test {
public:
    void SetUp() override
    {
        board = makeBoard();
        view.setBoard(board);
        host.active = &view;
        a = makeOutline(board, {{100, 200}, {200, 200}, {200, 300}, {100, 300}}, true);
        b = makeOutline(board, {{300, 200}, {400, 200}, {400, 300}, {300, 300}}, true);
        ASSERT_TRUE(view.showAt(640, 480));
    }
    // Detaches the board while the host and the view still exist.
    void TearDown() override { view.setBoard(nullptr); }

    // Selects the carvings, paints, and places the toolbar over their box.
    void place(std::initializer_list<Carving*> list, double top = std::nan(""))
    {
        board->clearSelected();
        for (Carving* c : list)
            c->setSelected(true, false);
        // The paint comes before the box is filled, so the box checked below holds just the listed
        // carvings and the projection is up to date.
        view.pass();
        view.groupBox = BoardWin::GroupBox();
        for (Carving* c : list) {
            c->setSelected(true, false);
            view.groupBox.add(c);
        }
        view.groupBox.count = int(list.size());
        // NaN is the default and means that the box stays where the carvings are, since any real
        // number could be a wanted position.
        if (!std::isnan(top)) {
            // Shifts the box without changing its height, and must run before top is overwritten.
            // A box from 200 to 300 moved to 20 gets 300 - (200 - 20) = 120 as its bottom; with
            // top already set the difference would be zero.
            view.groupBox.bottom = double(view.groupBox.bottom) - (double(view.groupBox.top) - top);
            view.groupBox.top = top;
        }
        view.selBoard = board;
        view.selFaceIndex = 0;
        view.updateOverlayWidgets();
    }
    // The view's own flag and the widget's state must agree. The toolbar may not have been created
    // yet, hence the null test first.
    bool shown() const { return view.contextToolbar && view.contextToolbarShown && !view.contextToolbar->isHidden(); }

    // Declared before the view and so destroyed after it, which keeps the host's actions alive as
    // long as the view.
    ToolbarHost host;
    TestEditor view;
    Board* board = nullptr;
    Carving* a = nullptr;
    Carving* b = nullptr;
};

TEST_F(Toolbar, SitsTwelvePixelsAboveTheBoxCentredOnIt)
{
    place({a});
    ASSERT_TRUE(shown());
    const QRect g = view.contextToolbar->geometry();
    const QPoint topMiddle = view.pixelAt(150, 200);
    EXPECT_NEAR(g.center().x(), topMiddle.x(), 2);
    // The box's top edge lies on screen where y = 200 projects (rows grow down).
    const int boxTop = std::min(view.pixelAt(150, 200).y(), view.pixelAt(150, 300).y());
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge. The
    // tolerance of 2 allows for rounding in the projection.
    EXPECT_NEAR(g.bottom() + 1, boxTop - 12, 2);
    EXPECT_EQ(view.contextToolbar->primaryButton->text(), QStringLiteral("Depth"));
    EXPECT_TRUE(view.contextToolbar->editCutoutButton->isHidden());
}

TEST_F(Toolbar, TwoCarvingsShowGroupAndACutOutShowsEditCutoutOnlyAlone)
{
    // Accepts either a reported success or a carving that is a cut out anyway.
    ASSERT_TRUE(a->setCutOut(true) || a->cutOut);
    place({a});
    EXPECT_FALSE(view.contextToolbar->editCutoutButton->isHidden());
    place({a, b});
    EXPECT_EQ(view.contextToolbar->primaryButton->text(), QStringLiteral("Group"));
    EXPECT_TRUE(view.contextToolbar->editCutoutButton->isHidden());
    // The action is disabled before the selection is placed again, so the update has to carry the
    // state over to the button.
    host.group->setEnabled(false);
    place({a, b});
    EXPECT_FALSE(view.contextToolbar->primaryButton->isEnabled());
}

TEST_F(Toolbar, NearTheTopItGoesBelowUnlessDraggedAndStaysInside)
{
    place({a});
    // Move the box so its projected top edge is within the toolbar's height of the view's top.
    const QRect first = view.contextToolbar->geometry();
    const int h = first.height();
    // Find the board y that projects to the widget's top rows.
    const double yTop = view.originY + view.stepY * 2;
    place({a}, yTop);
    const QRect below = view.contextToolbar->geometry();
    // The larger of the two rows is the lower edge, whichever way board y runs on screen. The box
    // is 100 units high.
    const int boxBottom = std::max(view.pixelAt(150, yTop).y(), view.pixelAt(150, yTop + 100).y());
    EXPECT_NEAR(below.top(), boxBottom + 12, 2);
    EXPECT_GE(below.top(), 4);

    // Once dragged up, it keeps the offset and is held 4 pixels inside.
    view.contextToolbar->dragOffset = QPoint(0, -500);
    place({a}, yTop);
    EXPECT_EQ(view.contextToolbar->geometry().top(), 4);
    EXPECT_EQ(view.contextToolbar->geometry().height(), h);
    view.contextToolbar->dragOffset = QPoint(5000, 0);
    place({a}, yTop);
    // The same margin on the right; one is added because right() is the last column inside.
    EXPECT_EQ(view.contextToolbar->geometry().right() + 1, view.width() - 4);
}

// Each condition is set on its own and taken back before the next, so each is shown to hide the
// toolbar without help from the others.
TEST_F(Toolbar, OtherToolsFiguresAndPendingAttachmentsHideIt)
{
    place({a});
    ASSERT_TRUE(shown());
    host.tool = BoardTool::PointerTool + 1;
    view.updateOverlayWidgets();
    EXPECT_FALSE(shown());
    host.tool = BoardTool::PointerTool;
    view.updateOverlayWidgets();
    // Hiding must not stick: with the pointer tool back and the selection unchanged, the toolbar
    // returns.
    EXPECT_TRUE(shown());
    view.attachPending = true;
    view.updateOverlayWidgets();
    EXPECT_FALSE(shown());
    view.attachPending = false;
    view.newFigure = b;
    view.updateOverlayWidgets();
    EXPECT_FALSE(shown());
    view.newFigure = nullptr;
    board->clearSelected();
    view.updateOverlayWidgets();
    EXPECT_FALSE(shown());
}

TEST_F(Toolbar, DepthFocusesTheWindowsDepthField)
{
    place({a});
    ASSERT_TRUE(shown());
    view.contextToolbar->primaryButton->click();
    // The click travels from the button through the view to the host, and must arrive once.
    EXPECT_EQ(host.depthFocused, 1);
}

TEST_F(Toolbar, ASelectionOnAnUnseenFaceFollowsThatFacesProjection)
{
    auto* under = new Carving(board, 3, Carving::VectorOutline);
    for (QPointF p : {QPointF(100, 100), QPointF(200, 100), QPointF(200, 150), QPointF(100, 150)})
        under->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    under->setAutoClose(true);
    board->clearSelected();
    under->setSelected(true, false);
    // The box and the selection's face are filled in by hand because place() works on face 0.
    view.groupBox = BoardWin::GroupBox();
    view.groupBox.add(under);
    view.groupBox.count = 1;
    view.selBoard = board;
    view.selFaceIndex = 3;
    view.pass();
    QPoint p0, p1;
    // projectToView() uses the face and board set here, so they must be in place before the two
    // calls. Both points have x = 150, the middle of the outline.
    view.projectFace = 3;
    view.projectBoard = board;
    ASSERT_TRUE(view.projectToView(150, 100, &p0));
    ASSERT_TRUE(view.projectToView(150, 150, &p1));
    view.updateOverlayWidgets();
    ASSERT_TRUE(shown());
    EXPECT_NEAR(view.contextToolbar->geometry().center().x(), (p0.x() + p1.x()) / 2, 2);
    // Face 3 is seen from behind: its projection differs from face 0's at the same point.
    view.projectFace = 0;
    QPoint q0;
    ASSERT_TRUE(view.projectToView(150, 100, &q0));
    // Shows that the two faces can be told apart at this point; otherwise the position check above
    // could pass with the wrong face.
    EXPECT_NE(p0.y(), q0.y());
}

} // namespace

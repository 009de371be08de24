// Selection commands, the group anchor and the double click of the board editor.
#include "EditorFixture.h"

#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPocketData.h"
#include "core/Undo.h"
#include "patterns/Surface.h"
#include "widgets/AnchorGroupDialog.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Counts the double clicks that the editor passes on to the base view, and still forwards them. A
// difference of 0 over one click means that the editor handled it itself.
class CountingEditor : public TestEditor {
public:
    InputMode baseDoubleClick(QMouseEvent* event) override
    {
        ++baseClicks;
        return TestEditor::baseDoubleClick(event);
    }
    int baseClicks = 0;
};

// Two triangles lie apart on face 0: a starts at (2, 1) inches and b at (4, 4). Tests that loop
// over rows call SetUp again to get a fresh board and fresh triangles, while the host and the view
// carry on with whatever they have gathered.
class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 12 x 8 inches at 128 units per inch.
        board = makeBoard(1536, 1024, 128);
        view.setBoard(board);
        host.active = &view;
        a = makeOutline(board, {{256, 128}, {384, 128}, {384, 256}}, true);
        b = makeOutline(board, {{512, 512}, {640, 512}, {640, 640}}, true);
    }

    void select(std::initializer_list<CarvingNode*> nodes)
    {
        board->clearSelected();
        for (CarvingNode* n : nodes)
            n->setSelected(true, false);
        // The commands look for the selection through the view's board and face as well as the
        // flags on the nodes, so all of them are set together.
        view.selBoard = board;
        view.selFaceIndex = 0;
    }

    // Returns the parent that the first node has after the command. The cast yields null if that
    // parent is not a group, so callers assert the result before using it.
    CarvingGroup* group(std::initializer_list<CarvingNode*> nodes)
    {
        select(nodes);
        view.makeGroup();
        return dynamic_cast<CarvingGroup*>((*nodes.begin())->parent);
    }

    // A double click at a board point of face 0 with the button.
    int doubleClick(QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        // The press is filled in by hand because the editor takes the board point from it; the
        // event's own position stays at (5, 5) whatever point is asked for. Nothing is picked
        // here, so a test that needs a picked vertex has to go through mapAt instead.
        view.pressPixel = BoardPixel();
        view.pressPixel.board = board;
        view.pressPixel.face = 0;
        view.pressPixel.x = at.x();
        view.pressPixel.y = at.y();
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), button, button, {});
        // The counter runs on over the life of the view, so the result is the difference made by
        // this one click.
        const int before = view.baseClicks;
        view.mouseDblPress(&e);
        return view.baseClicks - before;
    }

    static QPointF first(const Carving* c) { return {outlinePoints(c)[0]->x(), outlinePoints(c)[0]->y()}; }

    FakeEditorHost host;
    CountingEditor view;
    Board* board = nullptr;
    Carving* a = nullptr;
    Carving* b = nullptr;
};

// The vertex must end 1 inch inside the chosen corner of the 12 x 8 board. With the bottom
// reference that is x = 12 - 1 = 11 and y = 8 - 1 = 7; with the top one y = 0 + 1 = 1. The third
// row starts at y = 9, outside the board, and shows that the side comes from the flag and not from
// where the vertex lies.
TEST_F(Selection, AnchorPlacesTheVertexFromTheReferenceCorner)
{
    struct Row {
        const char* label;
        QPointF vertex; // inches
        double ry;
        bool bottom;
        QPointF end; // inches
    };
    const Row rows[] = {
        {"bottom-right", {2, 1}, 8, true, {11, 7}},
        {"top-right", {2, 3}, 0, false, {11, 1}},
        // Below the bottom edge with the bottom reference: still 1 inch above it.
        {"below the bottom edge", {2, 9}, 8, true, {11, 7}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        SetUp();
        // The first point is the vertex to be anchored; the other two merely complete a triangle
        // of 64 units.
        Carving* c = makeOutline(board, {r.vertex * 128, r.vertex * 128 + QPointF(64, 0), r.vertex * 128 + QPointF(64, 64)},
                                 true);
        CarvingGroup* g = group({c, b});
        ASSERT_TRUE(g);
        const QPointF bBefore = first(b);
        ASSERT_TRUE(view.anchorGroupMove(g, r.vertex.x(), r.vertex.y(), 12, r.ry, 1, 1, r.bottom));
        EXPECT_EQ(first(c), r.end * 128);
        // The rest of the group moves by the same amount: in the first row 9 inches right and 6
        // down, or 1152 and 768 units.
        EXPECT_EQ(first(b) - bBefore, (r.end - r.vertex) * 128);
        EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("anchor group"));
    }
}

// An arrow moves the group by 0.01 inch, which is 1.28 units at 128 units per inch. The nudge has
// to start from the anchored place and be an undo step apart from the anchoring.
TEST_F(Selection, AnArrowAfterTheAnchorMovesOneStep)
{
    CarvingGroup* g = group({a, b});
    ASSERT_TRUE(g);
    ASSERT_TRUE(view.anchorGroupMove(g, 2, 1, 12, 8, 1, 1, true));
    const QPointF anchored = first(a);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, {});
    // The release needs the mode that the press returned, so the two are sent as a pair.
    const int mode = view.keyPress(&press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, {});
    view.keyRelease(&release, mode);
    EXPECT_NEAR(first(a).x() - anchored.x(), 1.28, 1e-9);
    EXPECT_DOUBLE_EQ(first(a).y(), anchored.y());
    // Undo of the nudge leaves the anchored place.
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(first(a), anchored);
}

TEST_F(Selection, AnchorDialogSelectsTheGroupsCarvingsAndCancelKeepsThem)
{
    CarvingGroup* g = group({a, b});
    ASSERT_TRUE(g);
    // Just the group is selected beforehand, so the selected carvings seen below are the work of
    // the command.
    select({g});
    view.anchorGroup();
    ASSERT_TRUE(view.anchorDialog);
    EXPECT_EQ(view.anchorDialog->group(), g);
    // The dialog gets the board's size in inches: 1536 / 128 = 12 and 1024 / 128 = 8.
    EXPECT_DOUBLE_EQ(view.anchorDialog->boardWidth(), 12);
    EXPECT_DOUBLE_EQ(view.anchorDialog->boardHeight(), 8);
    EXPECT_TRUE(a->selected && b->selected);
    // Cancelling drops the dialog but does not bring back the earlier selection of the group.
    view.anchorGroupCancelled();
    EXPECT_EQ(view.anchorDialog, nullptr);
    EXPECT_TRUE(a->selected);
}

TEST_F(Selection, GroupingSelectsTheNewGroupAndUndoSelectsItsCarvingsAgain)
{
    CarvingGroup* g = group({a, b});
    ASSERT_TRUE(g);
    // As a click on the group would select it: the group, not its carvings.
    EXPECT_TRUE(g->selected);
    EXPECT_FALSE(a->selected);
    EXPECT_FALSE(b->selected);
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    // After the undo g serves as an address to compare with and is not looked into.
    EXPECT_NE(a->parent, g);
    EXPECT_TRUE(a->selected && b->selected);
}

TEST_F(Selection, SelectInGroupSelectsNestedCarvingsNotGroups)
{
    Carving* c = makeOutline(board, {{900, 100}, {950, 100}, {950, 150}}, true);
    CarvingGroup* inner = group({a, b});
    ASSERT_TRUE(inner);
    CarvingGroup* outer = group({inner, c});
    ASSERT_TRUE(outer);
    board->clearSelected();
    // Both levels are selected at once, so the command has to go down through the nesting and also
    // drop the groups themselves.
    outer->setSelected(true, false);
    inner->setSelected(true, false);
    view.selBoard = board;
    view.selFaceIndex = 0;
    view.selectAllInGroup();
    EXPECT_FALSE(outer->selected);
    EXPECT_FALSE(inner->selected);
    EXPECT_TRUE(a->selected && b->selected && c->selected);
}

// One selected carving is enough for the toggle to clear the face, even though b was not selected.
// With nothing left selected, the second call selects all.
TEST_F(Selection, ToggleSelectAllDeselectsAFaceWithASelection)
{
    select({a});
    view.actionBoard = board;
    view.actionFace = 0;
    view.toggleSelectAll();
    EXPECT_EQ(board->numSelected(0), 0);
    view.toggleSelectAll();
    EXPECT_TRUE(a->selected && b->selected);
}

// Select all follows the face in view, not the one that held the last selection: a on face 0 loses
// its selection and the view's face index moves to 3.
TEST_F(Selection, SelectAllOnATurnedViewSelectsFaceThree)
{
    auto* under = new Carving(board, 3, Carving::VectorOutline);
    under->addVertex(10, 10, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    under->addVertex(90, 10, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    select({a});
    ASSERT_TRUE(view.showAt(640, 480));
    view.arcBall().setRotation(TykMath::Quaternion(0, 1, 0, 0)); // turned over about x
    // The pass runs after the rotation is set and before the face in view is asked for.
    view.pass();
    ASSERT_EQ(view.viewFace(), 3); // turned over, the view shows the back face
    view.editSelectAll();
    EXPECT_TRUE(under->selected);
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(view.selFaceIndex, 3);
}

TEST_F(Selection, DoubleClickOnHoleGroupsOpensTheirEditors)
{
    struct Row {
        int kind;
        const char* opened;
    };
    const Row rows[] = {{CarvingGroup::Mortise, "mortise"}, {CarvingGroup::Counterbore, "drill group"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.opened);
        // The board is replaced for each row, but the host is not, which is why its list of opened
        // editors is cleared at the end of the loop.
        SetUp();
        CarvingGroup* g = group({a, b});
        ASSERT_TRUE(g);
        g->operationGroup = true;
        g->operationKind = r.kind;
        select({g});
        // The point lies on a's first edge, which runs from (256, 128) to (384, 128), so the click
        // hits a member of the group.
        EXPECT_EQ(doubleClick({300, 128}), 0);
        EXPECT_EQ(host.opened, QStringList{QString::fromLatin1(r.opened)});
        host.opened.clear();
    }
}

TEST_F(Selection, DoubleClickPicksACarvingOutOfAnOrdinaryGroup)
{
    CarvingGroup* g = group({a, b});
    ASSERT_TRUE(g);
    select({g});
    EXPECT_EQ(doubleClick({300, 128}), 0);
    EXPECT_TRUE(a->selected);
    EXPECT_FALSE(g->selected);
    EXPECT_FALSE(b->selected);
}

// The profile's top edge runs gap units below a's first edge. The click lies right on a, yet the
// profile wins as long as it is within reach. With a tolerance of 10 the gap would be 8 and the
// edge would lie at y = 136.
TEST_F(Selection, DoubleClickNearAnEdgeProfileOpensItsEditor)
{
    // Within the pick tolerance of the point, but a's outline is nearer.
    const double gap = std::max(1.0, std::floor(view.carvingTolerance() * 0.8));
    Carving* edge = makeOutline(board, {{256, 128 + gap}, {384, 128 + gap}, {384, 300}, {256, 300}}, true);
    edge->surface = TykPtr<Surface>(new Surface(Surface::TypeEdgeProfile));
    select({a});
    EXPECT_EQ(doubleClick({300, 128}), 0);
    EXPECT_EQ(host.opened, QStringList{QStringLiteral("edge profile")});
    EXPECT_TRUE(edge->selected);
    EXPECT_FALSE(a->selected);
}

TEST_F(Selection, DoubleClickOnTextAndPuffOpensTheTextEditorOnly)
{
    a->decorated = true;
    b->surface = TykPtr<Surface>(new Surface(Surface::TypePuff));
    select({a, b});
    // This point is away from both triangles, so what opens is decided by the selection and not by
    // a hit.
    doubleClick({1200, 900});
    ASSERT_FALSE(host.opened.isEmpty());
    EXPECT_EQ(host.opened.first(), QStringLiteral("text"));
    EXPECT_FALSE(host.opened.contains(QStringLiteral("puff")));
}

TEST_F(Selection, DoubleClickOnAnExtrusionOpensTheProfileEditor)
{
    b->surface = TykPtr<Surface>(new Surface(Surface::TypeExtrude));
    select({b});
    EXPECT_EQ(doubleClick({1200, 900}), 0);
    EXPECT_EQ(host.opened, QStringList{QStringLiteral("profile")});
    EXPECT_EQ(host.profileType, 3);
    EXPECT_EQ(host.profileList, QList<Carving*>{b});
}

// The selected extrusion would open its editor on a left click, as in the test above. With the
// middle button, or with the selection cleared, the click goes to the base view once and the host
// opens nothing.
TEST_F(Selection, MiddleButtonAndNoSelectionReachTheBaseViewOnly)
{
    b->surface = TykPtr<Surface>(new Surface(Surface::TypeExtrude));
    select({b});
    EXPECT_EQ(doubleClick({1200, 900}, Qt::MiddleButton), 1);
    board->clearSelected();
    EXPECT_EQ(doubleClick({1200, 900}), 1);
    EXPECT_TRUE(host.opened.isEmpty());
}

// An empty pocket: it has no region and saves nothing, and is there to give a carving pocket data
// for the double click to find.
class FakePocket : public CarvingPocketData {
public:
    bool save(Fio*) const override { return true; }
    PathList regionPath(int, bool, bool) override { return {}; }
};

TEST_F(Selection, AnAcceptedPocketEditIsAStepOfItsOwn)
{
    b->pocketData = new FakePocket;
    select({b});
    b->setFeather(3);
    board->undoHistory()->checkPoint(QStringLiteral("Earlier"));
    // This change comes after the checkpoint and so belongs to the earlier step. Were the pocket
    // edit added to that same step, the undo below would take the 4 back as well.
    a->setFeather(4);
    // Stands in for the pocket editor: it changes the feather from 3 to 9 and returns 1, meaning
    // that the edit was accepted.
    host.pocketEdit = [](Carving* c) {
        c->setFeather(9);
        return 1;
    };
    doubleClick({1200, 900});
    EXPECT_EQ(host.opened, QStringList{QStringLiteral("pocket")});
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Pocket Region"));
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(b->feather, 3);
    EXPECT_EQ(a->feather, 4);
}

TEST_F(Selection, DoubleClickOnAFreeJoinOfBeziersMakesItTangentInOneStep)
{
    Carving* curve = makeOutline(board, {{700, 300}, {800, 250}, {900, 300}}, false);
    QList<Vertex*> points = outlinePoints(curve);
    ASSERT_EQ(points.size(), 3);
    // The middle point starts as a plain join; with both segments that meet there made Béziers, a
    // tangent can be set at it.
    ASSERT_TRUE(points[0]->_setForm(Vertex::BezierForm, false));
    ASSERT_TRUE(points[1]->_setForm(Vertex::BezierForm, false));
    Vertex* joint = points[1];
    ASSERT_EQ(joint->join, Vertex::PlainJoin);
    select({curve});
    board->undoHistory()->checkPoint(QStringLiteral("Earlier"));
    ASSERT_TRUE(view.showAt(1600, 1100));
    view.pass();
    // Unlike the other double clicks, this one needs a real pick. The vertex is turned into a
    // pixel of the shown view and mapped back, and the index asserted below proves that a point
    // was hit.
    const QPoint at = view.pixelAt(joint->x(), joint->y());
    view.pressPixel = view.mapAt(at);
    ASSERT_GE(view.pressPixel.pickIndex, 0);
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton, {});
    view.mouseDblPress(&e);
    EXPECT_EQ(joint->join, Vertex::TangentJoin);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Set Intersect"));
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(joint->join, Vertex::PlainJoin);
}

} // namespace

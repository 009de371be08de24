// The board view's context menu on the real view: right presses at board
// points, the menu read back, and the menu built for labels and handles.
#include "EditorFixture.h"
#include "EntryScript.h"

#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "core/Undo.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace contextmenutest {

namespace {

using T = BoardTool;

// The test view also registers the labels a case asks for.
class MenuEditor : public TestEditor {
public:
    // A pick target at a board point: the BoardPick kind, the vertex or carving it stands for, and
    // its place on face 0.
    struct Label {
        int type;
        void* data;
        double x, y;
    };
    QList<Label> labels;

    // Lets the real drawing run first and then adds the labels as spheres of radius 4 in the same
    // pass, so a press finds them as it finds the view's own pick targets. The matrix is that of
    // face 0, so labels on other faces are not supported. A changed label list takes effect with
    // the next pass.
    bool drawBoard(Board* b, int index, int sx, int sy, bool interruptible, float tx, float ty, float tz,
                   const TykMath::Quaternion& rotation) override
    {
        const bool done = TestEditor::drawBoard(b, index, sx, sy, interruptible, tx, ty, tz, rotation);
        double m[16];
        calcFaceMatrix(m, b, 0, tx, ty, tz, rotation);
        // The const view keeps the loop from detaching the shared list.
        for (const Label& l : std::as_const(labels))
            pickSphere(4, float(l.x), float(l.y), 0, l.type, l.data, m);
        return done;
    }
};

// Separators and hidden actions are left out, so the expected lists name just what a user could
// read.
QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible())
            out.append(a->text());
    return out;
}

// Tests reach the menu in two ways. rightClick() sends a real press and so covers picking as well;
// menuAt() fills in what a press would have found and builds the menu directly. Both paint first,
// because pixel positions and pick targets come from the last pass.
class ContextMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        // The view needs a real size before board points can be turned into pixels. A fatal
        // failure here skips the test body.
        ASSERT_TRUE(view.showAt(640, 480));
    }
    void TearDown() override
    {
        // menuAt() does not hide the menu it builds, so this is done here.
        if (view.contextMenu)
            view.contextMenu->hide();
    }
    // A right press at a board point of face 0, as the host hands it over.
    QStringList rightClick(double x, double y)
    {
        // Must come before pixelAt() and the press, or newly set labels would not be there to hit.
        view.pass();
        const QPoint p = view.pixelAt(x, y);
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::RightButton, Qt::RightButton, {});
        view.mousePress(&e);
        // Read before the menu is hidden. The wait that follows is bounded at 100 turns of 5 ms,
        // half a second, and gives the view time to drop its menu so that the next press starts
        // fresh.
        const QStringList out = texts(view.contextMenu);
        view.contextMenu->hide();
        // The view lets go of the menu once the event loop has run.
        for (int i = 0; i < 100 && view.menuVisible; ++i)
            QTest::qWait(5);
        return out;
    }
    // The menu for a press at a board point with the carving the press found.
    QStringList menuAt(double x, double y, Carving* clicked)
    {
        // No mouse event is sent: the press position and the clicked carving are set by hand in
        // the fields that setContextMenu() reads. A null carving leaves it to the menu code to
        // find a vertex at that pixel.
        view.pass();
        view.pressPixel = view.pixel(x, y);
        view.clickCarving = clicked;
        view.setContextMenu();
        return texts(view.contextMenu);
    }
    Carving* line(double x0, double y0, double x1, double y1)
    {
        return makeOutline(board, {{x0, y0}, {x1, y1}}, false);
    }

    FakeEditorHost host;
    MenuEditor view;
    Board* board = nullptr;
};

TEST_F(ContextMenu, EmptyBoardWithNothingElseOffersSelectAllOnly)
{
    EXPECT_EQ(rightClick(300, 300), QStringList{QStringLiteral("Select All")});
}

// Each case puts one label over empty board, so the entries are those of the label followed by
// those of the board. The removal entries appear in the case with the fixed length and in no
// other, not even for the horizontal constraint.
TEST_F(ContextMenu, LabelsOverEmptyBoardOfferTheirEntriesThenTheBoards)
{
    Carving* c = line(100, 100, 300, 100);
    QList<Vertex*> v = outlinePoints(c);
    Undo* u = board->undoHistory();
    struct Case {
        const char* label;
        std::function<void()> setup;
        int kind;
        void* data;
        QStringList expected;
    };
    // Shared by the setups through their reference captures, so the loop can take away the
    // constraint of one case before the next begins.
    Constraint* made = nullptr;
    const Case cases[] = {
        {"free segment", [] {}, BoardPick::PickLengthLabel, v[0],
         {QStringLiteral("Edit Length..."), QStringLiteral("Select All")}},
        {"horizontal only",
         [&] {
             // Both ends are at y = 100 already, so a distance of zero on this axis is met without
             // moving anything.
             made = new DistanceCons(v[0], v[1], ConsValue::zero(), 2, u);
             made->activate(SolveThorough, u);
         },
         BoardPick::PickLengthLabel, v[0], {QStringLiteral("Edit Length..."), QStringLiteral("Select All")}},
        {"both axes",
         [&] {
             // The segment runs from 100 to 300, so 200 is its present length and solving leaves
             // it in place.
             made = new DistanceCons(v[0], v[1], ConsValue::global(200, true), 0, u);
             made->activate(SolveThorough, u);
         },
         BoardPick::PickLengthLabel, v[0],
         {QStringLiteral("Edit Length..."), QStringLiteral("Remove Length Constraint"), QStringLiteral("Select All"),
          QStringLiteral("Remove All Constraints (1)")}},
        {"suggested span", [] {}, BoardPick::PickCarvingAttach1, c,
         {QStringLiteral("Edit Attachment..."), QStringLiteral("Select All")}},
    };
    double y = 400;
    for (const Case& k : cases) {
        // Without the removal the count in "Remove All Constraints (1)" would include earlier
        // cases.
        if (made)
            made->remove(u);
        made = nullptr;
        k.setup();
        // Cases without a constraint pass through the null test. For the others the menu means
        // nothing unless the solver accepted the constraint.
        EXPECT_TRUE(!made || made->isActive()) << k.label;
        // Each case's label at a place of its own.
        y += 60;
        view.labels = {{k.kind, k.data, 600, y}};
        EXPECT_EQ(rightClick(600, y).join(QLatin1Char('|')), k.expected.join(QLatin1Char('|'))) << k.label;
    }
}

TEST_F(ContextMenu, APointOfAFigureThatIsNoVectorOutlineOffersAttachAndTheCarving)
{
    auto* c = new Carving(board, 0, Carving::OvalOutline);
    c->addVertex(200, 200, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->addVertex(400, 300, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    Vertex* v = outlinePoints(c)[0];
    QStringList expected;
    // Asks the vertex itself, so the expectation follows the rule for Attach instead of fixing it
    // for ovals.
    if (v->isConstrainable())
        expected << QStringLiteral("Attach");
    expected << QStringLiteral("Select");
    EXPECT_EQ(menuAt(200, 200, nullptr), expected);
    // No carving was passed in; the vertex and its carving were found from the press position.
    EXPECT_EQ(view.targetVertex, v);
    EXPECT_EQ(view.menuCarving, c);
}

TEST_F(ContextMenu, AVertexOfAnOutlineOffersItsStructureEntries)
{
    Carving* c = line(100, 100, 300, 100);
    c->setSelected(true, false);
    // The press is on an end point, so the entries concern the vertex. A press in the middle of a
    // segment gives Insert Vertex, Orientation and Form instead.
    EXPECT_EQ(menuAt(100, 100, nullptr),
              (QStringList{QStringLiteral("Attach"), QStringLiteral("Break Figure"), QStringLiteral("Remove Vertex"),
                           QStringLiteral("Deselect")}));
}

TEST_F(ContextMenu, AnUnselectedOutlineOffersSelectAndNoStructure)
{
    Carving* c = line(100, 300, 500, 300);
    // The same kind of line offers its structure entries once it is selected, as the orientation
    // test shows.
    EXPECT_EQ(menuAt(300, 300, c), QStringList{QStringLiteral("Select")});
}

TEST_F(ContextMenu, ARightPressOnASelectedOutlinePicksTheNearestCut)
{
    // A line with a second cut from half way: a press near either half makes
    // that half's cut the current one; the menu opens either way.
    Carving* c = line(100, 300, 900, 300);
    ASSERT_TRUE(c->getSmPath());
    // 5000 stands for half way along the path, here x = 500. The presses at 800 and 200 fall on
    // either side of it.
    Vertex* half = c->addVertex(Vertex::DistancePoint, 5000);
    ASSERT_TRUE(half && half->cut);
    c->setSelected(true, false);
    Cut* first = c->defaultCut;
    // Starts from the first cut so that the press on the far half has to change something.
    c->currentCut = first;

    EXPECT_FALSE(rightClick(800, 302).isEmpty());
    EXPECT_EQ(c->currentCut, half->cut);
    EXPECT_TRUE(c->selected);
    rightClick(200, 302);
    EXPECT_EQ(c->currentCut, first);
}

TEST_F(ContextMenu, EditProfileOffersInsertVertexOnly)
{
    // With this tool, a press on a segment of a selected outline loses Break Figure, Orientation
    // and Form.
    host.tool = T::RouteTool;
    Carving* c = line(100, 300, 500, 300);
    c->setSelected(true, false);
    EXPECT_EQ(menuAt(300, 300, c), (QStringList{QStringLiteral("Insert Vertex"), QStringLiteral("Deselect")}));
}

TEST_F(ContextMenu, TheOrientationMenuChecksExactlyTheCurrentEntry)
{
    // Sloped on purpose: a level line could not show that the constraint did anything. At x = 200
    // the line is at 300 + 20 * 100 / 400 = 305, which is where the press goes.
    Carving* c = line(100, 300, 500, 320);
    c->setSelected(true, false);
    // On the segment, clear of its midpoint marker (300, 310).
    const QStringList menu = menuAt(200, 305, c);
    EXPECT_EQ(menu, (QStringList{QStringLiteral("Insert Vertex"), QStringLiteral("Break Figure"),
                                 QStringLiteral("Orientation"), QStringLiteral("Form"), QStringLiteral("Deselect")}));
    const auto checked = [&] {
        QStringList out;
        for (QAction* a : view.orientMenu->actions())
            if (a->isChecked())
                out.append(a->text());
        return out;
    };
    EXPECT_EQ(checked(), QStringList{QStringLiteral("None")});
    // A segment is identified by the vertex it starts from.
    ASSERT_EQ(view.menuSegmentVertex, outlinePoints(c)[0]);

    // Choosing Make Horizontal from the menu constrains the segment.
    for (QAction* a : view.orientMenu->actions())
        if (a->data().toInt() == 1)
            a->trigger();
    EXPECT_EQ(view.currentOrient(outlinePoints(c)[0]), 1);
    const QList<Vertex*> v = outlinePoints(c);
    // Making the segment horizontal moves its ends, so the press height is taken from their new
    // positions and not from the 305 used before.
    menuAt(200, (v[0]->y() + v[1]->y()) / 2, c);
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Make Horizontal")});
}

TEST_F(ContextMenu, ALeftClickOnALengthLabelEditsTheLength)
{
    Carving* c = line(100, 100, 300, 100);
    QList<Vertex*> v = outlinePoints(c);
    view.labels = {{BoardPick::PickLengthLabel, v[0], 600, 460}};
    view.pass();
    // Has to exist before the press, which opens the entry.
    EntryScript entry;
    entry.answer(QStringLiteral("2"));
    const QPoint p = view.pixelAt(600, 460);
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::LeftButton, Qt::LeftButton, {});
    view.mousePress(&e);
    // The entry is filled with the present length in inches: 200 / 128 = 1.5625, shown with three
    // decimals.
    EXPECT_EQ(entry.shown, QStringList{QStringLiteral("1.563")});
    DistanceCons* d = BoardEditor::lengthConstraint(v[0], v[1]);
    ASSERT_NE(d, nullptr);
    // Two inches are 256 units. The click leaves a lasting constraint with that value, and the
    // next check measures that the segment has really been stretched to it.
    EXPECT_NEAR(d->c()->value, 256, 0.01);
    EXPECT_NEAR(std::hypot(v[1]->x() - v[0]->x(), v[1]->y() - v[0]->y()), 256, 0.01);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Set Length"));
}

TEST_F(ContextMenu, TheSelectionMenuEndsWithDeselectAll)
{
    Carving* c = line(100, 300, 500, 300);
    view.popupSelectionMenu(QPoint(10, 10));
    // With nothing selected it is enough that no menu is seen; an empty one that was never opened
    // also passes.
    EXPECT_TRUE(texts(view.contextMenu).isEmpty() || !view.contextMenu->isVisible());
    c->setSelected(true, false);
    view.selBoard = board;
    view.selFaceIndex = 0;
    view.popupSelectionMenu(QPoint(10, 10));
    EXPECT_EQ(texts(view.contextMenu), QStringList{QStringLiteral("Deselect All")});
    // Opening the menu records the board and face that its actions will work on.
    EXPECT_EQ(view.actionBoard, board);
    EXPECT_EQ(view.actionFace, 0);
}

} // namespace

} // namespace contextmenutest

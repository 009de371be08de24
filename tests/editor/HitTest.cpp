// The hit-test on a real view: what a press would start, by tool and pixel,
// and the pick functions built on it.
#include "EditorFixture.h"

#include "editor/EditorTools.h"

#include "carving/CarvingGroup.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "widgets/Cursors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hittest {

namespace {

using T = BoardTool;
using A = BoardEditor::HitAction;

// Each test starts from this layout, and the tests' literal coordinates rely on it: the line spans
// 100 to 200 on both axes, the square starts at x = 300, and a point such as (150, 300) touches
// neither. Moving either figure changes what those points hit.
class EditorHit : public ::testing::Test {
public:
    void SetUp() override
    {
        initCursors();
        board = makeBoard();
        view.setBoard(board);
        host.active = &view;
        // An open three-point line and a closed square, neither selected.
        line = makeOutline(board, {{100, 100}, {200, 100}, {200, 200}}, false);
        square = makeOutline(board, {{300, 100}, {400, 100}, {400, 200}, {300, 200}}, true);
        // A fatal failure here makes googletest skip the test body, so no test goes on to map
        // pixels on a view that was not shown.
        ASSERT_TRUE(view.showAt(640, 480));
    }

    // The action at a board point of face 0 (or at a widget pixel) after a pass.
    A at(double x, double y)
    {
        view.pass();
        return view.actionAt(view.pixel(x, y));
    }

    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
    Carving* line = nullptr;
    Carving* square = nullptr;
    // Set by a case's setup and read after the pass. A setup cannot fill the box itself, because
    // the pass would rebuild it.
    bool boxShown = false;
};

// The other tests depend on this scale: a point given as one unit from an outline or box edge must
// land about one pixel from it.
TEST_F(EditorHit, OnePixelIsOneUnitAndVerticesArePicked)
{
    EXPECT_NEAR(view.stepX, 1.0, 0.01);
    EXPECT_NEAR(view.stepY, 1.0, 0.01);
    const BoardPixel p = view.pixel(100, 100);
    EXPECT_EQ(p.board, board);
    EXPECT_EQ(p.face, 0);
    EXPECT_NEAR(p.x, 100, 1.0);
    EXPECT_NEAR(p.y, 100, 1.0);
    // An index of -1 means nothing was picked. It has to stop the test here, since the cast to
    // size_t below would turn it into a huge index.
    ASSERT_GE(p.pickIndex, 0);
    EXPECT_EQ(view.pickObjects()[size_t(p.pickIndex)].type, BoardPick::PickVertex);
    EXPECT_EQ(view.pickObjects()[size_t(p.pickIndex)].data, outlinePoints(line).first());
    EXPECT_EQ(view.pixel(150, 300).pickIndex, -1);
}

TEST_F(EditorHit, ActionByToolAndPixel)
{
    // One row of the table. The setup may be empty, and it receives the fixture instead of
    // capturing figures, because the line and the square are built anew for every row and an
    // earlier pointer would name the previous row's figure.
    struct Case {
        const char* what;
        int tool;
        double x, y; // board point of face 0; x < 0 means off the board
        A expected;
        std::function<void(EditorHit&)> setup;
    };
    const auto readOnly = [](EditorHit& f) { f.view.setReadOnly(true); };
    const auto lookAtKeys = [](EditorHit& f) { f.view.keyButtonUpdate(Qt::ShiftModifier | Qt::ControlModifier); };
    // Puts the line inside a group flagged as an operation group. The same press at (100, 100)
    // that gives ActMoveVertex on the bare line then gives ActSelect.
    const auto wholeGroup = [](EditorHit& f) {
        auto* g = new CarvingGroup(f.board, 0, nullptr);
        g->operationGroup = true;
        f.line->moveTo(g, nullptr);
    };
    const auto wholeGroupBoxed = [wholeGroup](EditorHit& f) {
        wholeGroup(f);
        f.boxShown = true;
    };
    // Treats the finished three-point line as the figure being drawn, so its ends can be told
    // apart: with the smart Bezier tool (200, 200) is the last vertex and toggles the tangent,
    // while (100, 100) is the first and continues the drawing.
    const auto figure = [](EditorHit& f) { f.view.newFigure = f.line; };
    const auto selectLine = [](EditorHit& f) { f.line->setSelected(true, false); };
    // Rows at the same point differ only in tool or setup, which shows what decides the action.
    // The point (150, 150) is 50 units from both segments of the line, so ActMoveObject there does
    // not need a hit on the outline. The points with y = 101 lie one unit from a top edge at y =
    // 100: trim acts there only on a selected carving, make equal also on an unselected one.
    const Case cases[] = {
        {"read-only pointer", T::PointerTool, 150, 300, A::ActReadOnly, readOnly},
        {"read-only rotate", T::RotateTool, 150, 300, A::ActRotateView, readOnly},
        {"read-only over a vertex", T::PointerTool, 100, 100, A::ActReadOnly, readOnly},
        {"off the board, pointer", T::PointerTool, -1, 0, A::ActForbidden, nullptr},
        {"off the board, square", T::SquareTool, -1, 0, A::ActForbidden, nullptr},
        {"off the board, zoom", T::MagnifyTool, -1, 0, A::ActForbidden, nullptr},
        {"empty board, pointer", T::PointerTool, 150, 300, A::ActSelect, nullptr},
        {"empty board, square", T::SquareTool, 150, 300, A::ActDrawFigure, nullptr},
        {"empty board, cove", T::CoveTool, 150, 300, A::ActDrawFigure, nullptr},
        {"empty board, zoom", T::MagnifyTool, 150, 300, A::ActZoom, nullptr},
        {"empty board, pan", T::PanTool, 150, 300, A::ActPan, nullptr},
        {"empty board, look at", T::LookAtTool, 150, 300, A::ActLookAt, nullptr},
        {"empty board, tabs", T::EditTabsTool, 150, 300, A::ActTab, nullptr},
        {"pattern tool without a pattern", T::PatternTool, 150, 300, A::ActSelect, nullptr},
        {"figure under construction", T::SquareTool, 150, 300, A::ActDrawFigure, figure},
        {"smart Bezier, last vertex", T::SmartBezierTool, 200, 200, A::ActToggleTangent, figure},
        {"smart Bezier, first vertex", T::SmartBezierTool, 100, 100, A::ActDrawFigure, figure},
        {"smart Bezier, no figure", T::SmartBezierTool, 100, 100, A::ActExtendFigure, nullptr},
        {"shift and control over a vertex", T::PointerTool, 100, 100, A::ActLookAt, lookAtKeys},
        {"shift and control, zoom", T::MagnifyTool, 100, 100, A::ActZoom, lookAtKeys},
        {"vertex, pointer", T::PointerTool, 100, 100, A::ActMoveVertex, nullptr},
        {"open end, connected lines", T::ConnectedTool, 200, 200, A::ActExtendFigure, nullptr},
        {"closed corner, connected lines", T::ConnectedTool, 300, 100, A::ActMoveVertex, nullptr},
        {"vertex, attach", T::AttachTool, 100, 100, A::ActVertexTool, nullptr},
        {"vertex, round corner", T::RoundCornerTool, 100, 100, A::ActRoundCorner, nullptr},
        {"vertex, trim", T::TrimTool, 100, 100, A::ActSelect, nullptr},
        {"whole group vertex", T::PointerTool, 100, 100, A::ActSelect, wholeGroup},
        {"whole group vertex, box shown", T::PointerTool, 100, 100, A::ActMoveGroup, wholeGroupBoxed},
        {"selected carving", T::PointerTool, 150, 150, A::ActMoveObject, selectLine},
        {"selected carving, profile editing", T::RouteTool, 150, 150, A::ActSelect, selectLine},
        {"trim near a selected outline", T::TrimTool, 150, 101, A::ActPathTool, selectLine},
        {"trim far from it", T::TrimTool, 150, 300, A::ActSelect, selectLine},
        {"trim near an unselected outline", T::TrimTool, 350, 101, A::ActSelect, nullptr},
        {"make equal near an unselected outline", T::MakeEqualTool, 350, 101, A::ActPathTool, nullptr},
        {"make equal off the board", T::MakeEqualTool, -1, 0, A::ActForbidden, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a setup can change is put back before the next row, so the rows do not depend
        // on their order. A setup that touches further view state needs its reset added here.
        boxShown = false;
        host.tool = 0;
        view.setReadOnly(false);
        view.keyButtonUpdate(0);
        // After a figure row this still points at a line of the board about to be replaced, so it
        // is cleared before the switch.
        view.newFigure = nullptr;
        view.setBoard(nullptr);
        // A new board drops the selection and grouping left by the previous row.
        board = makeBoard();
        line = makeOutline(board, {{100, 100}, {200, 100}, {200, 200}}, false);
        square = makeOutline(board, {{300, 100}, {400, 100}, {400, 200}, {300, 200}}, true);
        view.setBoard(board);
        if (c.setup)
            c.setup(*this);
        // The tool is set after the setup, so every setup runs under the same neutral tool, and
        // before the pass, so the pass sees the row's tool.
        host.tool = c.tool;
        view.pass();
        // A negative x is only a flag: the row's y is then ignored and the widget pixel (2, 2)
        // near the corner stands for a place off the board.
        const BoardPixel p = c.x < 0 ? view.mapAt({2, 2}) : view.pixel(c.x, c.y);
        // The pass rebuilds the group box; the case decides whether it shows.
        view.groupBox = BoardWin::GroupBox();
        if (boxShown)
            view.groupBox.add(line);
        EXPECT_EQ(view.actionAt(p), c.expected);
    }
}

TEST_F(EditorHit, OneUnitOutsideTheGroupBoxStillMovesTheGroup)
{
    view.pass();
    const BoardPixel p = view.pixel(150, 300);
    view.groupBox = BoardWin::GroupBox();
    // Adding the square gives the box content; its extent does not matter, as all four edges are
    // overwritten below.
    view.groupBox.add(square);
    // The edges are measured from the mapped point, not from (150, 300), because the mapping may
    // be off by up to a unit and the margin tested is only one unit.
    view.groupBox.right = p.x + 50;
    view.groupBox.top = p.y - 20;
    view.groupBox.bottom = p.y + 20;
    view.groupBox.left = p.x + 1; // x = left - 1
    EXPECT_EQ(view.actionAt(p), A::ActMoveGroup);
    // At 1.5 units the point is past the margin, while exactly 1 still counted as inside.
    view.groupBox.left = p.x + 1.5;
    EXPECT_EQ(view.actionAt(p), A::ActSelect);
    view.groupBox.left = p.x - 10;
    view.groupBox.bottom = p.y - 1; // y = bottom + 1
    EXPECT_EQ(view.actionAt(p), A::ActMoveGroup);
    view.groupBox = BoardWin::GroupBox();
    EXPECT_EQ(view.actionAt(p), A::ActSelect);
}

TEST_F(EditorHit, FindConnectibleSkipsAPointAlreadyTied)
{
    // A second line ending on the first one's end (200, 200).
    Carving* other = makeOutline(board, {{300, 300}, {200, 200}}, false);
    view.pass();
    Vertex* lineEnd = outlinePoints(line).last();
    Vertex* otherEnd = outlinePoints(other).last();
    // The returned pixel is not needed. The call is made for the picks it leaves in the view,
    // which findConnectible then searches.
    view.mapAt(view.pixelAt(200, 200)); // picks at the shared end
    // Both ends lie at this spot, so the result also shows that the point passed in is not offered
    // to itself.
    Vertex* found = view.findConnectible(board, 0, otherEnd);
    EXPECT_EQ(found, lineEnd);
    EXPECT_EQ(view.findConnectible(board, 1, otherEnd), nullptr); // another face
    auto* tie = new DistanceCons(otherEnd, lineEnd, ConsValue::zero(), 0, nullptr);
    ASSERT_TRUE(tie->activate(SolveThorough, nullptr));
    EXPECT_TRUE(BoardEditor::isConnected(otherEnd, lineEnd));
    EXPECT_TRUE(BoardEditor::isConnected(lineEnd, otherEnd));
    // The same call found lineEnd before; only the tie has changed the answer.
    EXPECT_EQ(view.findConnectible(board, 0, otherEnd), nullptr);
    // Without a point the tie is not looked at; the line's end is no longer
    // an open end to the other figure, but still an end of its own outline.
    EXPECT_NE(view.findConnectible(board, 0, nullptr), nullptr);
}

TEST_F(EditorHit, IsConnectedFollowsChainsOfCoincidencesOnly)
{
    QList<Vertex*> l = outlinePoints(line);
    QList<Vertex*> s = outlinePoints(square);
    auto* a = new DistanceCons(l[0], s[0], ConsValue::zero(), 0, nullptr);
    // Together with the first constraint this forms the chain l[0] to s[0] to s[2], with nothing
    // linking l[0] and s[2] directly.
    auto* b = new DistanceCons(s[0], s[2], ConsValue::zero(), 0, nullptr);
    // Inactive, then active: only active zero distances count.
    EXPECT_FALSE(BoardEditor::isConnected(l[0], s[0]));
    // The flag is set without solving, so connection is judged by the constraints and not by
    // position: l[0] at (100, 100) and s[0] at (300, 100) are 200 units apart.
    a->active = true;
    b->active = true;
    EXPECT_TRUE(BoardEditor::isConnected(l[0], s[2]));
    // A distance along one axis is no coincidence.
    auto* c = new DistanceCons(s[2], s[3], ConsValue::zero(), 1, nullptr);
    // This link is active and of zero length like the others, so the chain can only break at s[3]
    // because of its axis argument.
    c->active = true;
    EXPECT_FALSE(BoardEditor::isConnected(l[0], s[3]));
    EXPECT_FALSE(BoardEditor::isConnected(l[0], nullptr));
}

TEST_F(EditorHit, ClosestVertexTakesTheFirstOtherSelectedCarvingOnly)
{
    Carving* third = makeOutline(board, {{10, 300}, {20, 350}}, false);
    square->setSelected(true, false);
    third->setSelected(true, false);
    // The target decides which carving counts as its own. Here that is the third one, which leaves
    // the square as the only other selected carving.
    view.targetVertex = outlinePoints(third).first();
    ConsPoint* out = nullptr;
    // Best aligned with x = 310 (the square's (300, ...) corners are 10 off);
    // the third carving's own points are never taken.
    view.closestVertex(board, 0, 305, 330, 0, &out, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(static_cast<Vertex*>(out)->carving, square);
    // The selected carving first in the face list wins over a later one.
    view.targetVertex = outlinePoints(line).first();
    // Cleared so that the square's vertex from the first call cannot pass for a result of the
    // second.
    out = nullptr;
    view.closestVertex(board, 0, 15, 350, 0, &out, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(static_cast<Vertex*>(out)->carving, third);
}

TEST_F(EditorHit, DoSelectionMovesTheSelectionFace)
{
    std::vector<std::pair<Board*, int>> faces;
    // Records each signal, so the test can count the changes of face and not just look at the
    // final state.
    QObject::connect(&view, &BoardWin::faceSelected, [&](Board* b, int f) { faces.emplace_back(b, f); });
    view.doSelection(line, false, nullptr);
    EXPECT_TRUE(line->selected);
    EXPECT_EQ(view.selBoard, board);
    EXPECT_EQ(view.selFaceIndex, 0);
    ASSERT_EQ(faces.size(), 1u);
    // Passing true for the carving already selected deselects it. The face stays the same, so the
    // signal count below must remain at one.
    view.doSelection(line, true, nullptr);
    EXPECT_FALSE(line->selected);
    EXPECT_EQ(faces.size(), 1u);
    EXPECT_GE(host.infos, 1);
}

} // namespace

} // namespace hittest

// Project boards from a workspace: their size and resolution, their names and groups, and the
// outlines each kind of entity becomes, made on real boards with a host that keeps the boards.
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFPieceGen.h"
#include "dxf/DXFShape.h"
#include "dxf/DxfBoardHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr auto Inches = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES;
constexpr auto Cm = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS;
constexpr auto Mm = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS;

// Stands in for the application's window side. It owns the boards it is handed, so they stay alive
// for the checks after convert returns, and it counts or records the other calls.
class KeepingHost : public DxfBoardHost {
public:
    // Takes ownership of the board. The null link is enough here because finishCreateBoardWin
    // ignores its argument and only counts.
    BoardViewLink* startCreateBoardWin(Board* board) override
    {
        boards.emplace_back(board);
        return nullptr;
    }
    void finishCreateBoardWin(BoardViewLink*) override { ++finished; }
    void refreshCarving(CarvingNode* node) override { refreshed.push_back(node); }
    void updateActions() override { ++actions; }
    void importError(const QString& text) override { errors.append(text); }
    QString machineTarget() const override { return {}; }

    std::vector<std::unique_ptr<Board>> boards;
    // Borrowed pointers, not owned. A carving can be taken off its board after it was refreshed,
    // so tests should count these entries and not follow them.
    std::vector<CarvingNode*> refreshed;
    QStringList errors;
    int finished = 0;
    int actions = 0;
};

// A workspace of one board at the origin's row with the given shapes placed on it: each shape is
// made of entities in coordinates relative to the board's minimum corner.
class GenWorkspace {
public:
    explicit GenWorkspace(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE units = Inches) : model(units, nullptr) {}

    // Adds a w by h rectangle with margins mx and my on its sides. The new board is read back as
    // the last in the model's list, so this relies on addBoard appending.
    DXFBoard* addBoard(double w, double h, double mx = 0, double my = 0)
    {
        model.addBoard(DoublePoint(w, h), false, mx, my);
        return model.boards().last();
    }
    // Places one shape. The entities are moved in place by the board's minimum corner, so the same
    // entity listed twice would move twice. Without a parent the shape hangs directly on the
    // board; a group can be passed instead.
    DXFShape* put(DXFBoard* board, QList<DXFEntity*> entities, DXFModelItem* parent = nullptr)
    {
        const DoubleRect r = board->getBoundingBox();
        for (DXFEntity* e : entities)
            e->translate(r.minX, r.minY);
        auto* shape = new DXFShape(entities, nullptr, QStringLiteral("Shape"));
        model.createShape(shape, parent ? parent : board);
        return shape;
    }
    DXFModel model;
};

DXFLine* genLine(double x1, double y1, double x2, double y2)
{
    return new DXFLine(DxfLineData{x1, y1, 0, x2, y2, 0});
}

// A full ellipse, its angles in radians. The axis end (mx, my) is a point in the same frame as the
// centre, not an offset from it: centre (2, 2) with end (3, 2) gives a horizontal axis of length
// 1.
DXFEllipse* genEllipse(double cx, double cy, double mx, double my, double ratio)
{
    return new DXFEllipse(DxfEllipseData{cx, cy, 0, mx, my, 0, ratio, 0, 2 * M_PI, false, {}});
}

// Expects the shape of a converted board: one top group holding exactly one carving. An empty root
// list gives a null value, which the cast passes on, so a missing group, another child count or a
// nested group all come back as null for the caller to assert on.
Carving* genOnlyCarving(Board& board)
{
    auto* top = dynamic_cast<CarvingGroup*>(board.rootList(0).value(0));
    if (!top || top->children.size() != 1)
        return nullptr;
    return dynamic_cast<Carving*>(top->children.first());
}

// Collects the outline points in order, for open and closed outlines alike. The search compares
// pointers and not positions, so two vertices at the same place are both kept.
QList<Vertex*> genOutline(Carving* c)
{
    // A closed outline's last point leads back to its first.
    QList<Vertex*> out;
    for (Vertex* v = c->first(Vertex::OutlinePoint); v && !out.contains(v); v = v->next(Vertex::OutlinePoint))
        out.append(v);
    return out;
}

TEST(DXFPieceGen, BoardSizeAndResolutionFollowTheUnitsTheLineAndTheSize)
{
    // One case: the workspace's units, the output units and the requested resolution, then the
    // drawn size in workspace units. The remaining numbers are the expected results in board
    // units.
    struct Row {
        E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE design, output;
        int largest;
        double w, h;
        int upm, width, height, thickness;
        const char* label;
    };
    // Resolution counts units per inch, or per centimetre for metric output. At 1024 or 400 it is
    // halved once the board passes 10 in; at 128 or 50 it stays as asked. Third row: 12 in is
    // 30.48 cm, beyond the limit, so 400 becomes 200 and the width is 30.48 * 200 = 6096.
    const Row rows[] = {
        {Inches, Inches, 1024, 8, 6, 1024, 8192, 6144, 768, "newer line, within 10 in"},
        {Inches, Inches, 1024, 12, 6, 512, 6144, 3072, 384, "newer line, beyond 10 in"},
        {Inches, Cm, 400, 12, 6, 200, 6096, 3048, 150, "metric output beyond 10 in"},
        {Cm, Cm, 400, 20, 15, 400, 8000, 6000, 300, "20 x 15 cm is within 10 in"},
        {Inches, Mm, 400, 8, 6, 400, 8128, 6096, 300, "millimetre output counts in centimetres"},
        {Inches, Inches, 128, 8, 6, 128, 1024, 768, 96, "older line, small"},
        {Inches, Inches, 128, 40, 6, 128, 5120, 768, 96, "older line, large"},
        {Inches, Cm, 50, 8, 6, 50, 1016, 762, 37, "older line, metric"},
    };
    for (const Row& row : rows) {
        GenWorkspace ws(row.design);
        DXFBoard* b = ws.addBoard(row.w, row.h);
        // A board without shapes makes nothing, so each row needs at least one line on it.
        ws.put(b, {genLine(0, 0, row.w, row.h)});
        KeepingHost host;
        DXFPieceGen gen(row.design, row.output);
        ASSERT_TRUE(gen.convert(QStringLiteral("plan.dxf"), &ws.model, QStringLiteral("Tarvish"), row.largest,
                                nullptr, &host))
            << row.label;
        // Stops the test here if no board was made, since front() on an empty vector is undefined.
        ASSERT_EQ(host.boards.size(), 1u) << row.label;
        Board& board = *host.boards.front();
        EXPECT_EQ(board.upm, row.upm) << row.label;
        EXPECT_EQ(board.faceWidthUnits(0), row.width) << row.label;
        EXPECT_EQ(board.faceHeightUnits(0), row.height) << row.label;
        // The thickness is three quarters of the resolution, cut to a whole number: 1024 gives
        // 768, and 50 gives 37 from 37.5.
        EXPECT_EQ(board.faceDepthUnits(0), row.thickness) << row.label;
        EXPECT_EQ(board.machineTarget, QStringLiteral("Tarvish")) << row.label;
    }
}

TEST(DXFPieceGen, MarginsWidenTheBoardAndPlaceTheRectangleInside)
{
    GenWorkspace ws;
    // The margins are added on both sides: 10 + 2 * 1 = 12 in wide and 8 + 2 * 0.5 = 9 in high.
    DXFBoard* b = ws.addBoard(10, 8, 1, 0.5);
    // The line runs from corner to corner of the inner rectangle, so its two ends show where that
    // rectangle lands on the widened board.
    ws.put(b, {genLine(0, 0, 10, 8)});
    KeepingHost host;
    DXFPieceGen gen(Inches, Inches);
    ASSERT_TRUE(gen.convert(QStringLiteral("plan.dxf"), &ws.model, QStringLiteral("Tarvish"), 1024, nullptr, &host));
    ASSERT_EQ(host.boards.size(), 1u);
    Board& board = *host.boards.front();
    // 12 x 9 in is beyond 10 in: 512 units an inch.
    EXPECT_EQ(board.faceWidthUnits(0), 12 * 512);
    EXPECT_EQ(board.faceHeightUnits(0), 9 * 512);
    Carving* c = genOnlyCarving(board);
    ASSERT_NE(c, nullptr);
    const QList<Vertex*> v = genOutline(c);
    ASSERT_EQ(v.size(), 2);
    // The near corner sits one margin in: 1 in is 512 units across and 0.5 in is 256 units up. The
    // far corner is at 1 + 10 = 11 in and 0.5 + 8 = 8.5 in.
    EXPECT_NEAR(v[0]->x(), 512, 1e-6);
    EXPECT_NEAR(v[0]->y(), 256, 1e-6);
    EXPECT_NEAR(v[1]->x(), 11 * 512, 1e-6);
    EXPECT_NEAR(v[1]->y(), 8.5 * 512, 1e-6);
    // One board made means one finish call and one update of the actions.
    EXPECT_EQ(host.finished, 1);
    EXPECT_EQ(host.actions, 1);
}

TEST(DXFPieceGen, NamesGroupsAndEmptyBoards)
{
    GenWorkspace ws;
    // The empty board comes first, so a converter that stopped at it, or made a board for it,
    // would fail the count below.
    DXFBoard* empty = ws.addBoard(4, 4);
    DXFBoard* b = ws.addBoard(4, 4);
    ASSERT_NE(empty, b);
    auto* group = new DXFGroup(nullptr, QStringLiteral("Leaves"));
    ws.model.createGroup(group, b);
    ws.put(b, {genLine(0, 0, 2, 2)}, group);
    KeepingHost host;
    DXFPieceGen gen(Inches, Inches);
    ASSERT_TRUE(gen.convert(QStringLiteral("a.b/plan.dxf"), &ws.model, QStringLiteral("K/L/M"), 128, nullptr, &host));
    ASSERT_EQ(host.boards.size(), 1u) << "the empty board makes nothing";
    Board& board = *host.boards.front();
    // In the path, dots turn into underscores while the slash stays, and the board's name is added
    // after another underscore.
    EXPECT_EQ(board.filePath(), QStringLiteral("a_b/plan_dxf_") + b->name());
    auto* top = dynamic_cast<CarvingGroup*>(board.rootList(0).value(0));
    ASSERT_NE(top, nullptr);
    // The top group is named after the last part of the path alone, and here the dot is kept.
    EXPECT_EQ(top->name, QStringLiteral("plan.dxf"));
    ASSERT_EQ(top->children.size(), 1);
    // The workspace group becomes a carving group of its own one level below the top group, so the
    // carving is two levels down and genOnlyCarving would not find it.
    auto* made = dynamic_cast<CarvingGroup*>(top->children.first());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, QStringLiteral("Leaves"));
    ASSERT_EQ(made->children.size(), 1);
    EXPECT_NE(dynamic_cast<Carving*>(made->children.first()), nullptr);
    EXPECT_TRUE(made->children.first()->selected);
}

TEST(DXFPieceGen, HorizontalCircleIsFiveArcVerticesAboutOneCentre)
{
    GenWorkspace ws;
    DXFBoard* b = ws.addBoard(4, 4);
    // Ratio 1 and a horizontal axis: a circle of radius 1 in, which can be made of exact arcs
    // instead of fitted curves.
    ws.put(b, {genEllipse(2, 2, 3, 2, 1.0)});
    KeepingHost host;
    DXFPieceGen gen(Inches, Inches);
    ASSERT_TRUE(gen.convert(QStringLiteral("c.dxf"), &ws.model, QStringLiteral("Tarvish"), 1024, nullptr, &host));
    Carving* c = genOnlyCarving(*host.boards.front());
    ASSERT_NE(c, nullptr);
    const QList<Vertex*> v = genOutline(c);
    ASSERT_EQ(v.size(), 5);
    // A vertex's form describes the piece that leaves it, so the four arcs belong to the first
    // four vertices. The fifth only ends the last arc. The centre is 2 in * 1024 = 2048 on both
    // axes.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i]->form, Vertex::ArcForm) << i;
        const D<double> centre = v[i]->center();
        EXPECT_NEAR(centre.dx, 2048, 0.5) << i;
        EXPECT_NEAR(centre.dy, 2048, 0.5) << i;
    }
    // The last vertex lies on the first but is a separate one, which is why genOutline returns
    // five and not four.
    EXPECT_NEAR(v[0]->x(), v[4]->x(), 1e-6);
    EXPECT_NEAR(v[0]->y(), v[4]->y(), 1e-6);
}

TEST(DXFPieceGen, RotatedEllipseIsFittedAndClosed)
{
    GenWorkspace ws;
    DXFBoard* b = ws.addBoard(4, 4);
    // From centre (2, 2) to (3, 3) the axis is tilted by 45 degrees, and the other axis is half as
    // long, so circular arcs do not fit and Bezier pieces are expected.
    ws.put(b, {genEllipse(2, 2, 3, 3, 0.5)});
    KeepingHost host;
    DXFPieceGen gen(Inches, Inches);
    ASSERT_TRUE(gen.convert(QStringLiteral("e.dxf"), &ws.model, QStringLiteral("Tarvish"), 1024, nullptr, &host));
    Carving* c = genOnlyCarving(*host.boards.front());
    ASSERT_NE(c, nullptr);
    const QList<Vertex*> v = genOutline(c);
    // Only a lower bound, because the number of pieces depends on the fit.
    ASSERT_GE(v.size(), 4);
    EXPECT_EQ(v[0]->form, Vertex::BezierForm);
    EXPECT_TRUE(c->autoClose) << "the ends are joined";
}

TEST(DXFPieceGen, LongLinesStayLinesAndShortPiecesAreFittedFromTheirEnd)
{
    GenWorkspace ws;
    DXFBoard* b = ws.addBoard(4, 4);
    // 40 and 10 board units at 1024 units an inch.
    const double u = 1.0 / 1024;
    // The second line starts where the first ends, so both belong to one outline. The first is 40
    // units long and stays a line; the second is 10 units long and goes through the fit.
    ws.put(b, {genLine(1, 1, 1 + 40 * u, 1), genLine(1 + 40 * u, 1, 1 + 40 * u, 1 + 10 * u)});
    KeepingHost host;
    DXFPieceGen gen(Inches, Inches);
    ASSERT_TRUE(gen.convert(QStringLiteral("l.dxf"), &ws.model, QStringLiteral("Tarvish"), 1024, nullptr, &host));
    Carving* c = genOnlyCarving(*host.boards.front());
    ASSERT_NE(c, nullptr);
    const QList<Vertex*> v = genOutline(c);
    ASSERT_GE(v.size(), 3);
    EXPECT_EQ(v[0]->form, Vertex::LineForm);
    EXPECT_NEAR(v[0]->x(), 1024, 1e-6);
    EXPECT_NEAR(v[1]->x(), 1064, 1e-6);
    EXPECT_NEAR(v[1]->y(), 1024, 1e-6);
    EXPECT_EQ(v[1]->form, Vertex::BezierForm) << "the fit continues from the line's end";
    // The end is (1064, 1024 + 10). The fitted end gets a wider tolerance than the line's own
    // points.
    EXPECT_NEAR(v.last()->x(), 1064, 0.01);
    EXPECT_NEAR(v.last()->y(), 1034, 0.01);
}

TEST(DXFPieceGen, UnconvertibleAndEmptyShapesLeaveNoCarving)
{
    GenWorkspace ws;
    DXFBoard* b = ws.addBoard(4, 4);
    auto* odd = new DXFEntity(E_DXF_ENTITY_TYPE_VERTEX);
    // The board holds shapes, though none can become an outline, so unlike a board without shapes
    // it is still made and convert still succeeds.
    ws.put(b, {odd});
    ws.put(b, {});
    KeepingHost host;
    DXFPieceGen gen(Inches, Inches);
    ASSERT_TRUE(gen.convert(QStringLiteral("u.dxf"), &ws.model, QStringLiteral("Tarvish"), 1024, nullptr, &host));
    auto* top = dynamic_cast<CarvingGroup*>(host.boards.front()->rootList(0).value(0));
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->children.isEmpty()) << "the empty carving is taken off the board";
    EXPECT_EQ(host.refreshed.size(), 1u);
}

TEST(DXFPieceGen, ABoardBeyondTheProjectRecordMakesNoBoardAtAll)
{
    GenWorkspace ws;
    // The good board is added first on purpose: if boards were handed over one by one, it would
    // reach the host before the large one failed.
    DXFBoard* fine = ws.addBoard(4, 4);
    ws.put(fine, {genLine(0, 0, 1, 1)});
    // The board fields' limit in millimetres, read as inches after a unit change.
    DXFBoard* huge = ws.addBoard(3657.6, 609.6);
    ws.put(huge, {genLine(0, 0, 1, 1)});
    KeepingHost host;
    DXFPieceGen gen(Inches, Inches);
    EXPECT_FALSE(gen.convert(QStringLiteral("h.dxf"), &ws.model, QStringLiteral("Tarvish"), 1024, nullptr, &host));
    // Not even the good board arrives, so the sizes have to be checked for the whole workspace
    // before the first board is started.
    EXPECT_TRUE(host.boards.empty());
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_EQ(host.errors.first(), QStringLiteral("Board %1 is too large to carve.").arg(huge->name()));
}

} // namespace

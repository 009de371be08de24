// Joinery holes: mortises, counterbores and countersinks as built, their
// editors through a scripted drill and mortise dialog, and selected circles
// turned into drill holes.
#include "EditorFixture.h"

#include "editor/HoleDialogs.h"

#include "bits/Bit.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "carving/CarvingVectorGroup.h"
#include "compiler/PocketRegionData.h"
#include "compiler/VectorGroupData.h"
#include "core/Undo.h"
#include "geometry/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace holestest {

namespace {

using T = BoardTool;

// Registers itself as the HoleDialogs instance while it lives, so the editors' dialog calls end up
// here. One object at a time should exist: the destructor sets the instance to null, not back to
// an earlier one.
class ScriptedHoleDialogs : public HoleDialogs {
public:
    ScriptedHoleDialogs() { setInstance(this); }
    ~ScriptedHoleDialogs() override { setInstance(nullptr); }
    bool editDrill(Board*, int face, QWidget*, DrillValues& values) override
    {
        ++drillOpened;
        drillFace = face;
        // Copied before the answer runs, so shownDrill holds what the editor offered and not what
        // the test changed.
        shownDrill = values;
        if (drillAnswer)
            drillAnswer(values);
        // With accept false the answer has still been written into values; only the return value
        // tells the editor to drop it.
        return accept;
    }
    bool editMortise(Board*, int, QWidget*, MortiseValues& values) override
    {
        ++mortiseOpened;
        shownMortise = values;
        if (mortiseAnswer)
            mortiseAnswer(values);
        return accept;
    }
    void warning(QWidget*, const QString& title, const QString& text) override { warnings.append(title + ": " + text); }

    bool accept = true;
    int drillOpened = 0, mortiseOpened = 0, drillFace = -1;
    DrillValues shownDrill;
    MortiseValues shownMortise;
    // An empty function is skipped, so the offered values go back unchanged, as when a user just
    // presses OK.
    std::function<void(DrillValues&)> drillAnswer;
    std::function<void(MortiseValues&)> mortiseAnswer;
    QStringList warnings;
};

// The constructor gets Bit::Straight whatever type is asked for; the wanted type goes into
// description.toolType. The size is in inches, so 0.25 means 25 units on the board used here.
std::unique_ptr<Bit> makeBit(Bit::ToolType type, double inches)
{
    auto bit = std::make_unique<Bit>(QStringLiteral("test bit"), Bit::Straight, float(inches), 90, 0.0f);
    bit->description.toolType = type;
    bit->description.diameter = float(inches);
    return bit;
}

// Lists direct children only, in their order, and passes over nested groups. A countersink's cone
// therefore doesn't appear and has to be passed in itself. A null group gives an empty list.
QList<Carving*> carvingsOf(CarvingGroup* g)
{
    QList<Carving*> out;
    if (g)
        for (CarvingNode* n : g->children)
            if (n->type == CarvingNode::CarvingNodeType)
                out.append(static_cast<Carving*>(n));
    return out;
}

// A drill carving keeps one outline point for each hole, so its outline is read as a list of hole
// centres.
QList<QPointF> holesOf(const Carving* drill)
{
    QList<QPointF> out;
    for (Vertex* v : outlinePoints(drill))
        out.append({v->x(), v->y()});
    return out;
}

// The outline radius of a circle about (x, y): the distance of its first point.
double ringRadius(const Carving* c, double x, double y)
{
    // Only the first point is measured, so the result is a radius only if (x, y) really is the
    // centre. An empty outline gives -1, which matches no expected radius.
    const QList<Vertex*> pts = outlinePoints(c);
    return pts.isEmpty() ? -1 : std::hypot(pts.first()->x() - x, pts.first()->y() - y);
}

// A board of 100 units per inch.
class Holes : public ::testing::Test {
public:
    void SetUp() override
    {
        board = makeBoard(1000, 800, 100);
        // TearDown deletes the board itself, so the view must not count it as its own.
        view.notOwner = true;
        view.setBoard(board);
        // The expected numbers below rest on this scale: 0.25 inch is 25 units, 0.5 inch is 50.
        ASSERT_DOUBLE_EQ(board->unitsPerInch(), 100);
    }
    void TearDown() override
    {
        // The view is a member and outlives TearDown, so it has to let go of the board before the
        // board is deleted.
        view.setBoard(nullptr);
        delete board;
    }
    FakeEditorHost host;
    TestEditor view;
    ScriptedHoleDialogs dialogs;
    Board* board = nullptr;
    // Pockets and cuts hold this bit as a raw pointer. As a member it is destroyed after TearDown
    // has deleted the board.
    std::unique_ptr<Bit> endMill = makeBit(Bit::Endmill, 0.25);
};

// Builds the same mortise with each kind of corner relief and compares the four hole centres. The
// outline and pocket must come out the same for every kind.
TEST_F(Holes, MortiseReliefHolesByKind)
{
    // The bit is 25 units wide, so its radius is 12.5. Moving the centre by 12.5 / sqrt(2), about
    // 8.84, along both axes puts it 12.5 from the corner, and the hole's edge just touches that
    // corner.
    const double d = 12.5 / std::sqrt(2.0);
    struct Case {
        // The T-bones move the centre by the full radius along one axis only. For the horizontal
        // kind it stays on the left side at (300, 262.5), so the hole reaches from x 287.5 to
        // 312.5 and cuts sideways into the wall.
        int relief;
        double dx, dy;
    } cases[] = {
        {MortiseValues::Dogbone, d, d},
        {MortiseValues::HorizontalTBone, 0, 12.5},
        {MortiseValues::VerticalTBone, 12.5, 0},
    };
    for (const Case& k : cases) {
        // Position and size are in board units, the depths in inches. The centre (400, 300) with
        // size 200 by 100 gives corners from (300, 250) to (500, 350).
        CarvingGroup* g = view.buildMortise(board, 0, 400, 300, 200, 100, endMill.get(), 0.5, false, 0.1, k.relief);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->name, QStringLiteral("Mortise"));
        EXPECT_TRUE(g->operationGroup);
        EXPECT_EQ(g->operationKind, int(CarvingGroup::Mortise));
        const QList<Carving*> parts = carvingsOf(g);
        ASSERT_EQ(parts.size(), 2);
        Carving* outline = parts[0];
        Carving* drill = parts[1];
        ASSERT_EQ(drill->carvingType(), int(Carving::Drill));
        const QList<Vertex*> corners = outlinePoints(outline);
        ASSERT_EQ(corners.size(), 4);
        EXPECT_EQ(corners[0]->x(), 300);
        EXPECT_EQ(corners[0]->y(), 250);
        EXPECT_EQ(corners[2]->x(), 500);
        EXPECT_EQ(corners[2]->y(), 350);
        // The pocket keeps its depths in inches, 0.5 and 0.1, while the drill's cut below holds
        // the same depths in board units, 50 and 10.
        auto* pocket = dynamic_cast<PocketRegionData*>(outline->pocketData);
        ASSERT_NE(pocket, nullptr);
        EXPECT_EQ(pocket->bit, endMill.get());
        EXPECT_DOUBLE_EQ(pocket->depth, 0.5);
        EXPECT_DOUBLE_EQ(pocket->maxPassDepth, 0.1);
        const QList<QPointF> holes = holesOf(drill);
        // Holes follow the corners round the rectangle, each moved inwards. For the dogbone the
        // first is at about (308.84, 258.84) and the third at about (491.16, 341.16).
        const QList<QPointF> expected{
            {300 + k.dx, 250 + k.dy}, {500 - k.dx, 250 + k.dy}, {500 - k.dx, 350 - k.dy}, {300 + k.dx, 350 - k.dy}};
        ASSERT_EQ(holes.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(holes[i].x(), expected[i].x(), 1e-3) << k.relief << " " << i;
            EXPECT_NEAR(holes[i].y(), expected[i].y(), 1e-3) << k.relief << " " << i;
        }
        EXPECT_NEAR(double(drill->currentCut->diameter), 25, 1e-9);
        EXPECT_NEAR(double(drill->currentCut->depth), 50, 1e-9);
        EXPECT_NEAR(double(drill->currentCut->cutMaxPassDepth), 10, 1e-9);
        EXPECT_EQ(drill->currentCut->cutBit, endMill.get());
        g->remove(false);
    }
}

// Depth 0 on the drill's cut stands for a hole right through, so the 0.5 passed in is not used for
// it. Without a bit the outline gets no pocket, and the holes fall back to 0.125 inch, which is
// 12.5 units.
TEST_F(Holes, AThroughMortiseDrillsToDepthZeroAndNoBitMeansEighthInchHoles)
{
    CarvingGroup* g = view.buildMortise(board, 0, 400, 300, 200, 100, nullptr, 0.5, true, 0, 0);
    const QList<Carving*> parts = carvingsOf(g);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]->pocketData, nullptr);
    EXPECT_EQ(double(parts[1]->currentCut->depth), 0);
    EXPECT_NEAR(double(parts[1]->currentCut->diameter), 12.5, 1e-9);
    // Relief 0 moves the hole diagonally by the radius of the fallback hole: 6.25 / sqrt(2) is
    // about 4.42, so the first centre lies near x 304.42.
    const double d = 6.25 / std::sqrt(2.0);
    EXPECT_NEAR(holesOf(parts[1]).first().x(), 300 + d, 1e-3);
}

// The group holds the wide bore's ring first and the drilled hole second; the editing test further
// down relies on the same order.
TEST_F(Holes, CounterboreBoreAndHole)
{
    // The ring's radius is half the bore diameter but at least 1: 80 gives 40, while 1.5 would
    // give 0.75 and 0 would give 0, and both are raised to 1.
    struct Case {
        double diameter, radius;
    } cases[] = {{80, 40}, {1.5, 1}, {0, 1}};
    for (const Case& k : cases) {
        // Unlike buildMortise, the depths here are in board units: bore depth 25 and pass 10
        // become 0.25 and 0.1 inch in the pocket.
        CarvingGroup* g = view.buildCounterbore(board, 0, 400, 300, nullptr, 20, 60, false, 5, endMill.get(),
                                                k.diameter, 25, 10);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->name, QStringLiteral("Counterbore"));
        EXPECT_EQ(g->operationKind, int(CarvingGroup::Counterbore));
        EXPECT_TRUE(g->operationGroup);
        const QList<Carving*> parts = carvingsOf(g);
        ASSERT_EQ(parts.size(), 2);
        EXPECT_NEAR(ringRadius(parts[0], 400, 300), k.radius, 1e-9) << k.diameter;
        EXPECT_EQ(parts[0]->name.left(5), QStringLiteral("Drill"));
        EXPECT_EQ(pointsOfType(parts[0], Vertex::ConstructionPoint).size(), 1);
        EXPECT_EQ(holesOf(parts[1]), (QList<QPointF>{{400, 300}}));
        EXPECT_NEAR(double(parts[1]->currentCut->depth), 60, 1e-9);
        EXPECT_NEAR(double(parts[1]->currentCut->diameter), 20, 1e-9);
        // A missing pocket is recorded without an ASSERT, which would leave the test; this way the
        // group is still removed and the remaining diameters still run.
        if (auto* pocket = dynamic_cast<PocketRegionData*>(parts[0]->pocketData)) {
            EXPECT_DOUBLE_EQ(pocket->depth, 0.25);
            EXPECT_DOUBLE_EQ(pocket->maxPassDepth, 0.1);
        } else {
            ADD_FAILURE() << "no pocket for " << k.diameter;
        }
        g->remove(false);
    }
}

// Without a V bit the sink is cut as a stack of rings. At 90 degrees the wall slopes at 45, so
// radius and depth of each ring add up to 50, half the sink diameter.
TEST_F(Holes, CountersinkTerracesWithAnEndMill)
{
    auto mill = makeBit(Bit::Endmill, 0.125);
    CarvingGroup* g =
        view.buildCountersink(board, 0, 400, 300, mill.get(), 20, 80, false, 0, 100, nullptr, 90);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, QStringLiteral("Countersink"));
    EXPECT_EQ(g->operationKind, int(CarvingGroup::Countersink));
    const QList<Carving*> parts = carvingsOf(g);
    // Nine rings of radius 45, 40, ... 5 at depths 5, 10, ... 45, then the hole.
    ASSERT_EQ(parts.size(), 10);
    // For i = 2 the radius is 45 - 10 = 35 and the depth 5 + 10 = 15. The widest ring is 45, not
    // 50, because the first terrace already lies 5 deep.
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(ringRadius(parts[i], 400, 300), 45 - 5 * i, 1e-9) << i;
        EXPECT_NEAR(double(parts[i]->currentCut->depth), 5 + 5 * i, 1e-6) << i;
        EXPECT_EQ(parts[i]->currentCut->bit, mill.get());
    }
    EXPECT_EQ(parts[9]->carvingType(), int(Carving::Drill));
    EXPECT_NEAR(double(parts[9]->currentCut->depth), 80, 1e-9);
}

// With a V bit the sink is a single circle in a nested vector group, and the hole stays a direct
// child of the outer group.
TEST_F(Holes, CountersinkConeWithAVBit)
{
    auto vbit = makeBit(Bit::VBit, 0.5);
    VectorGroupData::install();
    CarvingGroup* g = view.buildCountersink(board, 0, 400, 300, nullptr, 20, 80, true, 0, 100, vbit.get(), 90);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->children.size(), 2);
    auto* cone = dynamic_cast<CarvingGroup*>(g->children.first());
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->name, QStringLiteral("Cone"));
    const QList<Carving*> rim = carvingsOf(cone);
    // One rim at the full sink radius, 100 / 2 = 50, in contrast to the terraces, which start at
    // 45.
    ASSERT_EQ(rim.size(), 1);
    EXPECT_NEAR(ringRadius(rim.first(), 400, 300), 50, 1e-9);
    auto* vg = dynamic_cast<CarvingVectorGroup*>(cone);
    ASSERT_NE(vg, nullptr);
    auto* data = dynamic_cast<VectorGroupData*>(vg->vectorGroupData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->toolMode, VectorGroupData::All);
    // The cone is a group, so carvingsOf passes over it and finds only the hole.
    const QList<Carving*> hole = carvingsOf(g);
    ASSERT_EQ(hole.size(), 1);
    EXPECT_EQ(hole.first()->carvingType(), int(Carving::Drill));
    // The hole was built as a through hole, so its depth is 0 although 80 was passed.
    EXPECT_EQ(double(hole.first()->currentCut->depth), 0);
}

// The answer swaps the end mill for a drill bit, which leaves nothing to cut the sink with. The
// edit must then stop before it touches the board or the undo history.
TEST_F(Holes, EditingACountersinkWithADrillBitAndNoVBitWarnsAndKeepsIt)
{
    auto mill = makeBit(Bit::Endmill, 0.125);
    auto drillBit = makeBit(Bit::Drill, 0.125);
    CarvingGroup* g = view.buildCountersink(board, 0, 400, 300, mill.get(), 20, 80, false, 0, 100, nullptr, 90);
    const int nodes = board->rootList(0).size();
    // Node and step counts are taken before the edit, so a group that was removed and rebuilt or a
    // stray checkpoint would show up.
    const int steps = board->undoHistory()->checkPointCount;
    dialogs.drillAnswer = [&](DrillValues& v) { v.bit = drillBit.get(); };
    view.editDrillGroup(g);
    EXPECT_EQ(dialogs.drillOpened, 1);
    EXPECT_EQ(dialogs.shownDrill.drillType, int(DrillValues::Countersink));
    EXPECT_NEAR(dialogs.shownDrill.sinkDiameter, 0.9, 1e-9); // the widest ring
    // The dialog works in inches: the hole's 20 and 80 units are offered as 0.2 and 0.8.
    EXPECT_NEAR(dialogs.shownDrill.diameter, 0.2, 1e-9);
    EXPECT_NEAR(dialogs.shownDrill.depth, 0.8, 1e-9);
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_TRUE(dialogs.warnings.first().startsWith(QStringLiteral("Countersink: Choose a V bit")));
    EXPECT_EQ(board->rootList(0).size(), nodes);
    EXPECT_EQ(board->rootList(0).first(), g);
    EXPECT_EQ(board->undoHistory()->checkPointCount, steps);
}

// An edit builds a new group from the dialog's values and swaps it for the old one, all under a
// single checkpoint.
TEST_F(Holes, EditingACounterboreRebuildsItAsOneStep)
{
    CarvingGroup* g = view.buildCounterbore(board, 0, 400, 300, nullptr, 20, 60, false, 5, endMill.get(), 80, 25, 10);
    board->undoHistory()->checkPoint(QStringLiteral("Add"));
    // Only two values change; the rest go back as the editor read them from the group. A bore of
    // 1.2 inches is 120 units wide, so the new ring's radius is 60, and 0.3 inch makes a hole of
    // 30.
    dialogs.drillAnswer = [](DrillValues& v) {
        v.boreDiameter = 1.2;
        v.diameter = 0.3;
    };
    view.editDrillGroup(g);
    EXPECT_EQ(dialogs.shownDrill.drillType, int(DrillValues::Counterbore));
    EXPECT_NEAR(dialogs.shownDrill.boreDiameter, 0.8, 1e-9);
    // The bore's bit and depth are recovered from the built group, since the dialog gets nothing
    // else to start from.
    EXPECT_EQ(dialogs.shownDrill.boreBit, endMill.get());
    EXPECT_NEAR(dialogs.shownDrill.boreDepth, 0.25, 1e-9);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Edit Drill"));
    ASSERT_EQ(board->rootList(0).size(), 1);
    auto* made = dynamic_cast<CarvingGroup*>(board->rootList(0).first());
    ASSERT_NE(made, nullptr);
    // A different pointer shows that the group was replaced and not changed in place.
    ASSERT_NE(made, g);
    const QList<Carving*> parts = carvingsOf(made);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_NEAR(ringRadius(parts[0], 400, 300), 60, 1e-9);
    EXPECT_NEAR(double(parts[1]->currentCut->diameter), 30, 1e-9);
    EXPECT_TRUE(parts[0]->selected);
    board->undoHistory()->undo(nullptr, false);
    ASSERT_EQ(board->rootList(0).size(), 1);
    // Undo puts back the very same object, so the replaced group must stay alive as long as the
    // history can return to it.
    EXPECT_EQ(board->rootList(0).first(), g);
}

// The relief shown has to match the one the mortise was built with, or accepting the dialog would
// quietly change the corners.
TEST_F(Holes, EditingAMortiseFindsItsReliefAndRebuildsIt)
{
    CarvingGroup* g =
        view.buildMortise(board, 0, 400, 300, 200, 100, endMill.get(), 0.5, false, 0.1, MortiseValues::VerticalTBone);
    board->undoHistory()->checkPoint(QStringLiteral("Add"));
    // Width 3 inches is 300 units about the unchanged centre x of 400, hence corners at 250 and
    // 550.
    dialogs.mortiseAnswer = [](MortiseValues& v) { v.width = 3; };
    view.editMortise(g);
    ASSERT_EQ(dialogs.mortiseOpened, 1);
    EXPECT_EQ(dialogs.shownMortise.relief, int(MortiseValues::VerticalTBone));
    EXPECT_DOUBLE_EQ(dialogs.shownMortise.width, 2);
    EXPECT_DOUBLE_EQ(dialogs.shownMortise.height, 1);
    EXPECT_DOUBLE_EQ(dialogs.shownMortise.depth, 0.5);
    EXPECT_EQ(dialogs.shownMortise.bit, endMill.get());
    EXPECT_FALSE(dialogs.shownMortise.through);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Edit Mortise"));
    auto* made = dynamic_cast<CarvingGroup*>(board->rootList(0).first());
    ASSERT_NE(made, nullptr);
    const QList<Vertex*> corners = outlinePoints(carvingsOf(made).first());
    ASSERT_EQ(corners.size(), 4);
    EXPECT_EQ(corners[0]->x(), 250);
    EXPECT_EQ(corners[2]->x(), 550);
    // Cancelled: nothing changes.
    dialogs.accept = false;
    // The answer still runs and sets the width to 3, which this mortise already has. Only the
    // unchanged pointer shows that nothing was rebuilt.
    view.editMortise(made);
    EXPECT_EQ(board->rootList(0).first(), made);
}

TEST(RoundOutline, TheNormalisedEquationDecides)
{
    // Puts sides + 1 points, the last one on top of the first, so that the path closes.
    const auto polygon = [](int sides, double rx, double ry) {
        Path p;
        for (int i = 0; i <= sides; ++i) {
            const double t = 2 * M_PI * i / sides;
            p.put(500 + rx * std::cos(t), 400 + ry * std::sin(t), 0);
        }
        p.end();
        return p;
    };
    // Points are judged by (x / rx)² + (y / ry)², which is 1 on the ellipse, so 100 by 50 passes
    // as well as a circle. At a side's middle the value is cos²(180° / sides): about 0.96 for 16
    // sides, 0.85 for 8 and 0.5 for 4.
    struct Case {
        int sides;
        double rx, ry;
        bool round;
    } cases[] = {
        {64, 100, 100, true}, {64, 100, 50, true}, {16, 100, 100, true},
        {8, 100, 100, false}, // the sides' middles lie 0.15 inside the ellipse
        {4, 100, 100, false}, {64, 2, 2, false}, // too few steps
    };
    for (const Case& k : cases)
        EXPECT_EQ(BoardEditor::isRoundOutline(polygon(k.sides, k.rx, k.ry)), k.round) << k.sides << " " << k.rx;
    Path open;
    open.put(0, 0, 0);
    open.put(100, 0, 0);
    open.put(100, 100, 0);
    // The path ends about 141 units from its start, so it isn't closed and can't be round.
    EXPECT_FALSE(BoardEditor::isRoundOutline(open));
}

class Circles : public Holes {
public:
    // Leaves the figure updated and selected, ready for replaceSelectedCirclesWithHoles.
    Carving* figure(T::Tool tool, QPointF from, QPointF to)
    {
        Carving* c = drawFigure(view, board, tool, from, to);
        c->updateCarving(0);
        c->setSelected(true, false);
        return c;
    }
    // Looks at the root list of face 0 only. A drill inside a hole group isn't listed, so an empty
    // result still allows a counterbore on the board.
    QList<Carving*> drills() const
    {
        QList<Carving*> out;
        for (CarvingNode* n : board->rootList(0))
            if (n->type == CarvingNode::CarvingNodeType &&
                static_cast<Carving*>(n)->carvingType() == Carving::Drill)
                out.append(static_cast<Carving*>(n));
        return out;
    }
};

// Both figures end up as two points of one drill carving, and the figures themselves leave the
// board.
TEST_F(Circles, CirclesAndPolygonsBecomeHolesAtTheirCentresAsOneStep)
{
    Carving* circle = figure(T::CircleTool, {200, 200}, {240, 200});
    Carving* polygon = figure(T::PolygonTool, {500, 300}, {560, 300});
    double x = 0, y = 0, w = 0, h = 0;
    polygon->dimensions(&x, &y, &w, &h);
    // The hole is expected at the middle of the bounding box, which needn't be the point where the
    // drag began.
    const QPointF polygonCentre(x + w / 2, y + h / 2);
    dialogs.drillAnswer = [](DrillValues& v) {
        v.diameter = 0.2;
        v.depth = 0.3;
        v.through = false;
        v.passDepth = 0.1;
    };
    // Gives the history a state with both figures in it, which the undo at the end has to restore.
    board->undoHistory()->checkPoint(QStringLiteral("Before"));
    ASSERT_TRUE(view.replaceSelectedCirclesWithHoles());
    // drillFace starts at -1, so 0 can only come from the editor's call.
    EXPECT_EQ(dialogs.drillFace, 0);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Replace Circles with Holes"));
    const QList<Carving*> made = drills();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(board->rootList(0).size(), 1);
    const QList<QPointF> holes = holesOf(made.first());
    ASSERT_EQ(holes.size(), 2);
    // Found top first: the polygon was drawn last.
    EXPECT_NEAR(holes[0].x(), polygonCentre.x(), 1e-6);
    EXPECT_NEAR(holes[0].y(), polygonCentre.y(), 1e-6);
    EXPECT_NEAR(holes[1].x(), 200, 1e-6);
    EXPECT_NEAR(holes[1].y(), 200, 1e-6);
    const Cut* cut = made.first()->currentCut;
    EXPECT_NEAR(double(cut->diameter), 20, 1e-9);
    EXPECT_NEAR(double(cut->depth), 30, 1e-9);
    EXPECT_NEAR(double(cut->cutMaxPassDepth), 10, 1e-9);
    board->undoHistory()->undo(nullptr, false);
    EXPECT_TRUE(drills().isEmpty());
    EXPECT_EQ(board->rootList(0).size(), 2);
    (void)circle;
}

// With nothing suitable selected the call returns false and never opens the dialog. The square is
// the telling case: its corners are equally far from the centre, yet it has only four sides.
TEST_F(Circles, HoleGroupsRoundedRectanglesGearsAndSquaresStay)
{
    CarvingGroup* bore =
        view.buildCounterbore(board, 0, 400, 300, nullptr, 20, 60, false, 5, endMill.get(), 80, 25, 10);
    bore->setSelected(true, false);
    Carving* rr = figure(T::RoundedRectangleTool, {100, 100}, {300, 200});
    Carving* square = makeOutline(board, {{600, 100}, {700, 100}, {700, 200}, {600, 200}}, true);
    square->setSelected(true, false);
    view.setGearParams(0, 12, 8, 20, 0);
    Carving* gear = view.placeGearAt(board, 0, 700, 500);
    // Everything is selected again once the last figure is placed, so the test doesn't depend on
    // what drawing or placing does to the selection.
    bore->setSelected(true, false);
    rr->setSelected(true, false);
    square->setSelected(true, false);
    gear->setSelected(true, false);
    EXPECT_FALSE(view.replaceSelectedCirclesWithHoles());
    EXPECT_EQ(dialogs.drillOpened, 0);
    EXPECT_TRUE(drills().isEmpty());
    // The counterbore's ring is a circle too, but it belongs to a hole group and must keep both
    // its parts.
    EXPECT_EQ(carvingsOf(bore).size(), 2);
}

// The result is true even when the user cancels: it says that circles were found and the dialog
// was shown, not that anything was replaced. Compare the false above, where no dialog opens.
TEST_F(Circles, ACancelledDialogChangesNothing)
{
    figure(T::CircleTool, {200, 200}, {240, 200});
    dialogs.accept = false;
    const int steps = board->undoHistory()->checkPointCount;
    EXPECT_TRUE(view.replaceSelectedCirclesWithHoles());
    EXPECT_EQ(dialogs.drillOpened, 1);
    EXPECT_TRUE(drills().isEmpty());
    EXPECT_EQ(board->rootList(0).size(), 1);
    EXPECT_EQ(board->undoHistory()->checkPointCount, steps);
}

} // namespace

} // namespace holestest

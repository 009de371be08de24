// Cut-outs: the clearance from the widest bit, the tab lines' size on every
// kind of board, the eight tabs round the outline, what the command leaves
// selected and undo; removing cut-outs; scaling a set of carvings.
#include "CommandScript.h"
#include "EditorFixture.h"
#include "RenderRequests.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPathOps.h"
#include "carving/Cut.h"
#include "core/TargetNames.h"
#include "core/Undo.h"
#include "paths/SmPath.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cutouttest {

namespace {

Pattern flatRelief(int w, int h)
{
    std::vector<float> cells(size_t(w) * h, 1000.0f);
    return Pattern(QStringLiteral("Relief"), w, h, cells.data(), 1048576, 0, 0, 0, 0);
}

QList<Carving*> carvingsOf(Board* b)
{
    QList<Carving*> out;
    CarvingNodeIterator it(b->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

// The region a cut-out of the relief made, or null.
Carving* cutOutOf(Board* b, const Carving* relief)
{
    for (Carving* c : carvingsOf(b))
        if (c != relief && c->region)
            return c;
    return nullptr;
}

QRectF extentOf(Carving* c)
{
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// The offset stand-in: a closed rectangle round the carving's extent, grown
// by the distance (negative grows, as the real offset's sign goes).
class GrowingOffset : public CarvingPathOps {
public:
    GrowingOffset() { setInstance(this); }
    ~GrowingOffset() override { setInstance(nullptr); }
    bool offsetCarving(Carving* carving, double distance, int cornerStyle) override
    {
        distances.append(distance);
        styles.append(cornerStyle);
        if (refuse)
            return false;
        const QRectF r = extentOf(carving).adjusted(distance, distance, -distance, -distance);
        QList<QPointF> corners{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        if (repeatCorner)
            corners.insert(2, r.bottomRight());
        makeOutline(static_cast<Board*>(carving->board()), corners, true);
        return true;
    }
    bool simplifyCarving(Carving*, double, double) override { return false; }
    QList<double> distances;
    QList<int> styles;
    bool refuse = false;
    bool repeatCorner = false;
};

TEST(CutOutSizes, ClearanceFollowsTheWidestBit)
{
    Board* board = makeBoard(1536, 1024);
    auto* plain = new Carving(board, 0, flatRelief(64, 64), 100, 100, 64, 64, 0);
    EXPECT_DOUBLE_EQ(BoardEditor::cutoutClearance({plain}), 0.3375);

    Bit narrow(QStringLiteral("Eighth"), Bit::Straight, 0.125f, 0, 0);
    Bit wide(QStringLiteral("Quarter"), Bit::Straight, 0.25f, 0, 0);
    auto* a = new Carving(board, 0, flatRelief(64, 64), 300, 100, 64, 64, 0);
    auto* b = new Carving(board, 0, flatRelief(64, 64), 500, 100, 64, 64, 0);
    a->defaultCut->bit = &narrow;
    b->defaultCut->bit = &wide;
    EXPECT_NEAR(BoardEditor::cutoutClearance({plain, a, b}), 0.525, 1e-6);
    a->defaultCut->bit = nullptr;
    b->defaultCut->bit = nullptr;
    delete board;
}

TEST(CutOutSizes, TabLinesHaveASizeOnEveryBoard)
{
    struct Case {
        int upm;
        Board::MeasureSystem system;
        int size;
    } const cases[] = {
        {128, Board::Inches, 16}, // 1/8 inch
        {256, Board::Inches, 32},
        {100, Board::Metric, 80}, // 254 units per inch: 16 x (254 div 50)
        {100, Board::Inches, 13}, // 128 does not divide: an eighth of 100, rounded
        {4, Board::Inches, 1},    // never less than a unit
    };
    for (const Case& k : cases) {
        Board board(k.upm, 512, 384, 96, k.system, QStringLiteral("Plank"), false, false, false, false);
        EXPECT_EQ(BoardEditor::cutoutTabSize(&board), k.size) << k.upm << " units, metric " << (k.system == Board::Metric);
    }
}

class CutOut : public ::testing::Test {
public:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        relief = new Carving(board, 0, flatRelief(256, 128), 400, 300, 256, 128, 0);
        relief->setFeather(16);
        relief->setSelected(true, false);
        view.selBoard = board;
        view.selFaceIndex = 0;
        // The tracer finds the relief's rectangle.
        host.traced = {{{400, 300}, {656, 300}, {656, 428}, {400, 428}, {400, 300}}};
    }
    void TearDown() override { delete board; }

    FakeEditorHost host;
    ScriptedCommandDialogs dialogs;
    GrowingOffset offset;
    TestEditor view;
    Board* board = nullptr;
    Carving* relief = nullptr;
};

TEST_F(CutOut, AReliefGetsAGrownRegionWithEightTabs)
{
    view.carvingCutout();
    ASSERT_EQ(offset.distances.size(), 1);
    EXPECT_NEAR(offset.distances[0], -0.3375 * 128, 1e-9);
    EXPECT_EQ(offset.styles[0], 0);

    Carving* outline = nullptr;
    QList<Carving*> tabs;
    for (Carving* c : carvingsOf(board)) {
        if (c == relief)
            continue;
        if (c->region)
            outline = c;
        else
            tabs.append(c);
    }
    ASSERT_NE(outline, nullptr) << "the cut-out region";
    EXPECT_FALSE(outline->selected);
    EXPECT_EQ(outline->feather, 16);
    ASSERT_NE(outline->currentCut, nullptr);
    EXPECT_TRUE(outline->currentCut->fullDepth);
    EXPECT_EQ(relief->feather, 0);
    EXPECT_FALSE(relief->selected);
    // The traced outline is gone: only the region and its tabs are new.
    ASSERT_EQ(tabs.size(), 8);

    SmPath* path = outline->getSmPath();
    ASSERT_NE(path, nullptr);
    const double length = path->preciseLength();
    QList<int> eighths;
    for (Carving* tab : tabs) {
        EXPECT_FALSE(tab->selected);
        EXPECT_EQ(tab->tabWidth, 16);
        EXPECT_EQ(tab->tabHeight, 16);
        EXPECT_EQ(tab->tabDepth, 96);
        EXPECT_EQ(tab->tabProfile(), int(Carving::TabWedge));
        const QList<Vertex*> ends = outlinePoints(tab);
        ASSERT_EQ(ends.size(), 2);
        // Inner end near the relief's edge (a margin of 0.06 inch beyond it),
        // outer end 0.06 inch outside the region.
        const QRectF inner(400, 300, 256, 128);
        const QPointF f(ends[0]->x(), ends[0]->y());
        EXPECT_TRUE(inner.adjusted(-1, -1, 1, 1).contains(f)) << f.x() << "," << f.y();
        // Where the tab crosses the region's outline, as a share of its length.
        int along = 0;
        const QPointF o(ends[1]->x(), ends[1]->y());
        ASSERT_TRUE(path->preciseClosestPoint(int(std::lround((f.x() + o.x()) / 2)),
                                              int(std::lround((f.y() + o.y()) / 2)), &along));
        eighths.append(int(std::lround(along / length * 16)));
    }
    std::sort(eighths.begin(), eighths.end());
    EXPECT_EQ(eighths, (QList<int>{1, 3, 5, 7, 9, 11, 13, 15}));
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Carving Cutout"));

    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(carvingsOf(board), QList<Carving*>{relief});
    EXPECT_EQ(relief->feather, 16);
}

// The region that cuts the relief out reaches through the board: one unit
// past its thickness, with a bit that reaches that far. The board's own
// carving bit (the 1/16" carving bit, a quarter inch) does not: the library's
// deep-carve ballnose of its width does.
TEST_F(CutOut, TheCutOutGoesThroughTheBoardWithABitThatReaches)
{
    StockBits stock;
    ASSERT_TRUE(stock.ok);
    Bit* own = BitManager::getInstance()->getBit(Bit::Carve, 0.0625f, 0.0625f, 0.0f);
    ASSERT_NE(own, nullptr);
    ASSERT_LT(own->maxDepth(), 0.75f);
    board->setPatternBit(own, false);
    view.carvingCutout();
    Carving* outline = cutOutOf(board, relief);
    ASSERT_NE(outline, nullptr);
    Cut* cut = outline->currentCut;
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->fullDepth);
    EXPECT_DOUBLE_EQ(double(cut->depth), 97);
    ASSERT_NE(cut->bit, nullptr);
    EXPECT_GE(cut->bit->maxDepth() * 128, 97 - 0.027 * 128) << cut->bit->description.name.toStdString();
    EXPECT_EQ(cut->bit->description.toolType, int(Bit::Ballnose));
    EXPECT_FLOAT_EQ(cut->bit->width(), 0.0625f);
    EXPECT_TRUE(cut->validateMaxDepth());
    // "Pierced" is offered for it, and nothing was said.
    EXPECT_TRUE(outline->hasFullDepth());
    EXPECT_TRUE(host.messages.isEmpty());
    // Undo gives the relief back as it was.
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(carvingsOf(board), QList<Carving*>{relief});
}

// On the newer machines a relief is roughed first: a roughing bit that falls
// short is replaced by the library's deep one of its width, and undo puts the
// board's own back.
TEST_F(CutOut, TheRoughingBitOfTheNewerMachinesReachesThroughToo)
{
    StockBits stock;
    ASSERT_TRUE(stock.ok);
    Bit* own = BitManager::getInstance()->getBit(Bit::Carve, 0.0625f, 0.0625f, 0.0f);
    ASSERT_NE(own, nullptr);
    board->machineTarget = QString::fromLatin1(tarvish2TargetName);
    board->setPatternBit(own, false);
    board->setRoughBit(own, false);
    view.carvingCutout();
    Carving* outline = cutOutOf(board, relief);
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->currentCut->validateMaxDepth());
    ASSERT_NE(board->roughBit(), nullptr);
    EXPECT_GE(board->roughBit()->maxDepth(), 0.75f - 0.027f);
    EXPECT_FLOAT_EQ(board->roughBit()->width(), 0.0625f);
    EXPECT_TRUE(host.messages.isEmpty());
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(board->roughBit(), own);
    EXPECT_EQ(carvingsOf(board), QList<Carving*>{relief});
}

// A board thicker than any bit of the library reaches: the cut-out is made
// as deep as the board, and the user is told which bit falls short by how much.
TEST_F(CutOut, ABoardNoBitReachesThroughIsSaid)
{
    StockBits stock;
    ASSERT_TRUE(stock.ok);
    board->setPatternBit(BitManager::getInstance()->getBit(Bit::Carve, 0.0625f, 0.0625f, 0.0f), false);
    ASSERT_TRUE(board->resize(Board::Inches, 128, 1536, 1024, 2 * 128, false));
    view.carvingCutout();
    Carving* outline = cutOutOf(board, relief);
    ASSERT_NE(outline, nullptr);
    EXPECT_DOUBLE_EQ(double(outline->currentCut->depth), 257);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].id, 47);
    const QString said = host.messages[0].args;
    const Bit* bit = outline->currentCut->bit ? outline->currentCut->bit : board->patternBit();
    ASSERT_NE(bit, nullptr);
    EXPECT_TRUE(said.contains(QStringLiteral("2.008 in"))) << said.toStdString();
    EXPECT_TRUE(said.contains(bit->description.name)) << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1Char(':'))) << said.toStdString();
}

// A corner the offset repeats is taken out of the cut-out: saved, it would
// be read back as two vertices in one place.
// Every corner of every carving of the face, in the face's order: where the
// moat, its tab lines and the pattern are.
QList<QPointF> cornersOf(Board* b)
{
    QList<QPointF> out;
    for (Carving* c : carvingsOf(b)) {
        if (c->carvingType() == Carving::VectorOutline)
            for (Vertex* v : outlinePoints(c))
                out.append(QPointF(v->x(), v->y()));
        const QRectF r = extentOf(c);
        out << r.topLeft() << r.bottomRight();
    }
    return out;
}

QPointF centreOf(Carving* c)
{
    return extentOf(c).center();
}

// A cut-out is held with its pattern: a click on the pattern takes the moat
// and its tab lines along, so they follow it when it is moved by the arrow
// keys, turned and resized, and each undo brings all of them back together.
TEST_F(CutOut, TheMoatAndItsTabsFollowThePatternAndUndoBringsThemBack)
{
    view.carvingCutout();
    Carving* moat = cutOutOf(board, relief);
    ASSERT_NE(moat, nullptr);
    const QList<Carving*> all = carvingsOf(board);
    ASSERT_EQ(all.size(), 10) << "the pattern, its moat and eight tab lines";
    for (Carving* c : all)
        EXPECT_FALSE(c->selected);
    Undo* history = board->undoHistory();
    const QList<QPointF> made = cornersOf(board);
    auto tabEnds = [&] {
        QList<QPointF> ends;
        for (Carving* c : carvingsOf(board))
            if (c != relief && c != moat)
                for (Vertex* v : outlinePoints(c))
                    ends.append(QPointF(v->x(), v->y()));
        return ends;
    };
    const QList<QPointF> tabsMade = tabEnds();
    ASSERT_EQ(tabsMade.size(), 16);
    const QPointF gap = centreOf(moat) - centreOf(relief);
    const QRectF moatMade = extentOf(moat);

    // The click on the pattern, then 2 inches towards the front: two hundred
    // steps of 1/100 inch, 256 units at 128 units per inch.
    view.doSelection(relief, false, nullptr);
    for (int i = 0; i < 200; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, {});
        const int mode = view.keyPress(&press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, {});
        view.keyRelease(&release, mode);
    }
    EXPECT_NEAR(centreOf(relief).y(), 364 + 256, 1e-6);
    EXPECT_NEAR(centreOf(moat).y() - centreOf(relief).y(), gap.y(), 1e-6);
    EXPECT_NEAR(centreOf(moat).x() - centreOf(relief).x(), gap.x(), 1e-6);
    const QList<QPointF> moved = tabEnds();
    ASSERT_EQ(moved.size(), tabsMade.size());
    for (qsizetype i = 0; i < moved.size(); ++i) {
        EXPECT_NEAR(moved[i].x(), tabsMade[i].x(), 1e-6) << "tab end " << i;
        EXPECT_NEAR(moved[i].y(), tabsMade[i].y() + 256, 1e-6) << "tab end " << i;
    }

    // Undo brings the moat, its tabs and the pattern back together.
    ASSERT_TRUE(history->undo(nullptr, false));
    auto sameAsMade = [&](const char* after) {
        const QList<QPointF> back = cornersOf(board);
        ASSERT_EQ(back.size(), made.size()) << after;
        for (qsizetype i = 0; i < back.size(); ++i) {
            EXPECT_NEAR(back[i].x(), made[i].x(), 1e-6) << after << " " << i;
            EXPECT_NEAR(back[i].y(), made[i].y(), 1e-6) << after << " " << i;
        }
    };
    sameAsMade("undo of the move");

    // A quarter turn about the box's centre: the moat turns with its
    // pattern (a wide moat becomes a tall one round a tall pattern).
    view.doSelection(relief, false, nullptr);
    view.groupBox.rebuild(board);
    view.groupBox.refreshBounds();
    ASSERT_EQ(view.groupBox.carvings.size(), 10);
    ASSERT_TRUE(view.startGroupRotation());
    const double cu = view.rotation.u, cv = view.rotation.v;
    view.pressPixel.board = board;
    view.pressPixel.face = 0;
    view.pressPixel.x = cu + 300;
    view.pressPixel.y = cv;
    view.rotateGroupTo(cu, cv - 300, false);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton, {});
    view.mouseRelease(&up, ViewObject::InputMode(BoardEditor::ModeRotateGroup));
    const QRectF turnedRelief = extentOf(relief), turnedMoat = extentOf(moat);
    EXPECT_GT(turnedRelief.height(), turnedRelief.width());
    EXPECT_GT(turnedMoat.height(), turnedMoat.width());
    EXPECT_TRUE(turnedMoat.adjusted(-1, -1, 1, 1).contains(turnedRelief));
    // A turned relief's extent is whole cells of its raster: within a few
    // units of the moat's centre.
    EXPECT_NEAR(centreOf(moat).x(), centreOf(relief).x(), 4);
    EXPECT_NEAR(centreOf(moat).y(), centreOf(relief).y(), 4);
    for (const QPointF& end : tabEnds())
        EXPECT_TRUE(turnedMoat.adjusted(-10, -10, 10, 10).contains(end)) << end.x() << "," << end.y();
    ASSERT_TRUE(history->undo(nullptr, false));
    sameAsMade("undo of the turn");

    // Half as large again, as the group's size setting does it.
    view.groupBox.rebuild(board);
    view.groupBox.refreshBounds();
    history->checkPoint(QStringLiteral("Scale"));
    ASSERT_TRUE(BoardEditor::scaleCarvings(view.groupBox.carvings, 1.5, history));
    EXPECT_NEAR(extentOf(relief).width(), 1.5 * 256, 4);
    EXPECT_NEAR(extentOf(moat).width(), 1.5 * moatMade.width(), 4);
    EXPECT_TRUE(extentOf(moat).adjusted(-1, -1, 1, 1).contains(extentOf(relief)));
    ASSERT_TRUE(history->undo(nullptr, false));
    sameAsMade("undo of the resize");
}

// A pattern already in a group of the user's keeps that group: the moat and
// its tabs join it, and no group is made round it.
TEST_F(CutOut, APatternInAGroupTakesItsCutOutIntoThatGroup)
{
    auto* other = new Carving(board, 0, flatRelief(64, 64), 1000, 300, 64, 64, 0);
    auto* group = new CarvingGroup(board, 0, nullptr);
    ASSERT_TRUE(relief->moveTo(group, nullptr));
    ASSERT_TRUE(other->moveTo(group, relief));
    relief->setSelected(true, false);
    view.carvingCutout();
    ASSERT_NE(cutOutOf(board, relief), nullptr);
    EXPECT_EQ(board->rootList(0), QList<CarvingNode*>{group});
    EXPECT_EQ(group->leafCarvings().size(), 11) << "the two patterns, the moat and eight tabs";
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(group->leafCarvings(), (QList<Carving*>{relief, other}));
}

TEST_F(CutOut, ACornerTheOffsetRepeatsIsTakenOut)
{
    offset.repeatCorner = true;
    view.carvingCutout();
    Carving* outline = cutOutOf(board, relief);
    ASSERT_NE(outline, nullptr);
    const QList<Vertex*> corners = outlinePoints(outline);
    EXPECT_EQ(corners.size(), 4);
    for (qsizetype i = 1; i < corners.size(); ++i)
        EXPECT_FALSE(corners[i]->x() == corners[i - 1]->x() && corners[i]->y() == corners[i - 1]->y()) << i;
}

TEST_F(CutOut, AnOutlineThatCannotBeGrownIsDropped)
{
    offset.refuse = true;
    view.carvingCutout();
    EXPECT_EQ(carvingsOf(board), QList<Carving*>{relief});
    EXPECT_EQ(relief->feather, 0);
}

TEST_F(CutOut, NothingTracedStopsWithTheStepOpen)
{
    host.traced.clear();
    view.carvingCutout();
    EXPECT_TRUE(offset.distances.isEmpty());
    EXPECT_EQ(carvingsOf(board), QList<Carving*>{relief});
    EXPECT_EQ(relief->feather, 16);
}

// The tracing step asks for a render, which runs on beside the window: the
// steps after it (the offset, the depth, the tabs) cancel it first.
TEST_F(CutOut, TheStepsAfterTheTracingCancelItsRenderFirst)
{
    RenderRequests renders;
    view.carvingCutout();
    ASSERT_NE(cutOutOf(board, relief), nullptr);
    ASSERT_GE(renders.calls.size(), 3) << renders.calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(renders.afterLeadingCancels().value(0), QStringLiteral("render"));
    EXPECT_EQ(renders.calls.last(), QStringLiteral("render"));
    EXPECT_TRUE(renders.eachRenderCancelledBeforeTheNext()) << renders.calls.join(QLatin1Char(' ')).toStdString();
}

TEST_F(CutOut, RemoveCutoutWithoutCutOutsChangesNothing)
{
    EXPECT_FALSE(view.selectionHasCutout());
    EXPECT_FALSE(view.removeSelectedCutout());
    EXPECT_FALSE(relief->cutOut);
    EXPECT_EQ(board->undoHistory()->find(relief, Carving::CutOutEvent, true), nullptr);
}

class Scale : public ::testing::Test {
public:
    void SetUp() override { board = makeBoard(1536, 1024); }
    void TearDown() override { delete board; }
    Carving* square(double x, double y, double side)
    {
        return makeOutline(board, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
    }
    Board* board = nullptr;
};

TEST_F(Scale, FactorOneIsDoneAtOnceAndNoFactorIsRefused)
{
    Carving* c = square(100, 100, 256);
    EXPECT_TRUE(BoardEditor::scaleCarvings({c}, 1.0, board->undoHistory()));
    EXPECT_EQ(extentOf(c), QRectF(100, 100, 256, 256));
    EXPECT_FALSE(BoardEditor::scaleCarvings({c}, 0.0, board->undoHistory()));
    EXPECT_FALSE(BoardEditor::scaleCarvings({c}, -2.0, board->undoHistory()));
    EXPECT_FALSE(BoardEditor::scaleCarvings({}, 2.0, board->undoHistory()));
    EXPECT_EQ(extentOf(c), QRectF(100, 100, 256, 256));
}

TEST_F(Scale, DoublingASquareKeepsItsCornerAndUndoes)
{
    Carving* c = square(100, 100, 256);
    board->undoHistory()->checkPoint(QStringLiteral("Scale"));
    EXPECT_TRUE(BoardEditor::scaleCarvings({c}, 2.0, board->undoHistory()));
    const QRectF r = extentOf(c);
    EXPECT_NEAR(r.left(), 100, 1);
    EXPECT_NEAR(r.top(), 100, 1);
    EXPECT_NEAR(r.width(), 512, 1);
    EXPECT_NEAR(r.height(), 512, 1);
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    const QRectF back = extentOf(c);
    EXPECT_NEAR(back.width(), 256, 0.01);
    EXPECT_NEAR(back.height(), 256, 0.01);
}

} // namespace

} // namespace cutouttest

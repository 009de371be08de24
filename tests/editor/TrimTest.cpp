// Trim: the older round figures rebuilt as four arcs, trims against the
// figure itself and other selected figures, the auto-join of coinciding
// ends, and the one undo step of it all.
#include "EditorFixture.h"

#include "core/Undo.h"
#include "paths/SmPath.h"

#include "support/TestOutlines.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class JoinHost : public FakeEditorHost {
public:
    bool autoJoin() const override { return join; }
    bool join = false;
};

class Trim : public ::testing::Test {
public:
    void SetUp() override { board = makeBoard(1536, 1024); }
    void TearDown() override { delete board; }

    // An ellipse-kind figure: its centre, then the ends of its two radii.
    Carving* ellipse(double cx, double cy, double rx, double ry)
    {
        Carving* c = TestOutlines::ellipse(board, 0, cx, cy, rx, ry);
        c->name = QStringLiteral("Ellipse");
        return c;
    }
    QList<Carving*> faceCarvings() const
    {
        QList<Carving*> out;
        for (CarvingNode* n : board->rootList(0))
            if (n->type == CarvingNode::CarvingNodeType)
                out.append(static_cast<Carving*>(n));
        return out;
    }
    double totalLength() const
    {
        double sum = 0;
        for (Carving* c : faceCarvings())
            if (SmPath* p = c->getSmPath())
                sum += p->length();
        return sum;
    }
    void pressAt(double x, double y)
    {
        view.pressPixel.board = board;
        view.pressPixel.face = 0;
        view.pressPixel.x = x;
        view.pressPixel.y = y;
    }

    JoinHost host;
    TestEditor view;
    Board* board = nullptr;
};

TEST_F(Trim, AnEllipseBecomesFourArcsAboutItsCentre)
{
    Carving* old = ellipse(500, 500, 80, 40);
    Carving* c = BoardEditor::rebuildEllipseAsArcs(old);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->carvingType(), int(Carving::VectorOutline));
    EXPECT_EQ(c->name, QStringLiteral("Ellipse"));
    EXPECT_TRUE(c->selected);
    EXPECT_EQ(faceCarvings(), QList<Carving*>{c});
    const QList<Vertex*> pts = outlinePoints(c);
    const double expected[5][2] = {{580, 500}, {500, 540}, {420, 500}, {500, 460}, {580, 500}};
    ASSERT_EQ(pts.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(pts[i]->x(), expected[i][0], 1e-9) << i;
        EXPECT_NEAR(pts[i]->y(), expected[i][1], 1e-9) << i;
        EXPECT_EQ(pts[i]->form, Vertex::ArcForm) << i;
        if (i < 4) {
            const D<double> centre = pts[i]->center();
            EXPECT_NEAR(centre.dx, 500, 1e-9) << i;
            EXPECT_NEAR(centre.dy, 500, 1e-9) << i;
        }
    }
}

TEST_F(Trim, RadiiWithinAHundredthCannotBeRebuiltOrTrimmed)
{
    struct Case {
        double rx, ry;
        bool ok;
    } cases[] = {{0.005, 40, false}, {80, 0.005, false}, {80, -40, true}, {0.02, 0.02, true}};
    for (const Case& k : cases) {
        Carving* old = ellipse(500, 500, k.rx, k.ry);
        Carving* c = BoardEditor::rebuildEllipseAsArcs(old);
        EXPECT_EQ(c != nullptr, k.ok) << k.rx << " " << k.ry;
        delete (c ? c : old);
    }
    Carving* thin = ellipse(500, 500, 0.005, 0.005);
    pressAt(500, 500);
    EXPECT_FALSE(view.doTrim(thin));
    EXPECT_EQ(faceCarvings(), QList<Carving*>{thin});
}

TEST_F(Trim, AnArcOvalWithoutArcsBecomesACircleOfItsFirstRadius)
{
    struct Case {
        QList<QPointF> outline;
        double radius;
    } cases[] = {
        {{{310, 300}, {300, 305}}, 10},
        {{{300.4, 300}, {300, 305}}, 1},
        {{{320, 300}, {300, 305}, {290, 300}, {300, 290}}, 15}, // the mean with the fourth point
    };
    for (const Case& k : cases) {
        Carving* old = makeOutline(board, k.outline, true);
        old->addVertex(300, 300, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        old->arcOval = true;
        Carving::ArcOvalArc arcs[4];
        if (old->arcOvalArcs(arcs, 0)) {
            delete old;
            continue; // the four-point case may give arcs; the circle falls back only without them
        }
        Carving* c = BoardEditor::rebuildArcOvalAsArcs(old);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->closed);
        const QList<Vertex*> pts = outlinePoints(c);
        ASSERT_EQ(pts.size(), 5);
        EXPECT_NEAR(pts[0]->x(), 300 + k.radius, 1e-9);
        EXPECT_NEAR(pts[1]->y(), 300 + k.radius, 1e-9);
        delete c;
    }
    // Without a centre nothing is made and the old figure stays.
    Carving* old = makeOutline(board, {{310, 300}, {300, 305}}, true);
    old->arcOval = true;
    const int count = faceCarvings().size();
    EXPECT_EQ(BoardEditor::rebuildArcOvalAsArcs(old), nullptr);
    EXPECT_EQ(faceCarvings().size(), count);
}

TEST_F(Trim, WithNothingElseSelectedOnlyTheFigureItselfCuts)
{
    // A bow tie: its first and third segments cross at (200, 200).
    Carving* c = makeOutline(board, {{100, 100}, {300, 300}, {300, 100}, {100, 300}}, false);
    c->setSelected(true, false);
    Carving* other = makeOutline(board, {{150, 50}, {150, 400}}, false); // not selected: no cutter
    const double before = totalLength();
    pressAt(150, 150);
    ASSERT_TRUE(view.doTrim(c));
    EXPECT_FALSE(faceCarvings().contains(c));
    EXPECT_TRUE(faceCarvings().contains(other));
    // The stretch from the start to the crossing is gone.
    EXPECT_NEAR(before - totalLength(), 100 * std::sqrt(2.0), 2.0);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Trim Carving"));
}

TEST_F(Trim, ASelectedFigureCutsAndThePiecesStaySelected)
{
    Carving* a = makeOutline(board, {{100, 200}, {300, 200}}, false);
    Carving* b = makeOutline(board, {{200, 100}, {200, 300}}, false);
    a->setSelected(true, false);
    b->setSelected(true, false);
    pressAt(150, 200);
    ASSERT_TRUE(view.doTrim(a));
    const QList<Carving*> now = faceCarvings();
    ASSERT_EQ(now.size(), 2);
    Carving* piece = now.first() == b ? now.last() : now.first();
    EXPECT_TRUE(piece->selected);
    SmPath* p = piece->getSmPath();
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->length(), 100, 1.0);
    EXPECT_NEAR(p->minX(), 200, 1.0);
    EXPECT_NEAR(p->maxX(), 300, 1.0);
}

TEST_F(Trim, TheRemainingPieceKeepsTheOutlinesOwnVertices)
{
    // The corner and the end beyond the cut move into the piece as they are,
    // so whatever holds them (constraints, attachments) stays on.
    Carving* a = makeOutline(board, {{100, 200}, {300, 200}, {300, 400}}, false);
    Carving* b = makeOutline(board, {{200, 100}, {200, 300}}, false);
    Vertex* corner = outlinePoints(a)[1];
    Vertex* end = outlinePoints(a)[2];
    a->setSelected(true, false);
    b->setSelected(true, false);
    pressAt(150, 200);
    ASSERT_TRUE(view.doTrim(a));
    const QList<Carving*> now = faceCarvings();
    ASSERT_EQ(now.size(), 2);
    Carving* piece = now.first() == b ? now.last() : now.first();
    const QList<Vertex*> points = outlinePoints(piece);
    ASSERT_EQ(points.size(), 3);
    EXPECT_NEAR(points[0]->x(), 200, 1.0);
    EXPECT_EQ(points[1], corner);
    EXPECT_EQ(points[2], end);
}

TEST_F(Trim, AnEllipseIsRebuiltTrimmedAndRestoredByOneUndo)
{
    Carving* old = ellipse(500, 500, 60, 60);
    old->setSelected(true, false);
    Carving* cutter = makeOutline(board, {{400, 500}, {600, 500}}, false);
    cutter->setSelected(true, false);
    Undo* u = board->undoHistory();
    u->checkPoint(QStringLiteral("Before"));
    pressAt(500, 440);
    ASSERT_TRUE(view.doTrim(old));
    EXPECT_FALSE(faceCarvings().contains(old));
    u->undo(nullptr, false);
    const QList<Carving*> now = faceCarvings();
    ASSERT_EQ(now.size(), 2);
    EXPECT_TRUE(now.contains(old));
    EXPECT_EQ(old->carvingType(), int(Carving::OvalOutline));
    EXPECT_EQ(outlinePoints(old).size(), 2);
    EXPECT_EQ(outlinePoints(old).first()->x(), 560);
}

TEST_F(Trim, AutoJoinJoinsOnlyTheFirstPairOfCoincidingEnds)
{
    for (bool join : {true, false}) {
        host.join = join;
        Carving* l1 = makeOutline(board, {{100, 100}, {200, 100}}, false);
        Carving* l2 = makeOutline(board, {{200.005, 100}, {200, 200}}, false);
        Carving* l3 = makeOutline(board, {{200, 100}, {300, 50}}, false);
        for (Carving* c : {l1, l2, l3})
            c->setSelected(true, false);
        // A lone line far away is trimmed away whole; the join follows.
        Carving* lone = makeOutline(board, {{400, 400}, {500, 400}}, false);
        pressAt(450, 400);
        ASSERT_TRUE(view.doTrim(lone));
        // Joined ends merge two figures into one: l3 is drawn last, so it is
        // first in the face and its start pairs with l2's; l1 stays apart.
        const QList<Carving*> now = faceCarvings();
        EXPECT_EQ(now.size(), join ? 2 : 3) << join;
        EXPECT_TRUE(now.contains(l1));
        EXPECT_EQ(outlinePoints(l1).size(), 2);
        if (join) {
            Carving* merged = now.first() == l1 ? now.last() : now.first();
            EXPECT_EQ(outlinePoints(merged).size(), 3);
        }
        for (Carving* c : faceCarvings())
            c->remove(false);
    }
}

// The tools' presses on a real view.
class ToolPress : public ::testing::Test {
public:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        ASSERT_TRUE(view.showAt(640, 480));
        view.pass();
    }
    void click(double x, double y)
    {
        const QPoint p = view.pixelAt(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::LeftButton, Qt::LeftButton, {});
        const ViewObject::InputMode mode = view.mousePress(&press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton, {});
        view.mouseRelease(&release, mode);
        view.pass();
    }
    QList<Carving*> faceCarvings() const
    {
        QList<Carving*> out;
        for (CarvingNode* n : board->rootList(0))
            if (n->type == CarvingNode::CarvingNodeType)
                out.append(static_cast<Carving*>(n));
        return out;
    }
    JoinHost host;
    TestEditor view;
    Board* board = nullptr;
};

TEST_F(ToolPress, ATrimClickCutsTheSelectedOutlineUnderIt)
{
    Carving* a = makeOutline(board, {{100, 200}, {300, 200}}, false);
    Carving* b = makeOutline(board, {{200, 100}, {200, 300}}, false);
    a->setSelected(true, false);
    b->setSelected(true, false);
    view.pass();
    host.tool = BoardTool::TrimTool;
    click(150, 200);
    EXPECT_FALSE(faceCarvings().contains(a));
    EXPECT_EQ(faceCarvings().size(), 2);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Trim Carving"));
}

TEST_F(ToolPress, AGearClickPlacesAGearAsOneStep)
{
    view.setGearParams(0, 12, 8, 20, 0);
    host.tool = BoardTool::GearTool;
    click(400, 300);
    const QList<Carving*> now = faceCarvings();
    ASSERT_EQ(now.size(), 1);
    EXPECT_TRUE(now.first()->gearOutline);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Add Gear"));
    board->undoHistory()->undo(nullptr, false);
    EXPECT_TRUE(faceCarvings().isEmpty());
}

} // namespace

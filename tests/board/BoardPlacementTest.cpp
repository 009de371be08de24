// Edits right after carvings arrive on a board: turning them to a turned
// view, duplicating through the clipboard payload, and bringing a pasted
// centre-locked design back onto the face's centre line.
#include "board/Board.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace boardplacementtest {

namespace {

// Puts carvings on small in-memory boards and checks where their outline points stand after one
// edit. A test makes its shapes with box, reads the corners back through points, calls one method
// of the board, and compares exactly where nothing may move or through expectNear where
// coordinates were worked out anew. The fixture gives each test one board joined to one undo
// history; tests that need another scale or an editor's board make their own. Boards are 1536
// units wide, so the upright centre line lies at x = 768.
std::unique_ptr<Board> makeBoard(int upm, bool editor = false)
{
    return std::make_unique<Board>(upm, 1536, 1024, 96, Board::Inches, QString(), false, editor, false,
                                   false);
}

// The corners go in as (x, y), (x + w, y), (x + w, y + h), (x, y + h); the expected lists in the
// tests rely on that order. The tests never delete the carving themselves.
Carving* box(Board* board, double x, double y, double w, double h)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    return c;
}

// The outline points (the midpoints follow them).
QList<QPointF> points(const Carving* c)
{
    QList<QPointF> out;
    for (Vertex* v : c->vertices())
        if (v->vertexType == Vertex::OutlinePoint)
            out.append(QPointF(v->ConsPoint::x, v->ConsPoint::y));
    return out;
}

void expectNear(const QList<QPointF>& got, const QList<QPointF>& want)
{
    // A failed ASSERT leaves this helper but not the calling test; it keeps the loop from indexing
    // past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 0.01) << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 0.01) << i;
    }
}

class BoardPlacement : public ::testing::Test {
protected:
    BoardPlacement() { board->setUndo(&history); }
    // Declared before the board so that it is destroyed after it: the board holds a pointer to
    // this history.
    Undo history{200};
    std::unique_ptr<Board> board = makeBoard(128);
};

TEST_F(BoardPlacement, UnturnedViewLeavesPlacedCarvingsAlone)
{
    Carving* c = box(board.get(), 100, 100, 200, 100);
    const QList<QPointF> before = points(c);
    const int position = history.position;
    board->orientPlaced({c});
    // Exact comparison, since an unturned view must not recompute the points at all; the unchanged
    // history position shows that no undo step was recorded either.
    EXPECT_EQ(points(c), before);
    EXPECT_EQ(history.position, position);
}

TEST_F(BoardPlacement, TurnedViewTurnsOutlinesButNotDrills)
{
    board->viewSpin = 90;
    Carving* c = box(board.get(), 100, 100, 200, 100);
    auto* drill = new Carving(board.get(), 0, Carving::Drill);
    drill->addVertex(50, 50, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    const QList<QPointF> drillBefore = points(drill);
    LogCapture log;
    // The null entry must be skipped, and neither it nor the drill may count towards the "turned
    // 1" in the log line.
    board->orientPlaced({c, drill, nullptr});
    EXPECT_EQ(points(drill), drillBefore);
    // Turned by -90 degrees about (200, 150), the middle of the outline's box:
    // (x, y) goes to (200 - (y - 150), 150 + (x - 200)).
    expectNear(points(c), {{250, 50}, {250, 250}, {150, 250}, {150, 50}});
    EXPECT_TRUE(log.contains(QStringLiteral("viewSpin 90.0: turned 1 placed carving(s) to match the view")))
        << log.lines().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(BoardPlacement, DuplicateAnswersTheCopyOrNull)
{
    Carving* c = box(board.get(), 100, 100, 200, 100);
    Carving* copy = board->duplicateCarving(c, 0);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, c);
    EXPECT_EQ(points(copy), points(c));
    // The copy joins the end of face 0's root list, so it comes after its source.
    EXPECT_EQ(board->rootList(0).last(), copy);
    EXPECT_EQ(board->duplicateCarving(nullptr, 0), nullptr);

    // An editor's drawing board refuses a drill, so nothing is added.
    auto editor = makeBoard(128, true);
    auto* drill = new Carving(editor.get(), 0, Carving::Drill);
    drill->addVertex(50, 50, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    // Counted after the drill was put on the board directly, so the drill itself is included and
    // just an added copy would change the number.
    const qsizetype roots = editor->rootList(0).size();
    EXPECT_EQ(editor->duplicateCarving(drill, 0), nullptr);
    EXPECT_EQ(editor->rootList(0).size(), roots);
}

TEST_F(BoardPlacement, PastedDesignReturnsToTheCentreLineBeyondTheTolerance)
{
    // At 128 units an inch a hundredth is 1.28, so 2 units rule: 1 stays and 3 moves. At 512 it is
    // 5.12, so 5 stays and 6 moves.
    struct Case {
        int upm;
        double off;
        bool moves;
    };
    // The tolerance is the larger of 2 units and a hundredth of an inch.
    for (const Case& k : {Case{128, 1, false}, Case{128, 3, true}, Case{512, 5, false}, Case{512, 6, true}}) {
        Undo undo{50}; // outlives the board, which clears it as it goes
        auto b = makeBoard(k.upm);
        b->setUndo(&undo);
        const double w = 200;
        // Left of the centre line (768) by `off`.
        Carving* anchor = box(b.get(), 768 - w / 2 - k.off, 100, w, 100);
        anchor->hCentered = true;
        Carving* other = box(b.get(), 100, 400, 50, 50);
        auto* group = new CarvingGroup(b.get(), 0, nullptr);
        // This carving has no lock of its own and sits inside a group, so it shows that the shift
        // reaches nested carvings and keeps the design together.
        other->moveTo(group, nullptr);
        const QList<QPointF> otherBefore = points(other);
        LogCapture log;
        EXPECT_EQ(b->recenterPasted({anchor, group}, 0), k.moves) << k.upm << " " << k.off;
        // With `off` 3 the anchor starts at x = 665 and must end at 668, which puts its middle on
        // 768. Below the tolerance nothing shifts, not even by the small remainder.
        const double dx = k.moves ? k.off : 0;
        EXPECT_NEAR(anchor->vertices().first()->ConsPoint::x, 768 - w / 2 - k.off + dx, 0.01) << k.upm;
        QList<QPointF> otherWant;
        for (QPointF p : otherBefore)
            otherWant.append(p + QPointF(dx, 0));
        expectNear(points(other), otherWant);
        // The log gives inches: 3 units / 128 = 0.0234, printed as 0.023.
        if (k.upm == 128 && k.moves) {
            EXPECT_TRUE(log.contains(QStringLiteral(
                "paste: design arrived off this board's centre line; moved by (0.023, 0.000) in")))
                << log.lines().join(QStringLiteral(" | ")).toStdString();
        }
    }
}

TEST_F(BoardPlacement, DesignWithoutACentreLockIsNeverMoved)
{
    Carving* a = box(board.get(), 10, 100, 200, 100);
    const QList<QPointF> before = points(a);
    // The box's middle is x = 110, far beyond any tolerance from 768, so it is the lack of
    // hCentered that keeps it in place.
    EXPECT_FALSE(board->recenterPasted({a}, 0));
    EXPECT_EQ(points(a), before);
}

} // namespace

} // namespace boardplacementtest

// The carving clipboard payload between real boards: its byte layout, what a
// group selection writes, resolution and constraints across boards, the older
// form, and the payloads a paste must refuse without leaving anything behind.
#include "board/CarvingDrag.h"
#include "board/Board.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingVectorGroup.h"
#include "constraints/ConsValue.h"
#include "constraints/ConsVar.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include "support/LogCapture.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace carvingdragtest {

namespace {

std::unique_ptr<Board> makeBoard(int upm, bool editor = false, int wide = 1536, int high = 1024)
{
    return std::make_unique<Board>(upm, wide, high, 96, Board::Inches, QString(), false, editor, false,
                                   false);
}

// A board just large enough for the outlines below, for the tests that make
// one per input: the face grids a board clears are most of their time.
std::unique_ptr<Board> makeSmallBoard()
{
    return makeBoard(128, false, 640, 384);
}

Carving* outline(Board* board, std::initializer_list<QPointF> points)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : points)
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    return c;
}

QList<qint32> ints(const QByteArray& bytes, int n)
{
    QDataStream in(bytes);
    QList<qint32> out;
    for (int i = 0; i < n; ++i) {
        qint32 v = 0;
        in >> v;
        out.append(v);
    }
    return out;
}

int registered()
{
    return Constraint::constraints().count;
}

// The live constraint variables that are not global values (those stay until
// the constraint system is cleared).
size_t ownedVars()
{
    return ConsVar::liveVars().size() - size_t(ConsVar::globals().count);
}

// The constraints a vertex takes part in.
QList<Constraint*> constraintsOf(Vertex* v)
{
    QList<Constraint*> out;
    for (int i = 0; i < v->constraints.count; ++i)
        out.append(v->constraints.at(i));
    return out;
}

class CarvingDragTest : public ::testing::Test {
protected:
    CarvingDragTest()
    {
        source->setUndo(&sourceHistory);
        target->setUndo(&targetHistory);
    }

    // Ties the outline's first vertex to the face's origin point along x.
    Constraint* tieToOrigin(Board* board, Carving* c)
    {
        Vertex* v = c->vertices().first();
        auto* d = new DistanceCons(board->anchorPoint(0, 0), v, ConsValue::global(v->ConsPoint::x, true), 1,
                                   nullptr);
        EXPECT_TRUE(d->activate(SolveThorough, nullptr));
        return d;
    }

    Undo sourceHistory{200};
    Undo targetHistory{200};
    std::unique_ptr<Board> source = makeBoard(128);
    std::unique_ptr<Board> target = makeBoard(100);
};

TEST_F(CarvingDragTest, PayloadStartsWithResolutionMarkerFacePointsAndCount)
{
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    const QByteArray bytes = CarvingDrag::encode({a});
    ASSERT_GE(bytes.size(), 28);
    // 128 upi, the marker, the four face points as the stream's first tags, one node.
    EXPECT_EQ(bytes.left(28).toHex(), QByteArray("00000080"
                                                 "fffffffe"
                                                 "00000000"
                                                 "00000001"
                                                 "00000002"
                                                 "00000003"
                                                 "00000001"));
    CarvingDrag drag(QList<CarvingNode*>{a});
    EXPECT_TRUE(CarvingDrag::canDecode(&drag));
    EXPECT_EQ(drag.data(QStringLiteral("application/vnd.tykworks.carv")), bytes);
    CarvingDrag empty(static_cast<const QByteArray*>(nullptr));
    EXPECT_FALSE(CarvingDrag::canDecode(&empty));
}

TEST_F(CarvingDragTest, SelectedGroupCarriesItsListedMembersAndALoneMemberTravelsAlone)
{
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    Carving* b = outline(source.get(), {{400, 100}, {500, 100}, {500, 200}});
    Carving* c = outline(source.get(), {{600, 100}, {700, 100}, {700, 200}});
    auto* group = new CarvingGroup(source.get(), 0, nullptr);
    a->moveTo(group, nullptr);
    b->moveTo(group, a);
    c->moveTo(group, b);

    group->setSelected(true, false);
    const QByteArray withGroup = CarvingDrag::encode({group, a, b});
    EXPECT_EQ(ints(withGroup, 7).last(), 1);
    ASSERT_TRUE(CarvingDrag::decodeBytes(withGroup, target.get(), 0, nullptr));
    ASSERT_EQ(target->rootList(0).size(), 1);
    auto* pasted = dynamic_cast<CarvingGroup*>(target->rootList(0).first());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->children.size(), 2) << "only the listed members";

    group->setSelected(false, false);
    auto other = makeBoard(128);
    const QByteArray lone = CarvingDrag::encode({b});
    EXPECT_EQ(ints(lone, 7).last(), 1);
    ASSERT_TRUE(CarvingDrag::decodeBytes(lone, other.get(), 0, nullptr));
    ASSERT_EQ(other->rootList(0).size(), 1);
    EXPECT_TRUE(dynamic_cast<Carving*>(other->rootList(0).first()));
}

TEST_F(CarvingDragTest, VectorGroupArrivesAsAPlainGroup)
{
    auto* group = new CarvingVectorGroup(source.get(), 0, nullptr);
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    a->moveTo(group, nullptr);
    group->setSelected(true, false);
    ASSERT_TRUE(CarvingDrag::decodeBytes(CarvingDrag::encode({group, a}), target.get(), 0, nullptr));
    ASSERT_EQ(target->rootList(0).size(), 1);
    CarvingNode* pasted = target->rootList(0).first();
    EXPECT_TRUE(dynamic_cast<CarvingGroup*>(pasted));
    EXPECT_FALSE(dynamic_cast<CarvingVectorGroup*>(pasted));
}

TEST_F(CarvingDragTest, ReportsTheSourceResolutionToAFinerOrCoarserBoard)
{
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    CarvingDrag drag(QList<CarvingNode*>{a});
    LogCapture log;
    int upi = 0;
    ASSERT_TRUE(CarvingDrag::decode(&drag, target.get(), 0, 0, 0, &upi));
    EXPECT_EQ(upi, 128);
    EXPECT_TRUE(log.contains(QStringLiteral("source upi = 128, dest upi = 100")))
        << log.lines().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(CarvingDragTest, OlderFormWithoutFacePointsIsRead)
{
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    Carving* b = outline(source.get(), {{400, 100}, {500, 100}, {500, 200}});
    Carving* c = outline(source.get(), {{600, 100}, {700, 100}, {700, 200}});
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        Fio fio;
        ASSERT_TRUE(fio.open(buffer, Fio::Write));
        const QList<CarvingNode*> list{a, b, c};
        bool ok = fio.writeInt(128) && fio.writeInt(3);
        for (CarvingNode* n : list)
            ok = ok && n->save(&fio, &list);
        ok = ok && Constraint::saveAll(&fio, true);
        ASSERT_TRUE(fio.close() && ok);
    }
    int upi = 0;
    ASSERT_TRUE(CarvingDrag::decodeBytes(bytes, target.get(), 0, &upi));
    EXPECT_EQ(upi, 128);
    EXPECT_EQ(target->rootList(0).size(), 3);
}

TEST_F(CarvingDragTest, ANegativeCountOtherThanTheMarkerChangesNothing)
{
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    QByteArray bytes = CarvingDrag::encode({a});
    bytes.replace(4, 4, QByteArray::fromHex("ffffffff"));
    const int position = targetHistory.position;
    EXPECT_FALSE(CarvingDrag::decodeBytes(bytes, target.get(), 0, nullptr));
    EXPECT_TRUE(target->rootList(0).isEmpty());
    EXPECT_LE(targetHistory.position, position + 1) << "at most the paste's own empty check point";
}

TEST_F(CarvingDragTest, AnEditorBoardRefusesAReliefAndStaysAsItWas)
{
    Undo history{50}; // outlives the board, which clears it as it goes
    auto editor = makeBoard(128, true);
    editor->setUndo(&history);
    std::vector<float> cells(100 * 50, 1000.0f);
    Pattern pattern(QStringLiteral("Relief"), 100, 50, cells.data(), 1048576, 0, 0, 0, 0);
    auto* relief = new Carving(source.get(), 0, pattern, 10, 10, 100, 50, 0);
    const QByteArray reliefBytes = CarvingDrag::encode({relief});
    ASSERT_FALSE(reliefBytes.isEmpty());
    const int before = registered();
    EXPECT_FALSE(CarvingDrag::decodeBytes(reliefBytes, editor.get(), 0, nullptr));
    EXPECT_TRUE(editor->rootList(0).isEmpty());
    EXPECT_EQ(registered(), before);
    // The same payload is taken by an ordinary board.
    auto plain = makeBoard(128);
    EXPECT_TRUE(CarvingDrag::decodeBytes(reliefBytes, plain.get(), 0, nullptr));

    // A plain outline is what the editor's board takes.
    Carving* square = outline(source.get(), {{0, 0}, {64, 0}, {64, 64}, {0, 64}});
    const QByteArray outlineBytes = CarvingDrag::encode({square});
    ASSERT_FALSE(outlineBytes.isEmpty());
    EXPECT_TRUE(CarvingDrag::decodeBytes(outlineBytes, editor.get(), 0, nullptr));
    EXPECT_EQ(editor->rootList(0).size(), 1);
}

TEST_F(CarvingDragTest, ConstraintsToTheFacePointsBindToTheTargetFace)
{
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    Carving* b = outline(source.get(), {{400, 100}, {500, 100}, {500, 200}});
    tieToOrigin(source.get(), a);
    // Between a copied figure and one left behind: not carried.
    auto* across =
        new DistanceCons(a->vertices()[1], b->vertices()[0], ConsValue::global(100, true), 1, nullptr);
    ASSERT_TRUE(across->activate(SolveThorough, nullptr));

    a->setSelected(true, false);
    const QByteArray bytes = CarvingDrag::encode({a});
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(CarvingDrag::decodeBytes(bytes, target.get(), 0, nullptr)) << k;
    ASSERT_EQ(target->rootList(0).size(), 2);
    auto* first = dynamic_cast<Carving*>(target->rootList(0)[0]);
    auto* second = dynamic_cast<Carving*>(target->rootList(0)[1]);
    ASSERT_TRUE(first && second);
    // Two independent copies, each tied to this board's origin.
    EXPECT_NE(first->vertices().first(), second->vertices().first());
    for (Carving* c : {first, second}) {
        // Distances along x on the copy: the tie to the origin only, not the
        // one to the figure left behind.
        int alongX = 0, toOrigin = 0;
        QSet<Constraint*> seen;
        for (Vertex* v : c->vertices()) {
            for (Constraint* k : constraintsOf(v)) {
                if (seen.contains(k) || k->kind != Constraint::Distance)
                    continue;
                seen.insert(k);
                if (static_cast<DistanceCons*>(k)->axis != 1)
                    continue;
                ++alongX;
                toOrigin += k->var(0) == target->anchorPoint(0, 0) || k->var(1) == target->anchorPoint(0, 0);
            }
        }
        EXPECT_EQ(alongX, 1);
        EXPECT_EQ(toOrigin, 1);
    }
}

// Every cut of a payload that carries constraints either pastes whole or
// leaves the board, its history and the constraint list as they were.
TEST_F(CarvingDragTest, AHalfReadPayloadLeavesNothingBehind)
{
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    Carving* b = outline(source.get(), {{400, 100}, {500, 100}, {500, 200}});
    tieToOrigin(source.get(), a);
    tieToOrigin(source.get(), b);
    auto* pair =
        new DistanceCons(a->vertices()[1], b->vertices()[0], ConsValue::global(100, true), 1, nullptr);
    ASSERT_TRUE(pair->activate(SolveThorough, nullptr));
    const QByteArray bytes = CarvingDrag::encode({a, b});
    ASSERT_FALSE(bytes.isEmpty());

    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Undo history{50}; // outlives the board, which clears it as it goes
        auto board = makeSmallBoard();
        board->setUndo(&history);
        const int before = registered();
        EXPECT_FALSE(CarvingDrag::decodeBytes(bytes.left(n), board.get(), 0, nullptr)) << n;
        EXPECT_TRUE(board->rootList(0).isEmpty()) << n;
        EXPECT_EQ(registered(), before) << n;
        EXPECT_LE(history.position, 1) << n << ": at most the paste's own check point";
    }
    QRandomGenerator random(42);
    for (int round = 0; round < 200; ++round) {
        QByteArray noisy = bytes;
        for (int k = 0; k < 3; ++k)
            noisy[random.bounded(int(noisy.size()))] = char(random.bounded(256));
        auto board = makeSmallBoard();
        const int before = registered();
        if (!CarvingDrag::decodeBytes(noisy, board.get(), 0, nullptr)) {
            EXPECT_TRUE(board->rootList(0).isEmpty()) << round;
            EXPECT_EQ(registered(), before) << round;
        }
    }
}

// Path joins of older records become curves as the record is read, recorded in
// the board's history with the paste. A group record that fails after such a
// carving takes the carving away, and a board may refuse the group whole;
// either way what the reading recorded is undone while the nodes are whole,
// so no roll-back reaches a node that is gone.
TEST_F(CarvingDragTest, AGroupFailingAfterACarvingWithPathJoinsRollsBackWhole)
{
    auto* c = new Carving(source.get(), 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(100, 100), QPointF(300, 100), QPointF(300, 200), QPointF(100, 200)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PathJoin, nullptr);
    c->setAutoClose(true);
    auto* group = new CarvingGroup(source.get(), 0, nullptr);
    c->moveTo(group, nullptr);
    group->setSelected(true, false);
    const QByteArray bytes = CarvingDrag::encode({group, c});
    ASSERT_FALSE(bytes.isEmpty());

    ASSERT_TRUE(CarvingDrag::decodeBytes(bytes, target.get(), 0, nullptr));
    ASSERT_EQ(target->rootList(0).size(), 1);
    auto* pasted = dynamic_cast<CarvingGroup*>(target->rootList(0).first());
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->children.size(), 1);
    auto* read = static_cast<Carving*>(pasted->children.first());
    int curves = 0;
    for (Vertex* v : read->vertices())
        curves += v->form == Vertex::BezierForm;
    EXPECT_GT(curves, 0);

    // Cut short inside the group, after the carving: the group's record
    // fails and takes the carving; the paste rolls back over its own events.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Undo history{50};
        auto board = makeSmallBoard();
        board->setUndo(&history);
        EXPECT_FALSE(CarvingDrag::decodeBytes(bytes.left(n), board.get(), 0, nullptr)) << n;
        EXPECT_TRUE(board->rootList(0).isEmpty()) << n;
        EXPECT_LE(history.position, 1) << n;
    }

    // Whole, but refused by an editor's board (it takes no groups): the group
    // goes after the paste is rolled back.
    Undo history{50};
    auto editor = makeBoard(128, true);
    editor->setUndo(&history);
    const int before = registered();
    EXPECT_FALSE(CarvingDrag::decodeBytes(bytes, editor.get(), 0, nullptr));
    EXPECT_TRUE(editor->rootList(0).isEmpty());
    EXPECT_LE(history.position, 1);
    EXPECT_EQ(registered(), before);
}

// The nodes a paste read are freed with the board whichever way the paste
// goes away: refused half-way (with or without a history), refused for
// naming one node twice, or undone and then dropped by a later edit.
TEST_F(CarvingDragTest, NodesOfARefusedOrUndonePasteAreFreed)
{
    Carving* a = outline(source.get(), {{100, 100}, {300, 100}, {300, 200}});
    Carving* b = outline(source.get(), {{400, 100}, {500, 100}, {500, 200}});
    tieToOrigin(source.get(), b);
    const QByteArray bytes = CarvingDrag::encode({a, b});
    const QByteArray twice = CarvingDrag::encode({a, a});
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_FALSE(twice.isEmpty());
    const size_t live = ownedVars();
    const int before = registered();

    struct Case {
        const char* label;
        QByteArray bytes;
        bool withHistory;
    } cases[] = {
        {"last byte cut", bytes.left(bytes.size() - 1), true},
        {"last byte cut, no history", bytes.left(bytes.size() - 1), false},
        {"one node named twice", twice, true},
        {"one node named twice, no history", twice, false},
    };
    for (const Case& c : cases) {
        {
            Undo history{50};
            auto board = makeBoard(128);
            board->setUndo(c.withHistory ? &history : nullptr);
            EXPECT_FALSE(CarvingDrag::decodeBytes(c.bytes, board.get(), 0, nullptr)) << c.label;
            EXPECT_TRUE(board->rootList(0).isEmpty()) << c.label;
            EXPECT_EQ(registered(), before) << c.label;
        }
        EXPECT_EQ(ownedVars(), live) << c.label;
    }

    {
        Undo history{50};
        auto board = makeBoard(128);
        board->setUndo(&history);
        history.checkPoint(QStringLiteral("paste"));
        ASSERT_TRUE(CarvingDrag::decodeBytes(bytes, board.get(), 0, nullptr));
        ASSERT_EQ(board->rootList(0).size(), 2);
        ASSERT_TRUE(history.undo(nullptr, false));
        EXPECT_TRUE(board->rootList(0).isEmpty());
        // A new paste drops the undone one from the history for good.
        history.checkPoint(QStringLiteral("paste again"));
        ASSERT_TRUE(CarvingDrag::decodeBytes(bytes, board.get(), 0, nullptr));
        EXPECT_EQ(board->rootList(0).size(), 2);
    }
    EXPECT_EQ(ownedVars(), live);
    EXPECT_EQ(registered(), before);
}

// A pasted outline whose record links each outline point to the next inside
// the point's own record (the reader takes links on any vertex), whose curves
// have handles near the range of doubles, and that lists a distance point.
// Reading the distance point's position once rebuilt the half-read outline
// from those links, and every curve's length was refined to the bottom
// (seconds for a paste). The paste now reads in moments: the check for
// repeated points reads the positions as stored, and a length that cannot be
// a number is not refined.
TEST_F(CarvingDragTest, AnOutlineOfUnmeasurableCurvesPastesAtOnce)
{
    constexpr int count = 24;
    auto* c = new Carving(source.get(), 0, Carving::VectorOutline);
    QList<Vertex*> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        // Written as midpoints, the only kind whose links the writer stores.
        auto* v = new Vertex(c, Vertex::MidPoint, 500 + 300 * std::cos(a), 500 + 300 * std::sin(a));
        v->form = Vertex::BezierForm;
        v->nextHandle->x = 1e200;
        v->prevHandle->y = -1e200;
        points.append(v);
    }
    for (int i = 0; i < count; ++i)
        points[i]->nextLink = points[(i + 1) % count];
    points.append(new Vertex(c, Vertex::DistancePoint, 5000));
    for (Vertex* v : points) {
        c->vertices().append(v);
        v->inList = true;
    }
    QByteArray bytes = CarvingDrag::encode({c});
    ASSERT_FALSE(bytes.isEmpty());
    // Every vertex record (head 38e9 0009, its tag, then its type) turned
    // into an outline point.
    int patched = 0;
    for (qsizetype at = bytes.indexOf(QByteArray::fromHex("38e90009")); at >= 0;
         at = bytes.indexOf(QByteArray::fromHex("38e90009"), at + 1)) {
        if (at + 8 < bytes.size() && bytes[at + 8] == char(Vertex::MidPoint)) {
            bytes[at + 8] = char(Vertex::OutlinePoint);
            ++patched;
        }
    }
    ASSERT_EQ(patched, count);

    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(CarvingDrag::decodeBytes(bytes, target.get(), 0, nullptr));
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_EQ(target->rootList(0).size(), 1);
    EXPECT_EQ(static_cast<Carving*>(target->rootList(0).first())->vertices().size(), count + 1);
}

} // namespace

} // namespace carvingdragtest

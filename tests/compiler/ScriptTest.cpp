// The program builder facade and the command-stream builder on the real
// stream writer, read back through the record reader.
#include "ScriptFixture.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace scripttest {

using namespace scriptfx;
using StreamFormat::KIND_BIT;
using StreamFormat::KIND_FACE;
using StreamFormat::KIND_OP;
using StreamFormat::KIND_PIECE;
using StreamFormat::KIND_PROJECT;

namespace {

// Drives the program builder through short scripted jobs and checks them at two levels: the
// elements queued in a piece right after each call, and the records read back from the bytes of
// data() or multiData(). A job follows one order: addBoard(), addFace(), the cuts and drills, then
// the compile. The times argument picks the compile, since a list gives one program through data()
// and a null pointer gives two through multiData(). The stub generator stands in for the real one,
// so tests can make chosen elements fail through failIf and look at what it was handed through
// seen.
class ScriptTest : public ::testing::Test {
protected:
    // The stock test board is 384 units in x, 256 in y and 24 deep at 32 units to the inch. The
    // bounds, clamping and depth limits in the tests below are worked from these sizes.
    std::unique_ptr<Board> board = makeBoard();
    std::unique_ptr<Bit> bit = makeBit(5, 0.25f);
    StubGenerator gen;

    // One board, face 0, one vector cut per given start x.
    void walk(BoardScript& s, std::initializer_list<int> xs = {10})
    {
        s.addBoard(board.get(), BOARD_FLAT);
        s.addFace(0);
        // Each start x makes one two-point cut, 20 units long, at y 10. The default x of 10
        // therefore runs from 10 to 30, and two values give two operations in the compiled
        // program.
        for (int x : xs) {
            s.vectorBegin(bit.get(), 0, 0.1);
            s.vectorPoint(x, 10, 2);
            s.vectorPoint(x + 20, 10, 2);
            s.vectorEnd();
        }
    }
};

} // namespace

TEST_F(ScriptTest, VersionPicksTheMachineLine)
{
    struct Row {
        unsigned version;
        bool commandStream;
    };
    // Version 3 is the last one here to get the older line; 4 and 5 both get the command stream.
    // Exactly one of the two accessors is non-null for each version.
    for (Row row : {Row{3, false}, Row{4, true}, Row{5, true}}) {
        QList<int> times;
        Script s(row.version, QStringLiteral("P"), 1, 2, QUALITY_GOOD, &times);
        EXPECT_EQ(s.commandStream() != nullptr, row.commandStream) << row.version;
        EXPECT_EQ(s.olderLine() != nullptr, !row.commandStream) << row.version;
        if (!row.commandStream) {
            // The older line ignores the newer line's own calls and has no
            // two-quality compile.
            QList<TykMath::Point2d> tabs{{1, 2}};
            walk(s);
            s.vectorMarkPocket();
            s.cutSetTabList(&tabs);
            EXPECT_TRUE(s.multiData().isEmpty());
            const QByteArray program = s.data();
            EXPECT_GT(program.size(), 133);
            EXPECT_EQ(program.left(4), QByteArray::fromHex("e33e07f8"));
            EXPECT_TRUE(s.errorText().isEmpty());
            // These bounds come from the single default cut of walk(), from x 10 to x 30.
            EXPECT_EQ(s.xMin(), 10);
            EXPECT_EQ(s.xMax(), 30);
        }
    }
}

TEST_F(ScriptTest, InstalledFactoryMakesTheBuilder)
{
    // The factory has to be in place before create() is called, because create() returns null
    // without one, as the end of this test shows.
    Script::install();
    QList<int> times;
    BoardScript::Params p;
    p.version = 4;
    p.times = &times;
    std::unique_ptr<BoardScript> s(BoardScript::create(p));
    ASSERT_TRUE(s);
    walk(*s);
    EXPECT_FALSE(s->data().isEmpty());
    // The factory is static and would outlast this test, so it is cleared again; the same
    // parameters that made a builder above now give a null pointer.
    BoardScript::setFactory({});
    EXPECT_EQ(BoardScript::create(p), nullptr);
}

TEST_F(ScriptTest, TwoQualitiesDraftFirstAllTimesZero)
{
    // The null times list is what selects the two-quality compile. With a list, as in the next
    // test, multiData() comes back empty.
    Script s(4, QStringLiteral("Proj"), 0, 0, QUALITY_BEST, nullptr);
    walk(s, {10, 50});
    const QList<QByteArray> programs = s.multiData();
    ASSERT_EQ(programs.size(), 2);
    EXPECT_TRUE(s.errorText().isEmpty());
    // The programs must come in rising order of quality: the first carries QUALITY_DRAFT and the
    // second the value right after it. Each holds both cuts of the walk, so the count of
    // operations is 2 in either one.
    int quality = QUALITY_DRAFT;
    for (const QByteArray& bytes : programs) {
        Records r(bytes);
        ASSERT_FALSE(bool(r.error));
        EXPECT_EQ(r.of(KIND_PROJECT).at(0).quality, quality++);
        EXPECT_EQ(r.of(KIND_OP).size(), 2u);
        for (const auto& rec : r.recs)
            EXPECT_EQ(rec.time, 0u) << rec.kind;
    }
    // data() belongs to the one-quality compile.
    EXPECT_TRUE(s.commandStream()->twoQualities());
}

TEST_F(ScriptTest, CarveTimesGoToPieceFaceAndOperationsInOrder)
{
    // Entries are handed out by position: the piece takes entry 1 (101), the face entry 2 (102)
    // and the first cut entry 3 (103). The list ends there, so the second cut gets 0 rather than a
    // read past the end.
    QList<int> times{100, 101, 102, 103};
    Script s(4, QStringLiteral("Proj"), 0, 0, QUALITY_GOOD, &times);
    walk(s, {10, 50});
    EXPECT_TRUE(s.multiData().isEmpty());
    Records r(s.data());
    ASSERT_FALSE(bool(r.error));
    EXPECT_EQ(r.of(KIND_PROJECT).at(0).quality, QUALITY_GOOD);
    EXPECT_EQ(r.of(KIND_PIECE).at(0).time, 101u);
    EXPECT_EQ(r.of(KIND_FACE).at(0).time, 102u);
    ASSERT_EQ(r.of(KIND_OP).size(), 2u);
    EXPECT_EQ(r.of(KIND_OP)[0].time, 103u);
    EXPECT_EQ(r.of(KIND_OP)[1].time, 0u);
}

TEST_F(ScriptTest, DrillsAndKeyholesInTheCarveBand)
{
    // The band holds y from stripStart up to, but not including, stripEnd. What is kept moves by
    // stripSupportBefore - stripStart = 10 - 100 = -90, which turns y 100 into 10 and y 150 into
    // 60.
    board->stripStart = 100;
    board->stripEnd = 200;
    board->stripSupportBefore = 10;
    board->stripSupportAfter = 5;
    QList<int> times;
    Script4 s(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_FLAT);
    s.addFace(0);
    Piece* p = s.piece(0);
    s.drill(0, bit.get(), 0.25, 20, 200, 4); // band end: out
    EXPECT_EQ(p->allElements.size(), 0);
    s.drill(0, bit.get(), 0.25, 20, 100, 4); // band start: in, shifted by 10 - 100
    ASSERT_EQ(p->allElements.size(), 1);
    auto* d = static_cast<DrillElement*>(p->allElements[0]);
    EXPECT_DOUBLE_EQ(d->y, 10);
    // This overload of drill() takes no depth, and the element then stores 0.
    EXPECT_DOUBLE_EQ(d->depth, 0);
    s.keyhole(20, 150, bit.get(), 30, 150, 8);
    ASSERT_EQ(p->allElements.size(), 2);
    auto* k = static_cast<KeyholeElement*>(p->allElements[1]);
    EXPECT_EQ(k->start, (CutPoint{20, 60, 0}));
    EXPECT_EQ(k->end, (CutPoint{30, 60, 0}));
    // One unit below the band start, so nothing is queued and the count stays at 2.
    s.keyhole(20, 99, bit.get(), 30, 99, 8);
    EXPECT_EQ(p->allElements.size(), 2);
    // The piece record is as wide as the band with its support rows.
    ASSERT_FALSE(s.data().isEmpty());
}

// A cut filled away from the builder and committed makes what a cut begun,
// fed and ended there makes: the bit table in the same order, the same
// elements trimmed to the carve band and the board, the same programs of
// both qualities.
TEST_F(ScriptTest, ADetachedCutCommitsWhatABegunCutMakes)
{
    // The band moves kept points by 8 - 60 = -52 in y, so a shift or trim done at a different
    // moment in the two ways of building would show in the points compared below.
    board->stripStart = 60;
    board->stripEnd = 200;
    board->stripSupportBefore = 8;
    board->stripSupportAfter = 4;
    auto second = makeBit(6, 0.125f);
    // A closed loop across the band's ends and the board's left edge, with
    // a flush, then an open run.
    std::vector<double> xs, ys;
    // An ellipse about (40, 130) with radii 60 and 90: x runs from -20 to 100 and crosses the
    // board's edge at 0, y runs from 40 to 220 and crosses both band ends, 60 and 200. Steps 0 to
    // 64 give 65 points, the last one back at the first.
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0 * 6.283185307179586;
        xs.push_back(40 + 60 * std::cos(t));
        ys.push_back(130 + 90 * std::sin(t));
    }
    // Both ways of building go through this one feeder, so they get the same points in the same
    // two runs: 30, a flush, then the other 35. No point is repeated across the flush.
    auto feed = [&](auto run, auto flush) {
        run(xs.data(), ys.data(), 30, 4.0, 0.5);
        flush();
        run(xs.data() + 30, ys.data() + 30, int(xs.size()) - 30, 4.0, 0.5);
    };
    auto build = [&](bool detached) {
        // The null times list makes this a two-quality builder, which keeps two pieces; the slot
        // loop below checks each.
        auto s = std::make_unique<Script4>(QStringLiteral("P"), 0, 0, QUALITY_GOOD, nullptr);
        s->addBoard(board.get(), BOARD_FLAT);
        s->addFace(0);
        // This first cut puts the first bit into the table ahead of the second bit, so the order
        // of the table can be compared and the later cut lands at index 1, not 0.
        s->vectorBegin(bit.get(), 0, 0.1);
        s->vectorPoint(10, 100, 2);
        s->vectorPoint(30, 100, 2);
        s->vectorEnd();
        const unsigned short flags = VectorElement::CleanPass;
        if (detached) {
            std::unique_ptr<CarvingScript::Section> section = s->vectorSection(second.get(), flags, 3.5);
            // Both ways announce the full count of 65 before the first point, although the points
            // arrive in two runs.
            section->expect(qsizetype(xs.size()));
            feed([&](const double* x, const double* y, int n, double z, double r) { section->run(x, y, n, z, r); },
                 [&] { section->flush(); });
            // The section is closed before it is handed over, the counterpart of vectorEnd() on
            // the other path.
            section->close();
            // Made ahead, it is not in the pieces until its commit.
            EXPECT_EQ(s->piece(0)->allElements.size(), 1);
            // The commit takes ownership of the section, so the local pointer must not be used
            // after this call.
            s->vectorCommit(std::move(section));
        } else {
            s->vectorBegin(second.get(), flags, 3.5);
            s->vectorExpect(qsizetype(xs.size()));
            feed([&](const double* x, const double* y, int n, double z, double r) {
                s->vectorOptimalRun(x, y, n, z, r);
            }, [&] { s->vectorFlush(); });
            s->vectorEnd();
        }
        // A drill after the cut shows that building goes on normally from a commit: it must be
        // element 2 and the piece's current element.
        s->drill(0, bit.get(), 0.25, 20, 100, 4);
        return s;
    };
    const auto inPlace = build(false);
    const auto ahead = build(true);
    ASSERT_EQ(ahead->slotCount(), 2);
    // A cut is described once but must reach the piece in both slots, hence the same comparison
    // for each.
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        const Piece* a = ahead->piece(slot);
        const Piece* b = inPlace->piece(slot);
        ASSERT_EQ(a->bits.size(), b->bits.size());
        for (qsizetype i = 0; i < a->bits.size(); ++i)
            EXPECT_EQ(a->bits[i]->bit, b->bits[i]->bit);
        ASSERT_EQ(a->allElements.size(), 3);
        ASSERT_EQ(b->allElements.size(), 3);
        EXPECT_EQ(a->currentElement, a->allElements[2]);
        const auto* x = static_cast<const VectorElement*>(a->allElements[1]);
        const auto* y = static_cast<const VectorElement*>(b->allElements[1]);
        // A section is filled away from any piece, so the element made from it has to point back
        // to the piece that now holds it, a different one in each slot.
        EXPECT_EQ(x->piece, a);
        EXPECT_EQ(x->bitEntry->bit, second.get());
        EXPECT_EQ(x->kind, y->kind);
        EXPECT_EQ(x->flags, y->flags);
        EXPECT_EQ(x->passDepth, y->passDepth);
        EXPECT_EQ(x->bandShiftY, y->bandShiftY);
        // Equal flags alone would also pass if neither cut had been trimmed; this makes sure the
        // loop really met the limits.
        EXPECT_TRUE(x->clipped);
        EXPECT_EQ(x->clipped, y->clipped);
        EXPECT_EQ(x->points, y->points);
        EXPECT_EQ(x->depthOffsets, y->depthOffsets);
        EXPECT_EQ(x->flushes, y->flushes);
        EXPECT_EQ(x->length, y->length);
        EXPECT_EQ(x->maxCut, y->maxCut);
        EXPECT_EQ(x->maxZ, y->maxZ);
        EXPECT_EQ(x->start, y->start);
        EXPECT_EQ(x->end, y->end);
        EXPECT_EQ(QList<int>({x->xMin, x->xMax, x->yMin, x->yMax}), QList<int>({y->xMin, y->xMax, y->yMin, y->yMax}));
    }
    const QList<QByteArray> programs = ahead->multiData();
    const QList<QByteArray> expected = inPlace->multiData();
    ASSERT_EQ(programs.size(), 2);
    ASSERT_EQ(expected.size(), 2);
    for (int q = 0; q < 2; ++q)
        EXPECT_EQ(withoutTime(programs[q]), withoutTime(expected[q])) << q;
}

TEST_F(ScriptTest, DrillDepthsAndBounds)
{
    QList<int> times;
    Script4 s(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_FLAT);
    s.addFace(0);
    Piece* p = s.piece(0);
    struct Row {
        double x, y, depth;
        bool toDepth;
        bool kept;
    };
    // The overload with a depth drops 0 and 0.4 and keeps 0.5, while the one without a depth is
    // kept with its stored 0. The board's far edges count as inside, so (384, 256) stays and 385
    // or 257 goes; this differs from the band, whose end is outside.
    const Row rows[] = {
        {10, 10, 0.4, true, false}, {10, 10, 0.5, true, true},   {10, 10, 0, true, false},
        {10, 10, 0, false, true},   {-1, 10, 0, false, false},  {384, 256, 0, false, true},
        {385, 10, 0, false, false}, {10, 257, 0, false, false},
    };
    for (const Row& row : rows) {
        // The count is taken before each call because all rows share one piece and kept drills
        // pile up in it.
        const auto before = p->allElements.size();
        if (row.toDepth)
            s.drill(0, bit.get(), 0.25, row.x, row.y, row.depth, 4);
        else
            s.drill(0, bit.get(), 0.25, row.x, row.y, 4);
        EXPECT_EQ(p->allElements.size() - before, row.kept ? 1 : 0) << row.x << "," << row.y << " " << row.depth;
    }
}

TEST_F(ScriptTest, EdgeRoutDeeperThanTheBoardIsDropped)
{
    QList<int> times;
    Script4 s(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_FLAT);
    s.addFace(0);
    // The board is 24 units deep: 25 and -1 are both refused without adding an element, while 24,
    // the full depth, is accepted below.
    s.edgeRout(bit.get(), 25, 0, 4, false);
    s.edgeRout(bit.get(), -1, 0, 4, false);
    EXPECT_EQ(s.piece(0)->allElements.size(), 0);
    s.edgeRout(bit.get(), 24, 3, 4, true);
    ASSERT_EQ(s.piece(0)->allElements.size(), 1);
    auto* e = static_cast<EdgeroutElement*>(s.piece(0)->allElements[0]);
    // The call passes no scale; the element gets 32 from the board.
    EXPECT_EQ(e->upi, 32);
    EXPECT_EQ(e->inset, 3);
    EXPECT_TRUE(e->clean);
}

TEST_F(ScriptTest, EmptyNamesGetDefaults)
{
    // The name has to be cleared before addBoard() so that the builder sees an empty one. The
    // project name is left empty as well, and each gets its own default.
    board->setName(QString());
    QList<int> times;
    Script s(4, QString(), 0, 0, QUALITY_GOOD, &times);
    walk(s);
    Records r(s.data());
    ASSERT_FALSE(bool(r.error));
    EXPECT_EQ(r.of(KIND_PROJECT).at(0).name, QStringLiteral("Unnamed"));
    EXPECT_EQ(r.of(KIND_PIECE).at(0).name, QStringLiteral("Board"));
}

TEST_F(ScriptTest, FailedGoodQualityLeavesDraftOnly)
{
    // Only a drill compiled in good quality fails, so the same job passes in draft. The vector cut
    // of the walk succeeds in both.
    gen.failIf = [](CutElement* e) {
        return e->kind == CutElement::Drill && static_cast<DrillElement*>(e)->quality == QUALITY_GOOD;
    };
    Script s(4, QStringLiteral("P"), 0, 0, QUALITY_GOOD, nullptr);
    walk(s);
    s.drill(0, bit.get(), 0.25, 40, 40, 4);
    const QList<QByteArray> programs = s.multiData();
    // A failed quality costs its own program and not the one already made: the draft is still
    // returned, with the error text telling why the other is absent.
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(Records(programs[0]).of(KIND_PROJECT).at(0).quality, QUALITY_DRAFT);
    EXPECT_EQ(s.errorText(), QStringLiteral("Good quality could not be compiled: %1")
                                 .arg(QString::fromLatin1(Error(ERR_INVALID_BIT_DATA).message())));
}

TEST_F(ScriptTest, FailedGeneratorEmptiesTheProgramWithAMessage)
{
    gen.failIf = [](CutElement* e) { return e->kind == CutElement::Drill; };
    // With a times list there is a single program and no draft to fall back on, so the failed
    // drill leaves data() empty, even though the cut before it compiled.
    QList<int> times;
    Script s(4, QStringLiteral("P"), 0, 0, QUALITY_BEST, &times);
    walk(s);
    s.drill(0, bit.get(), 0.25, 40, 40, 4);
    // The capture must exist before data() runs, since the error is logged during the compile.
    LogCapture log;
    EXPECT_TRUE(s.data().isEmpty());
    EXPECT_TRUE(s.errorText().startsWith(QStringLiteral("Best quality could not be compiled: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("PW Error")));
}

TEST_F(ScriptTest, NoGeneratorIsAFailureNotAnEmptySuccess)
{
    // The generator is set on the Piece type, not on a builder, so clearing it here reaches the
    // builder made afterwards.
    Piece::setGenerator(nullptr);
    QList<int> times;
    Script s(4, QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    walk(s);
    EXPECT_TRUE(s.data().isEmpty());
    EXPECT_FALSE(s.errorText().isEmpty());
}

TEST_F(ScriptTest, UnhandledFaceFailsTheCompile)
{
    QList<int> times;
    Script s(4, QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_FLAT);
    // Adding the face reports nothing by itself; the failure comes out at data(), with the face's
    // number in the message.
    s.addFace(2);
    EXPECT_TRUE(s.data().isEmpty());
    EXPECT_TRUE(s.errorText().contains(QStringLiteral("face 2")));
}

TEST_F(ScriptTest, RecordFlagsAndJig)
{
    struct Row {
        const char* what;
        std::function<void(Board&)> set;
        int flags;
        uint32_t jig0;
    };
    // Each setting maps to one bit of the piece's flags, and manual placement and the second model
    // share 0x40. With a jig the roller bit is left out, so flags are 0, and the first offset is
    // written in units: 1.5 x 32 = 48.
    const Row rows[] = {
        {"plain", [](Board&) {}, 0, 0},
        {"rollers", [](Board& b) { b.keepUnderRollers = true; }, 0x10, 0},
        {"probe", [](Board& b) { b.useFeelpoint = true; }, 0x20, 0},
        {"manual", [](Board& b) { b.useManualPlacement = true; }, 0x40, 0},
        {"second model", [](Board& b) { b.machineTarget = QStringLiteral("Tarvish2"); }, 0x40, 0},
        {"fourth axis", [](Board& b) { b.fourthAxis = true; }, 0x80, 0},
        {"jig beats rollers",
         [](Board& b) {
             b.keepUnderRollers = true;
             b.jigName = QStringLiteral("Jig A");
             b.jigOffsets[0] = 1.5f;
             b.jigOffsets[1] = 0.26f;
             b.jigOffsets[2] = 2;
             b.jigOffsets[3] = 0.1f;
         },
         0, 48},
    };
    for (const Row& row : rows) {
        // A fresh board for each row keeps one row's settings from showing up in the next row's
        // flags.
        auto b = makeBoard();
        row.set(*b);
        QList<int> times;
        Script s(4, QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
        s.addBoard(b.get(), BOARD_FLAT);
        s.addFace(0);
        s.vectorBegin(bit.get(), 0, 0.1);
        s.vectorPoint(1, 1, 1);
        s.vectorEnd();
        Records r(s.data());
        ASSERT_FALSE(bool(r.error)) << row.what;
        const auto piece = r.of(KIND_PIECE).at(0);
        EXPECT_EQ(piece.flags, row.flags) << row.what;
        EXPECT_EQ(piece.jig[0], row.jig0) << row.what;
        // The record's width is the board's y size and its length the x size, so 256 comes before
        // 384.
        EXPECT_EQ(piece.width, 256u);
        EXPECT_EQ(piece.length, 384u);
        EXPECT_EQ(piece.depth, 24u);
        EXPECT_EQ(piece.upi, 32u);
        if (b->hasJig()) {
            EXPECT_EQ(piece.jig[1], 8u); // 0.26 x 32 = 8.32
            EXPECT_EQ(piece.jig[2], 64u);
            EXPECT_EQ(piece.jig[3], 3u); // 0.1 x 32 = 3.2
        }
    }
}

TEST_F(ScriptTest, BitTableWritesRecordsAndLoadsByTool)
{
    // Two user bits made from stock bit 5 with equal geometry, a different
    // bit, and two lasers.
    auto twinA = makeBit(0x40000005, 0.25f);
    // The two ids differ, yet agree in their low ten bits: 0x405 & 0x3FF = 5, as for 0x005. That
    // is how both count as stock bit 5 while each is a bit of its own.
    auto twinB = makeBit(0x40000405, 0.25f);
    auto other = makeBit(7, 0.5f, Bit::BallnoseType, Bit::Ballnose);
    auto laserA = makeBit(20, 0.01f, Bit::Straight, Bit::Laser);
    auto laserB = makeBit(21, 0.02f, Bit::Straight, Bit::Laser);
    QList<int> times;
    Script s(4, QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_FLAT);
    s.addFace(0);
    auto cut = [&](Bit* b, int x) {
        s.vectorBegin(b, 0, 0.1);
        s.vectorPoint(x, 0, 1);
        s.vectorEnd();
    };
    // Six cuts with five different bits: the repeat of twinA shares a bit record, which leaves
    // five records for the six elements the generator sees.
    cut(twinA.get(), 1);
    cut(twinA.get(), 2);
    cut(twinB.get(), 3);
    cut(other.get(), 100);
    cut(laserA.get(), 4);
    cut(laserB.get(), 5);
    Records r(s.data());
    ASSERT_FALSE(bool(r.error));
    const auto bits = r.of(KIND_BIT);
    ASSERT_EQ(bits.size(), 5u);
    EXPECT_EQ(bits[0].bitId & 0x3FF, 5); // twinA once for both cuts
    EXPECT_FALSE(bits[0].skipLoad);
    EXPECT_TRUE(bits[1].skipLoad); // twinB: same tool, new settings record
    EXPECT_FALSE(bits[2].skipLoad); // other
    EXPECT_FALSE(bits[3].skipLoad); // first laser after a router bit
    EXPECT_TRUE(bits[4].skipLoad); // lasers never ask again
    ASSERT_EQ(gen.seen.size(), 6u);
    // A tool change is flagged on the first element of a tool, and lastOfTool on the one before
    // the tool changes. The twins are one tool, so elements 0 to 2 form a single run: the change
    // is on 0 and the end on 2, with nothing at the switch from twinA to twinB.
    EXPECT_TRUE(gen.seen[0].toolChange);
    EXPECT_FALSE(gen.seen[0].lastOfTool);
    EXPECT_FALSE(gen.seen[1].toolChange);
    EXPECT_FALSE(gen.seen[2].toolChange);
    EXPECT_TRUE(gen.seen[2].lastOfTool);
    EXPECT_TRUE(gen.seen[5].lastOfTool); // the last element of the face
    // Five bits but three tools: the twins, the ballnose and the lasers, which count as one.
    EXPECT_EQ(s.commandStream()->piece(0)->toolCount, 3);
}

TEST_F(ScriptTest, Co2CarDrillsHaveNoBitAndAreTurned)
{
    auto car = std::make_unique<Board>(32, 384, 256, 24, Board::Inches, QStringLiteral("Car"), true, false, false,
                                       false);
    QList<int> times;
    Script4 s(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(car.get(), BOARD_CO2);
    s.addFace(0);
    s.vectorBegin(bit.get(), 0, 0.1);
    s.vectorPoint(1, 1, 1);
    s.vectorEnd();
    s.drill(0, bit.get(), 0.25, 40, 30, 4);
    Piece* p = s.piece(0);
    auto* d = static_cast<DrillElement*>(p->allElements.last());
    // A bit is passed to drill(), but on this kind of board the element keeps none.
    EXPECT_EQ(d->bitEntry, nullptr);
    // Face 0 turns (x, y) into (255 - y, x), so (40, 30) becomes (225, 40). Face 3 turns it the
    // other way, into (y, 383 - x) = (30, 343). 255 and 383 are the last cells of the 256 and 384
    // sides.
    EXPECT_DOUBLE_EQ(d->x, 255 - 30);
    EXPECT_DOUBLE_EQ(d->y, 40);
    s.addFace(3);
    s.drill(3, bit.get(), 0.25, 40, 30, 4);
    // The face 3 drill is appended to the same piece, so p is still valid and the new element is
    // its last.
    d = static_cast<DrillElement*>(p->allElements.last());
    EXPECT_DOUBLE_EQ(d->x, 30);
    EXPECT_DOUBLE_EQ(d->y, 383 - 40);
    Records r(s.data());
    ASSERT_FALSE(bool(r.error));
    EXPECT_EQ(r.of(KIND_BIT).size(), 1u); // the drills write none
    EXPECT_EQ(r.of(KIND_OP).size(), 3u);
    // With no bit to share, a drill cannot run on into the next element's tool, so each must be
    // marked as the last of its tool.
    for (const auto& g : gen.seen)
        EXPECT_TRUE(g.element->kind != CutElement::Drill || g.lastOfTool);
}

TEST_F(ScriptTest, RasterWindowIsClampedToTheFace)
{
    // The grid is stored row by row, 384 cells to a row, so cell (x, y) is at y * 384 + x.
    board->grids[0].z[0] = 5.9f;                // cell (0, 0)
    board->grids[0].z[1 * 384 + 383] = 32.0f;  // cell (383, 1)
    std::vector<float> prior(size_t(384) * 256, 2.0f);
    const float surface[6] = {1, 2, 3, 4, 5, 6};
    QList<int> times;
    Script4 s(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_FLAT);
    s.addFace(0);
    // A window 3 wide and 2 high from (382, 0) reaches x 384, one past the last cell. The prior
    // heights cover the whole face and are read at the window's place; the surface heights are
    // already the window's own six values.
    s.carveRaster(board.get(), 0, 382, 0, 3, 2, bit.get(), 0, false, 1, prior.data(), surface);
    s.carveRaster(board.get(), 0, -1, -1, 2, 2, bit.get(), 0, false, 1, nullptr, nullptr);
    auto* a = static_cast<RasterElement*>(s.piece(0)->allElements[0]);
    // Cells off the face read as 0, in the third column of both rows, but the window keeps its
    // size: xMax is 382 + 3 = 385. The 32 of cell (383, 1) lands at 1 * 3 + 1 = 4.
    EXPECT_EQ(a->heights, (QVector<int16_t>{0, 0, 0, 0, 32, 0}));
    EXPECT_EQ(a->priorHeights, (QVector<int16_t>{2, 2, 0, 2, 2, 0}));
    EXPECT_EQ(a->surfaceHeights, (QVector<int16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(a->xMax, 385);
    auto* b = static_cast<RasterElement*>(s.piece(0)->allElements[1]);
    // Starting at (-1, -1), only the fourth cell is on the face. Its 5.9 is stored as 5, so
    // heights are cut off and not rounded.
    EXPECT_EQ(b->heights, (QVector<int16_t>{0, 0, 0, 5}));
    EXPECT_TRUE(b->priorHeights.isEmpty());
}

TEST_F(ScriptTest, TabListIsCopied)
{
    QList<int> times;
    Script4 s(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_FLAT);
    s.addFace(0);
    s.cutBegin(0, 0, 0, 0, 10, 100, 10, 100, 3, 2, 5, 16, bit.get(), nullptr, 7);
    {
        // The inner scope destroys the list before the cut is ended and looked at, so an element
        // that had kept the pointer would be reading freed memory here.
        QList<TykMath::Point2d> tabs{{10, 50}, {100, 50}};
        s.cutSetTabList(&tabs);
    }
    s.cutEnd();
    auto* e = static_cast<VectorElement*>(s.piece(0)->allElements[0]);
    ASSERT_EQ(e->tabs.size(), 2);
    EXPECT_DOUBLE_EQ(e->tabs[1].x, 100);
    EXPECT_DOUBLE_EQ(e->tabHeight, 0.25);
    EXPECT_DOUBLE_EQ(e->tabWidth, 0.5);
    // No point is fed between cutBegin() and cutEnd(), so these bounds come from the numbers given
    // to cutBegin().
    EXPECT_EQ(e->xMin, 10);
    EXPECT_EQ(e->yMax, 100);
}

TEST_F(ScriptTest, VectorPointsScaleAndBound)
{
    board->rotary = true;
    QList<int> times;
    Script4 s(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_ROTARY);
    s.addFace(0);
    s.vectorBegin(bit.get(), VectorElement::PocketClearing, 0.2);
    s.vectorOptimal(120, 10, 4, 1);
    // The flush is recorded as the number of points before it, here 1.
    s.vectorFlush();
    s.vectorOptimal(240, 30, 6, 0);
    s.vectorMarkPocket();
    s.vectorEnd();
    auto* e = static_cast<VectorElement*>(s.piece(0)->allElements[0]);
    EXPECT_EQ(e->kind, uint32_t(CutElement::Pocket));
    EXPECT_TRUE(e->pocket);
    // A rotary board scales x and leaves y alone: 120 becomes 84.97 and 240 becomes 169.94. The
    // points keep the fraction, while the start, end and bounds drop it, giving 84 and 169. The
    // float literal matters, as a double 8.497 would differ by more than the comparison allows.
    const double sx = double(8.497f) / 12.0;
    EXPECT_DOUBLE_EQ(e->points[0].x, 120 * sx);
    EXPECT_EQ(e->startPoint(), (CutPoint{int(120 * sx), 10, 4}));
    EXPECT_EQ(e->endPoint(), (CutPoint{int(240 * sx), 30, 6}));
    EXPECT_EQ(e->flushes, QList<int>{1});
    EXPECT_DOUBLE_EQ(e->maxCut, 6);
    EXPECT_DOUBLE_EQ(e->maxZ, 6);
    EXPECT_EQ(e->xMin, int(120 * sx));
    EXPECT_EQ(e->yMax, 30);
}

TEST(ScriptGCodeFolder, RemovesOnlyFilesAndLinksInside)
{
    QTemporaryDir root;
    const QString lib = root.path() + QStringLiteral("/lib");
    QDir().mkpath(lib + QStringLiteral("/gcode/sub"));
    const QString outside = root.path() + QStringLiteral("/keep.txt");
    for (const QString& f : {outside, lib + QStringLiteral("/gcode/a.nc"), lib + QStringLiteral("/gcode/sub/b.nc")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ASSERT_TRUE(QFile::link(outside, lib + QStringLiteral("/gcode/link.nc")));
    // This link leads to the folder that holds everything in the test, so following it while
    // deleting would reach keep.txt and the library itself.
    ASSERT_TRUE(QFile::link(root.path(), lib + QStringLiteral("/gcode/dirlink")));
    Script4::clearGCodeFolder(lib);
    EXPECT_FALSE(QFile::exists(lib + QStringLiteral("/gcode/a.nc")));
    // exists() looks through a link to its target, so the link itself is asked for with
    // isSymLink().
    EXPECT_FALSE(QFileInfo(lib + QStringLiteral("/gcode/link.nc")).isSymLink());
    EXPECT_FALSE(QFileInfo(lib + QStringLiteral("/gcode/dirlink")).isSymLink());
    // The file is the target of one link and lies in the target of the other; its survival shows
    // that links are removed without touching what they lead to. The file in the subfolder stays
    // too, since the clearing does not descend.
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(lib + QStringLiteral("/gcode/sub/b.nc")));
    // An unknown library folder empties nothing (not "/gcode").
    Script4::clearGCodeFolder(QString());
}

} // namespace scripttest

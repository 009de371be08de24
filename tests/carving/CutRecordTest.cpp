// The cut record byte for byte, its older versions, its refusals, and the
// cut settings with their undo: insets, depth limits, depth migration,
// profiles with their mates.
#include "TestBoard.h"

#include "LogCapture.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "core/Fio.h"
#include "core/UndoEv.h"
#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>
#include <vector>

namespace {

// The spaces only group the fields for the reader; they are stripped before conversion.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Saves the cut into memory and closes the stream before handing the bytes back. They are returned
// even when saving fails, so a caller who cares must pass `ok`.
QByteArray written(const Cut& cut, bool* ok = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio;
    fio.open(buffer, Fio::Write);
    const bool saved = cut.save(&fio);
    fio.close();
    if (ok)
        *ok = saved;
    return bytes;
}

// Reads one cut record; the error text of the stream goes to `error`.
Cut* readBack(QByteArray bytes, Carving* carving, QString* error = nullptr)
{
    // The array is a by-value parameter because QBuffer needs one it may modify, and it must
    // outlive the read. The caller owns the returned cut, which is null when the record is
    // refused.
    QBuffer buffer(&bytes);
    Fio fio;
    fio.open(buffer, Fio::Read);
    Cut* cut = Cut::load(&fio, carving);
    if (error)
        *error = fio.errorText;
    return cut;
}

// The record's common tail for versions before 4: tab height 1, minimum 3,
// spacing 3, both pass depths 0.
constexpr const char* tabsAndPasses = "0001 0003 0003  7FFF 0001 30  7FFF 0001 30";

// Gives each test a board with an undo history, and carvings that are freed before that board.
// Cuts made on the stack only borrow their carving.
class CutRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh cut takes the library's "1/8\" Cutting" bit when it has one.
        BitManager* manager = BitManager::getInstance();
        // Removes every bit of that name, so that fresh cuts start without one. A refused deletion
        // ends the loop, which would otherwise find the same bit forever.
        while (Bit* b = manager->getBit(QStringLiteral("1/8\" Cutting")))
            if (!manager->deleteBit(b))
                break;
    }
    // Without a board the carving has neither thickness nor history, which is enough for tests of
    // the record alone.
    Carving* carving(CarvingBoard* b = nullptr, Carving::Type type = Carving::VectorOutline)
    {
        auto* c = new Carving(b, 0, type);
        owned.emplace_back(c);
        return c;
    }
    // A horizontal line starting at (100, 100). At 128 units an inch a length of 1280 is ten
    // inches; a length of 0 puts both points on the same spot.
    Carving* line(double length)
    {
        Carving* c = carving(&board);
        for (double x : {0.0, length}) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, 100 + x, 100);
            c->vertices().append(v);
            v->inList = true;
        }
        c->updateVertices(false);
        return c;
    }
    // Lists the codes recorded from `mark` on. Checkpoints are skipped because they carry no
    // setting.
    std::vector<int> codesSince(qsizetype mark) const
    {
        std::vector<int> out;
        for (qsizetype i = mark; i < board.history->events.size(); ++i)
            if (!board.history->isCheckPoint(board.history->events[i]))
                out.push_back(board.history->events[i]->code);
        return out;
    }
    void TearDown() override
    {
        // Frees from the back, so later carvings go before earlier ones; clearing the vector would
        // promise no order.
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board; // 128 units per inch, 96 thick
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(CutRecord, FreshCutWithoutBoardByteForByte)
{
    // The expected bytes hold only for a cut without a bit, so a library bit that SetUp could not
    // remove stops the test here rather than as a puzzling byte difference.
    ASSERT_EQ(BitManager::getInstance()->getBit(QStringLiteral("1/8\" Cutting")), nullptr);
    Cut cut(carving(), nullptr, 0, 0, 0, 0);
    bool ok = false;
    // Both sides are compared as spaced hex text, so a mismatch prints as readable byte pairs.
    const QByteArray bytes = written(cut, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytes.toHex(' '), hex("7E66 0006  00000000  00004600"
                                    "  7FFF 0001 31  7FFF 0003 313030  00000000"
                                    "  0001 0003 0003  7FFF 0001 30  7FFF 0001 30"
                                    "  0000  0002")
                                    .toHex(' '));
}

TEST_F(CutRecord, RoundTripKeepsEverySetting)
{
    Carving* c = carving(&board);
    // The settings are moved away from what a fresh cut has, so that a field lost in saving or
    // loading shows up as its default.
    Cut cut(c, nullptr, 40, 30, 5, -7);
    cut.bitReversed = true;
    cut.profileReversed = true;
    cut.riseDimension = true;
    cut.diameter = 12.5;
    cut.profile = CutProfile::EndCurved;
    cut.tabHeight = 3;
    cut.minimumTabs = 6;
    cut.tabSpacing = 2;
    cut.tabWidth = 7;
    cut.cutMaxPassDepth = 9;
    cut.routMaxPassDepth = 11;
    cut.fullDepth = true;
    cut.conform = true;
    cut.cleanPassEnabled = false;
    cut.cutReversed = true;
    cut.addTab({10.5, 20.25}, false);
    cut.addTab({-3, 4}, false);

    std::unique_ptr<Cut> back(readBack(written(cut), c));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->depth, 40);
    EXPECT_DOUBLE_EQ(back->rise, 30);
    EXPECT_DOUBLE_EQ(back->inset, 5);
    EXPECT_DOUBLE_EQ(back->cutInset, -7);
    EXPECT_DOUBLE_EQ(back->diameter, 12.5);
    EXPECT_TRUE(back->bitReversed && back->profileReversed && back->riseDimension);
    EXPECT_EQ(back->profile, CutProfile::EndCurved);
    EXPECT_EQ(back->tabHeight, 3);
    EXPECT_EQ(back->minimumTabs, 6);
    EXPECT_EQ(back->tabSpacing, 2);
    EXPECT_EQ(back->tabWidth, 7);
    EXPECT_DOUBLE_EQ(back->cutMaxPassDepth, 9);
    EXPECT_DOUBLE_EQ(back->routMaxPassDepth, 11);
    EXPECT_TRUE(back->fullDepth && back->conform && back->cutReversed);
    EXPECT_FALSE(back->cleanPassEnabled);
    ASSERT_EQ(back->tabCount(), 2);
    EXPECT_DOUBLE_EQ(back->tabAnchor(0).x, 10.5);
    EXPECT_DOUBLE_EQ(back->tabAnchor(0).y, 20.25);
    EXPECT_DOUBLE_EQ(back->tabAnchor(1).x, -3);
    // Writing the copy again also covers what is not compared one by one above, such as the y of
    // the second tab.
    EXPECT_EQ(written(*back), written(cut));
}

TEST_F(CutRecord, OlderVersions)
{
    Carving* c = carving();
    {
        // Version 1: depth and rise as whole units; no tab list.
        std::unique_ptr<Cut> cut(readBack(hex(QByteArray("7E66 0001  00000000  00000600  00000020  00000064"
                                                         "  00000001  ")
                                                  .append(tabsAndPasses)
                                                  .constData()),
                                          c));
        ASSERT_TRUE(cut);
        // The depth field holds hex 20, which is 32, and the rise field hex 64, which is 100; both
        // are taken as they stand.
        EXPECT_DOUBLE_EQ(cut->depth, 32);
        EXPECT_DOUBLE_EQ(cut->rise, 100);
        EXPECT_EQ(cut->profile, CutProfile::MidStraight);
        EXPECT_EQ(cut->tabCount(), 0);
        EXPECT_FALSE(cut->cleanPassEnabled);
    }
    {
        // Version 3: bit 15 means nothing yet, and no tab width follows.
        std::unique_ptr<Cut> cut(readBack(hex(QByteArray("7E66 0003  00000000  0000C600  7FFF 0002 3136"
                                                         "  7FFF 0003 313030  00000000  ")
                                                  .append(tabsAndPasses)
                                                  .constData()),
                                          c));
        ASSERT_TRUE(cut);
        EXPECT_DOUBLE_EQ(cut->depth, 16);
        // The flag word C600 does have bit 15 set, so this shows that the reader looks at the
        // version before trusting the bit. In the version 5 record below the same bit does mean
        // reversed.
        EXPECT_FALSE(cut->cutReversed);
        EXPECT_TRUE(cut->cleanPassEnabled);
        // With no width in the record, the cut keeps its default of 2.
        EXPECT_EQ(cut->tabWidth, 2);
        EXPECT_EQ(cut->legacyTabFractions, nullptr);
    }
    {
        // Version 5: tab positions as fractions of the path, then the width.
        std::unique_ptr<Cut> cut(readBack(hex(QByteArray("7E66 0005  00000000  00008600  7FFF 0002 3136"
                                                         "  7FFF 0003 313030  00000000  ")
                                                  .append(tabsAndPasses)
                                                  .append("  0002 0004 302E3235 0004 302E3735  0005")
                                                  .constData()),
                                          c));
        ASSERT_TRUE(cut);
        // Fractions say nothing about places until a path is known, so they are kept apart and the
        // tab count stays 0.
        ASSERT_NE(cut->legacyTabFractions, nullptr);
        EXPECT_EQ(*cut->legacyTabFractions, (QList<double>{0.25, 0.75}));
        EXPECT_EQ(cut->tabCount(), 0);
        EXPECT_EQ(cut->tabWidth, 5);
        EXPECT_TRUE(cut->cutReversed);
    }
}

// Saving turns fractions into points along the carving's smooth path, so the record read back
// holds real tabs.
TEST_F(CutRecord, LegacyFractionsAreWrittenAsPoints)
{
    struct Case {
        const char* label;
        bool onAPath;
        int count;
    } const cases[] = {{"on a 10-inch line", true, 2}, {"without a smooth path", false, 0}};
    for (const Case& k : cases) {
        // A carving with no vertices has no path to measure along, so its fractions cannot be
        // placed and the record has no tabs.
        Carving* c = k.onAPath ? line(1280) : carving(&board);
        Cut cut(c, nullptr, 0, 0, 0, 0);
        cut.legacyTabFractions = new QList<double>{0.25, 0.5};
        std::unique_ptr<Cut> back(readBack(written(cut), c));
        ASSERT_TRUE(back) << k.label;
        ASSERT_EQ(back->tabCount(), k.count) << k.label;
        if (k.count) {
            // The line starts at x = 100 and is 1280 long: a quarter of it is 320, giving 420, and
            // half is 640, giving 740.
            EXPECT_NEAR(back->tabAnchor(0).x, 100 + 320, 0.5);
            EXPECT_NEAR(back->tabAnchor(1).x, 100 + 640, 0.5);
        }
    }
}

TEST_F(CutRecord, ADeadBitIsDroppedWithItsLogLine)
{
    // The bit stays allocated and only its magic number is wiped, so the test can pose as a
    // deleted bit without reading freed memory.
    Bit* dead = new Bit(QStringLiteral("Gone"), Bit::BitType(), 0.25f, 0, 0);
    Cut cut(carving(), dead, 0, 0, 0, 0);
    dead->magic = 0;
    LogCapture log;
    const QByteArray bytes = written(cut);
    // Saving also clears the pointer in the cut itself, not only in the record.
    EXPECT_EQ(cut.bit, nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Cut::save: DEAD bit")));
    // The flag word follows the tag, the version and one four-byte field, 2 + 2 + 4 = 8 bytes in.
    // It must equal that of a cut that never had a bit.
    EXPECT_EQ(bytes.mid(8, 4), hex("00004600"));
    std::unique_ptr<Cut> back(readBack(bytes, carving()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bit, nullptr);
    // The bit is made live again before it is destroyed.
    dead->magic = Bit::LiveMagic;
    delete dead;
}

TEST_F(CutRecord, FlagsWithoutTheirObjectsAreRefused)
{
    Cut cut(carving(), nullptr, 0, 0, 0, 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio;
    fio.open(buffer, Fio::Write);
    LogCapture log;
    // The cut's own flag word always has to match what it holds. Adding 0x10, the flag that a mate
    // follows, while there is no mate must be refused, with both an error on the stream and a log
    // line.
    EXPECT_TRUE(cut.checkFlagPayload(&fio, cut.flagWord()));
    EXPECT_FALSE(cut.checkFlagPayload(&fio, cut.flagWord() | 0x10));
    EXPECT_EQ(fio.errorText, "internal error: cut flag/payload mismatch");
    EXPECT_TRUE(log.contains(QStringLiteral("flag/payload MISMATCH")));
}

TEST_F(CutRecord, AStreamInErrorIsNoSuccess)
{
    Cut cut(carving(), nullptr, 0, 0, 0, 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio;
    fio.open(buffer, Fio::Write);
    // The error is there before saving starts. The cut itself is fine, so the false result can
    // only come from the state of the stream.
    fio.setError(QStringLiteral("disk full"));
    EXPECT_FALSE(cut.save(&fio));
}

// Two cuts that name each other must not send the writer or the reader round in circles, whichever
// of them is saved.
TEST_F(CutRecord, MatePairsReadBackFromEitherCut)
{
    Carving* c = carving(&board);
    Cut a(c, nullptr, 20, 0, 0, 0), b(c, nullptr, 30, 0, 0, 0);
    a.mate = &b;
    b.mate = &a;
    // Only one cut of a pair leads. The flag is set on `a` alone, so the pass that starts from `b`
    // must read back a follower whose mate leads.
    a.leadsPair = true;
    for (Cut* first : {&a, &b}) {
        QByteArray bytes = written(*first);
        QBuffer buffer(&bytes);
        Fio fio;
        fio.open(buffer, Fio::Read);
        std::unique_ptr<Cut> x(Cut::load(&fio, c));
        ASSERT_TRUE(x);
        // Loading makes two separate objects, so the mate needs an owner of its own.
        std::unique_ptr<Cut> y(x->mate);
        ASSERT_TRUE(y);
        EXPECT_EQ(y->mate, x.get());
        EXPECT_DOUBLE_EQ(x->depth, first->depth);
        EXPECT_EQ(x->leadsPair, first->leadsPair);
        EXPECT_EQ(y->leadsPair, !first->leadsPair);
    }
}

TEST_F(CutRecord, BadRecordsAreRefused)
{
    // A null error text means that any message will do, as long as there is one.
    struct Case {
        const char* label;
        QByteArray bytes;
        const char* error;
    } const cases[] = {
        // The mate record is the tag of the cut being read.
        {"its own mate",
         hex(QByteArray("7E66 0006 00000000 00004610 7FFF 0001 31 7FFF 0003 313030 00000000 7E66 0006 00000000")),
         "A cut names itself as its mate"},
        {"a profile beyond leaf", hex("7E66 0006 00000000 00004600 7FFF 0001 31 7FFF 0003 313030 00000009"),
         nullptr},
        {"newer version", hex("7E66 0007 00000000"), nullptr},
        {"truncated tab list",
         hex(QByteArray("7E66 0006 00000000 00004600 7FFF 0001 31 7FFF 0003 313030 00000000 ")
                 .append(tabsAndPasses)
                 .append(" 0003 0001 31")),
         nullptr},
    };
    // A chain of mates nested a thousand deep.
    QByteArray chain;
    // Each record carries the mate flag and its own number as eight hex digits, 255 as 000000ff,
    // so no record repeats an earlier one. The reader therefore has to stop because of the
    // nesting, not because a cut names itself.
    for (int i = 0; i < 1000; ++i)
        chain += hex("7E66 0006") + QByteArray::fromHex(QByteArray::number(i, 16).rightJustified(8, '0')) +
                 hex("00004610 7FFF 0001 31 7FFF 0003 313030 00000000");
    {
        QString error;
        EXPECT_EQ(readBack(chain, carving(), &error), nullptr);
        EXPECT_EQ(error, Fio::corruptedText());
    }
    for (const Case& k : cases) {
        QString error;
        // A refused record must leave no half-read cut behind in the result: the caller gets null
        // and an error text together.
        EXPECT_EQ(readBack(k.bytes, carving(), &error), nullptr) << k.label;
        EXPECT_FALSE(error.isEmpty()) << k.label;
        if (k.error) {
            EXPECT_EQ(error, k.error) << k.label;
        }
    }
}

TEST_F(CutRecord, InsetClamps)
{
    Bit eighth(QStringLiteral("Eighth"), Bit::BitType(), 0.125f, 0, 0);
    // An edge rout has unequal limits, 0.2 inch one way and 0.25 the other. Other carvings are
    // held to the bit's diameter in both directions, or to 0.125 inch when there is no bit.
    struct Case {
        const char* label;
        Carving::Type type;
        Bit* bit;
        double inches, expected;
    } const cases[] = {
        {"edge rout, 1 inch", Carving::EdgeRout, nullptr, 1, 0.2},
        {"edge rout, -1 inch", Carving::EdgeRout, nullptr, -1, -0.25},
        {"1/8 bit", Carving::VectorOutline, &eighth, 1, 0.125},
        {"1/8 bit, negative", Carving::VectorOutline, &eighth, -1, -0.125},
        {"no bit", Carving::VectorOutline, nullptr, 1, 0.125},
        {"within range", Carving::VectorOutline, nullptr, 0.1, 0.1},
    };
    for (const Case& k : cases) {
        Carving* c = carving(&board, k.type);
        Cut* cut = c->defaultCut;
        // Both bits are set alike, so one expected limit serves the inset and the cut inset.
        cut->bit = k.bit;
        cut->cutBit = k.bit;
        cut->setInset(k.inches * 128);
        cut->setCutInset(k.inches * 128);
        // In board units, 1 inch asks for 128 and an eighth-inch bit allows 16; 0.1 inch is 12.8
        // and passes unchanged.
        EXPECT_NEAR(cut->inset, k.expected * 128, 1e-9) << k.label;
        EXPECT_NEAR(cut->cutInset, k.expected * 128, 1e-9) << k.label;
    }
}

// The first four setters also change the mate and so record two events each; the other eight
// concern one cut only. That makes 4 x 2 + 8 = 16 codes, in the order of the calls.
TEST_F(CutRecord, SettersRecordAndUndo)
{
    Carving* c = carving(&board);
    Cut* cut = c->defaultCut;
    Cut mate(c, nullptr, 0, 0, 0, 0);
    cut->mate = &mate;
    UndoEvent* step = board.history->checkPoint(QStringLiteral("edit"));
    // Taken after the checkpoint, so the list starts with the first setter's event.
    const qsizetype mark = board.history->events.size();
    cut->setFullDepth(true);
    cut->setConform(true);
    cut->setDiameter(10);
    cut->reverseBit(true);
    cut->setTabWidth(5);
    cut->setTabHeight(3);
    cut->setMinimumTabs(7);
    cut->setTabSpacing(1);
    cut->setCleanPassEnabled(false);
    cut->setCutMaxPassDepth(4);
    cut->setRiseDimension(true);
    cut->setCutReversed(true, true);
    cut->setTabWidth(5); // unchanged: nothing
    EXPECT_EQ(codesSince(mark),
              (std::vector<int>{202, 202, 220, 220, 205, 205, 206, 206, 212, 213, 210, 211, 216, 214, 204, 225}));
    EXPECT_TRUE(mate.fullDepth && mate.conform && mate.bitReversed);
    // Tab settings are not shared: the mate keeps its default width of 2 while this cut has 5.
    EXPECT_EQ(mate.tabWidth, 2);

    // Undoing back to the checkpoint must restore both cuts, since the mate's changes were
    // recorded as events of their own.
    ASSERT_TRUE(board.history->undo(step, false));
    EXPECT_FALSE(cut->fullDepth || cut->conform || cut->bitReversed || cut->riseDimension || cut->cutReversed);
    EXPECT_FALSE(mate.fullDepth || mate.conform || mate.bitReversed);
    EXPECT_EQ(cut->tabWidth, 2);
    EXPECT_EQ(cut->tabHeight, 2);
    EXPECT_EQ(cut->minimumTabs, 4);
    EXPECT_EQ(cut->tabSpacing, 3);
    EXPECT_TRUE(cut->cleanPassEnabled);
    EXPECT_DOUBLE_EQ(cut->diameter, 0);
    ASSERT_TRUE(board.history->redo(nullptr));
    EXPECT_EQ(cut->tabWidth, 5);
    // Redo has to reach the mate as well.
    EXPECT_DOUBLE_EQ(mate.diameter, 10);
    EXPECT_DOUBLE_EQ(cut->cutMaxPassDepth, 4);
    // The mate is a local, while the default cut lives on in its carving until TearDown, so the
    // link is cut here.
    cut->mate = nullptr;
}

TEST_F(CutRecord, UnknownCodesAreRefused)
{
    Cut cut(carving(), nullptr, 0, 0, 0, 0);
    // The event is built by hand with a code the cut does not handle. undo must answer false and
    // not pass it off as done.
    UndoEvent e(&cut, 222);
    EXPECT_FALSE(cut.undo(&e, true));
}

TEST_F(CutRecord, DepthMigration)
{
    Cut cut(carving(&board), nullptr, 50, 30, 0, 0);
    cut.riseDimension = true;
    // The old rise of 30 does not survive the migration: rise becomes 100 and the flag that marked
    // it as a dimension is cleared.
    cut.fixDepth(32);
    EXPECT_DOUBLE_EQ(cut.depth, 16.5);
    EXPECT_DOUBLE_EQ(cut.rise, 100);
    EXPECT_FALSE(cut.riseDimension);
}

TEST_F(CutRecord, LegacyInset)
{
    Cut cut(carving(&board), nullptr, 0, 0, 12, 0);
    // The result tells whether anything was taken over. The first call puts the 12 into the cut
    // inset, which was 0; a second call finds nothing left to do.
    EXPECT_TRUE(cut.adoptLegacyInset());
    EXPECT_DOUBLE_EQ(cut.cutInset, 12);
    EXPECT_FALSE(cut.adoptLegacyInset());
}

namespace {

// A board whose target and kind the depth limit reads.
class LimitBoard : public TestBoard {
public:
    // The overrides answer from plain fields, so each case can present a different machine and
    // rougher bit.
    QString machineTargetName() const override { return target; }
    Bit* roughBit() const override { return rough; }
    bool isDragster() const override { return dragster; }
    QString target;
    Bit* rough = nullptr;
    bool dragster = false;
};

} // namespace

TEST_F(CutRecord, MaximumCarveDepth)
{
    // The expected limits are the bit's depth plus 0.027 inch, in board units: 0.527 x 128 is
    // about 67.5, and 0.277 x 128 about 35.5. Where the thickness counts, it is 96 plus the same
    // 0.027 inch, about 99.5.
    Bit deep(QStringLiteral("Deep"), Bit::BitType(), 0.25f, 0, 0);
    deep.description.maxDepth = 0.5f;
    Bit shallow(QStringLiteral("Shallow"), Bit::BitType(), 0.25f, 0, 0);
    shallow.description.maxDepth = 0.25f;
    Bit laser(QStringLiteral("Laser"), Bit::BitType(), 0.01f, 0, 0);
    laser.description.toolType = Bit::Laser;
    struct Case {
        const char* label;
        bool dragster;
        const char* target;
        Bit* bit;
        double expected;
    } const cases[] = {
        // 1.027 inch is past the board: the thickness caps it.
        {"dragster", true, "", &deep, 96 + 128 * 0.027},
        {"plain relief", false, "", &deep, 128 * 0.527},
        {"laser takes the thickness", false, "", &laser, 96 + 128 * 0.027},
        {"first newer model takes the rougher's", false, "Tarvish", &deep, 128 * 0.277},
        {"second newer model too", false, "Tarvish2", &deep, 128 * 0.277},
        {"older line keeps the bit's", false, "K/L/M", &deep, 128 * 0.527},
    };
    for (const Case& k : cases) {
        LimitBoard b;
        b.dragster = k.dragster;
        b.target = QString::fromLatin1(k.target);
        // The shallow bit is the rougher in every case, so the cases that still expect 0.527 show
        // that it is ignored there.
        b.rough = &shallow;
        b.bit = k.bit;
        auto* c = new Carving(&b, 0, Carving::PatternCarving);
        // With no bit of its own, the relief has to take its limit from the board's bit.
        c->defaultCut->bit = nullptr;
        EXPECT_NEAR(c->defaultCut->getMaxCarvDepth(), k.expected, 1e-4) << k.label;
        // This board lives for one pass of the loop, so the carving must go before it and is not
        // put into `owned`.
        delete c;
    }
    // Anything else: its own bit's depth, or no limit without a bit.
    Carving* outline = carving(&board);
    EXPECT_DOUBLE_EQ(outline->defaultCut->getMaxCarvDepth(), 0);
    outline->defaultCut->bit = &shallow;
    // An outline gets exactly the bit's depth, 0.25 x 128 = 32, without the extra 0.027 inch that
    // a relief gets.
    EXPECT_DOUBLE_EQ(outline->defaultCut->getMaxCarvDepth(), 32);
    // The bit is a local and the carving lives until TearDown.
    outline->defaultCut->bit = nullptr;
}

// ---- Profiles and mates ----

TEST_F(CutRecord, LeafProfilePlacesItsMate)
{
    // A 100-inch line; the stretch runs from 2000 to the end; depth 1/4 inch.
    struct Case {
        // Reversing the profile moves the mate from near the far end of the path, at 9900, to 100
        // past its own marker, 2000 + 100 = 2100.
        bool reversed;
        int expected;
    } const cases[] = {{false, 9900}, {true, 2100}};
    for (const Case& k : cases) {
        Carving* c = line(12800);
        // Distance points lie along the smooth path, so that path must exist before one is added.
        ASSERT_TRUE(c->getSmPath());
        Vertex* own = c->addVertex(Vertex::DistancePoint, 2000);
        ASSERT_TRUE(own && own->cut);
        Cut* cut = own->cut;
        cut->depth = 32;
        // Depth and direction must be set before the profile, because setProfile places the mate
        // at once.
        cut->profileReversed = k.reversed;
        ASSERT_TRUE(cut->setProfile(CutProfile::Leaf));
        ASSERT_TRUE(cut->mate);
        // The cut whose profile was set leads the pair; the mate it created follows and takes the
        // same profile.
        EXPECT_TRUE(cut->leadsPair);
        EXPECT_FALSE(cut->mate->leadsPair);
        EXPECT_EQ(cut->mate->mate, cut);
        EXPECT_EQ(cut->mate->profile, CutProfile::Leaf);
        Vertex* mateVertex = nullptr;
        // The mate's position is stored in its vertex, which is found through the cut that the
        // vertex holds.
        for (Vertex* v : c->vertices())
            if (v->cut == cut->mate)
                mateVertex = v;
        ASSERT_TRUE(mateVertex);
        EXPECT_EQ(mateVertex->distance, k.expected) << k.reversed;
    }
}

TEST_F(CutRecord, DroppingTheMateDeletesTheFollowersVertex)
{
    Carving* c = line(1280);
    Vertex* own = c->addVertex(Vertex::DistancePoint, 2000);
    ASSERT_TRUE(own && own->cut);
    Cut* cut = own->cut;
    // This profile needs two ends, so setting it adds a second distance point that carries the
    // mate.
    ASSERT_TRUE(cut->setProfile(CutProfile::MidStraight));
    ASSERT_TRUE(cut->mate);
    int points = 0;
    for (Vertex* v : c->vertices())
        points += v->vertexType == Vertex::DistancePoint;
    EXPECT_EQ(points, 2);
    // An end profile has no mate. The follower's vertex leaves the list with it, while the leader
    // keeps its vertex and remains the same cut object.
    ASSERT_TRUE(cut->setProfile(CutProfile::EndStraight));
    EXPECT_EQ(cut->mate, nullptr);
    EXPECT_EQ(cut->profile, CutProfile::EndStraight);
    points = 0;
    for (Vertex* v : c->vertices())
        points += v->vertexType == Vertex::DistancePoint;
    EXPECT_EQ(points, 1);
    EXPECT_EQ(own->cut, cut);
}

// A marker deleted while another cut still names its cut as the mate: the
// cut outlives the marker (undo brings the marker back with it, and the
// leader still reads it once the history has let the marker go) and is freed
// once, with its carving. The address run checks both: a cut freed with the
// marker is read after free here, one freed by nobody is a leak.
TEST_F(CutRecord, DeletedMarkersCutGoesOnceWithItsCarving)
{
    Carving* c = line(1280);
    ASSERT_TRUE(c->getSmPath());
    Vertex* own = c->addVertex(Vertex::DistancePoint, 2000);
    ASSERT_TRUE(own && own->cut);
    Cut* cut = own->cut;
    ASSERT_TRUE(cut->setProfile(CutProfile::MidStraight));
    Cut* mate = cut->mate;
    ASSERT_TRUE(mate);
    Vertex* marker = nullptr;
    for (Vertex* v : c->vertices())
        if (v->cut == mate)
            marker = v;
    ASSERT_TRUE(marker);
    // The carving's set decides who frees the cuts, so it holds the mate as well as the leader
    // from the moment the mate exists.
    EXPECT_EQ(c->ownCuts, (QSet<Cut*>{cut, mate}));

    UndoEvent* step = board.history->checkPoint(QStringLiteral("Delete"));
    ASSERT_TRUE(c->delVertex(marker));
    // The deleted marker can still be read here because the history keeps it for undo.
    EXPECT_FALSE(marker->inList);
    ASSERT_TRUE(board.history->undo(step, false));
    EXPECT_TRUE(marker->inList);
    // Undo must bring back the same cut, not a fresh one, or the leader's mate pointer would no
    // longer match the marker.
    EXPECT_EQ(marker->cut, mate);
    ASSERT_TRUE(board.history->redo(nullptr));
    EXPECT_FALSE(c->vertices().contains(marker));

    // The history deletes the marker itself.
    board.history->clear();
    // From here on the marker itself is gone and must not be read; its cut is reached only through
    // the leader.
    EXPECT_EQ(cut->mate, mate);
    EXPECT_EQ(mate->mate, cut);
    EXPECT_EQ(c->ownCuts, (QSet<Cut*>{cut, mate}));
}

// A mirror image shares its source's cut and owns none; when the master goes,
// the image's cut becomes a copy the image's carving owns and frees.
TEST_F(CutRecord, MirrorImagesCutIsTheMastersUntilTheMasterGoes)
{
    Carving* master = line(1280);
    ASSERT_TRUE(master->getSmPath());
    // The image is held outside `owned`, so clearing that list destroys the master alone. It is
    // made before the marker, so the marker has to reach it through the master's addVertex.
    auto copy = std::make_unique<Carving>(master, Carving::MirrorX, D<double>(), nullptr, -1);
    Vertex* own = master->addVertex(Vertex::DistancePoint, 2000);
    ASSERT_TRUE(own && own->cut);
    own->cut->depth = 24;
    // The image has a vertex of its own for the new marker, and it is the only distance point in
    // the copy.
    Vertex* image = nullptr;
    for (Vertex* v : copy->vertices())
        if (v->vertexType == Vertex::DistancePoint)
            image = v;
    ASSERT_TRUE(image);
    // Both vertices name one cut, but only the master lists it as its own, so it is freed once.
    EXPECT_EQ(image->cut, own->cut);
    EXPECT_TRUE(copy->ownCuts.isEmpty());
    EXPECT_EQ(master->ownCuts, (QSet<Cut*>{own->cut}));

    // Destroys the master and the cut it owned. After this only the image's side may be read.
    owned.clear();
    ASSERT_TRUE(image->cut);
    // The replacement must point to the carving that now owns it, and it keeps the depth of 24 set
    // on the master's cut.
    EXPECT_EQ(image->cut->carving, copy.get());
    EXPECT_EQ(image->cut->depth, 24);
    EXPECT_EQ(copy->ownCuts, (QSet<Cut*>{image->cut}));
}

// A plain copy is no family member: its points get cuts of their own, with
// the source's settings and mates, and the source can go first.
TEST_F(CutRecord, PlainCopysPointsOwnTheirCutsAndOutliveTheSource)
{
    Carving* source = line(1280);
    ASSERT_TRUE(source->getSmPath());
    Vertex* own = source->addVertex(Vertex::DistancePoint, 2000);
    ASSERT_TRUE(own && own->cut);
    own->cut->depth = 24;
    ASSERT_TRUE(own->cut->setProfile(CutProfile::MidStraight));
    ASSERT_TRUE(own->cut->mate);

    // Source and copy hold their vertices in the same order, so the marker's index in one finds
    // its counterpart in the other.
    qsizetype markerAt = -1;
    for (qsizetype i = 0; i < source->vertices().size(); ++i)
        if (source->vertices()[i]->cut == own->cut->mate)
            markerAt = i;
    ASSERT_GE(markerAt, 0);

    auto copy = std::make_unique<Carving>(source, Carving::PlainCopy, D<double>(), nullptr, -1);
    // The indexes taken from the source are used on the copy below, so the sizes must agree first.
    ASSERT_EQ(copy->vertices().size(), source->vertices().size());
    Cut* leader = copy->vertices()[source->vertices().indexOf(own)]->cut;
    Cut* mate = copy->vertices()[markerAt]->cut;
    ASSERT_TRUE(leader && mate);
    EXPECT_NE(leader, own->cut);
    EXPECT_NE(mate, own->cut->mate);
    // The copied cuts must name each other. A link back to the source's cuts would dangle once the
    // source is destroyed.
    EXPECT_EQ(leader->mate, mate);
    EXPECT_EQ(mate->mate, leader);
    EXPECT_EQ(copy->ownCuts, (QSet<Cut*>{leader, mate}));

    // Destroys the source with its cuts, so the checks below read only what the copy owns.
    owned.clear();
    EXPECT_EQ(leader->carving, copy.get());
    EXPECT_EQ(mate->carving, copy.get());
    EXPECT_EQ(leader->depth, 24);
    EXPECT_EQ(leader->profile, CutProfile::MidStraight);
}

TEST_F(CutRecord, LeafOnAPathOfNoLengthDividesNothing)
{
    // Both end points coincide, so the path length that placing a leaf's mate relies on is 0.
    Carving* c = line(0);
    // A distance point on an outline of no length, placed by hand.
    auto* own = new Vertex(c, Vertex::DistancePoint, 0);
    c->vertices().append(own);
    own->inList = true;
    ASSERT_TRUE(own->cut);
    own->cut->depth = 32;
    // The profile must still be accepted. Whether a mate comes with it is not checked.
    EXPECT_TRUE(own->cut->setProfile(CutProfile::Leaf));
    EXPECT_EQ(own->cut->profile, CutProfile::Leaf);
}

TEST_F(CutRecord, ThroughCutsAndFullDepth)
{
    // The deep bit reaches 1 inch, 128 units, and the half bit 64. For the relief 96 + 8 = 104
    // fits into 128, but 128 + 8 = 136 does not.
    Bit deep(QStringLiteral("Deep"), Bit::BitType(), 0.25f, 0, 0);
    deep.description.maxDepth = 1.0f;
    Bit half(QStringLiteral("Half"), Bit::BitType(), 0.125f, 0, 0);
    half.description.maxDepth = 0.5f;
    board.bit = &deep; // the pattern bit
    Carving* relief = carving(&board, Carving::PatternCarving);
    relief->defaultCut->bit = nullptr;
    // 96 units thick: 0.75 inch needs 96 + 8 units, 1 inch 136.
    EXPECT_TRUE(relief->hasFullDepth());
    EXPECT_TRUE(relief->defaultCut->validateThru(0.75f, nullptr));
    EXPECT_FALSE(relief->defaultCut->validateThru(1.0f, nullptr));
    board.bit = &half;
    // The half bit's 64 units do not reach through the board's 96.
    EXPECT_FALSE(relief->hasFullDepth());

    Carving* outline = carving(&board);
    outline->defaultCut->cutBit = &half;
    // The bit would reach, since a quarter inch needs 32 + 8 = 40 of its 64 units. The refusal
    // comes from the outline not being a cut-out yet.
    EXPECT_FALSE(outline->defaultCut->validateThru(0.25f, nullptr));
    outline->cutOut = true;
    EXPECT_TRUE(outline->defaultCut->validateThru(0.25f, nullptr));
    // Half an inch needs 64 + 8 = 72 units, more than the 64 the bit reaches, so being a cut-out
    // does not help.
    EXPECT_FALSE(outline->defaultCut->validateThru(0.5f, nullptr));
    // Both bits are locals, while the board and its carvings last until after the test body, so no
    // pointer to them may stay.
    outline->defaultCut->cutBit = nullptr;
    board.bit = nullptr;
}

// The table of where a compile spends its time, by operation generator.
#include "ScriptFixture.h"

#include "compiler/OperationGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

namespace stagetabletest {

using namespace scriptfx;

namespace {

// The table's counters as they were, put back when the test ends.
class SavedStages {
public:
    // Reads the counters while the test has not yet touched them, so this object has to be
    // declared before the first reset or assignment.
    SavedStages()
    {
        for (int i = 0; i < Piece::StageCount; ++i) {
            ms[i] = Piece::_stageMs[i].load();
            calls[i] = Piece::_stageCalls[i].load();
            rest[i] = Piece::_stageRestNs[i].load();
        }
        reduceMs = Piece::_reduceMs.load();
        reduceCalls = Piece::_reduceCalls.load();
    }
    // Runs also when an ASSERT leaves the test early, so counts set here do not reach tests that
    // run later in the same process.
    ~SavedStages()
    {
        for (int i = 0; i < Piece::StageCount; ++i) {
            Piece::_stageMs[i] = ms[i];
            Piece::_stageCalls[i] = calls[i];
            Piece::_stageRestNs[i] = rest[i];
        }
        Piece::_reduceMs = reduceMs;
        Piece::_reduceCalls = reduceCalls;
    }
    std::array<qint64, Piece::StageCount> ms{};
    std::array<int, Piece::StageCount> calls{};
    // The nanoseconds left over below a whole millisecond. Without them a restored row would carry
    // a rest that belongs to another total.
    std::array<qint64, Piece::StageCount> rest{};
    qint64 reduceMs = 0, reduceCalls = 0;
};

} // namespace

TEST(StageTable, RowsByGeneratorName)
{
    const struct {
        const char* name;
        int row;
    } rows[] = {
        {"generateRaster", 0},  {"generateVector", 1},  {"generateDrill", 2},
        {"generateCutThru", 3}, {"generateKeyhole", 4}, {"generateEdgeRout", 5},
        {"generatePocket", 5},  {"", 5},                {nullptr, 5},
    };
    // A name without a row of its own, an empty name and a null pointer all fall to row 5, the
    // same row as generateEdgeRout.
    for (const auto& row : rows)
        EXPECT_EQ(Piece::stageIndex(row.name), row.row) << (row.name ? row.name : "(null)");
    EXPECT_STREQ(Piece::_stageNames[3], "CutThru");
    EXPECT_STREQ(Piece::_stageNames[5], "EdgeRout");
}

TEST(StageTable, ReportListsTheCalledRowsAndTheReduction)
{
    const SavedStages saved;
    for (int i = 0; i < Piece::StageCount; ++i) {
        Piece::_stageMs[i] = 0;
        Piece::_stageCalls[i] = 0;
    }
    Piece::_stageMs[1] = 12;
    Piece::_stageCalls[1] = 3;
    Piece::_stageMs[2] = 1234567;
    Piece::_stageCalls[2] = 1;
    Piece::_stageMs[4] = 7; // time without a call is not listed, but counts in the total
    Piece::_reduceMs = 5;
    Piece::_reduceCalls = 2;
    // The total is 12 + 1234567 + 7 = 1234586. The 5 ms of reduction are not added, since that
    // line counts time already inside the rows. The milliseconds are right-aligned, so 12 and
    // 1234567 end in the same column.
    const QStringList expected = {
        "--- compile stages (1234586 ms total) ---",
        "  Vector         12 ms     3 call(s)",
        "  Drill     1234567 ms     1 call(s)",
        "  REDUCE within those: 5 ms, 2 call(s)",
    };
    EXPECT_EQ(Piece::reportStages(), expected);
}

// Most generator calls take well under a millisecond; the row adds their
// time up, not each call's whole milliseconds (which would be none at all).
TEST(StageTable, CallsShorterThanAMillisecondAddUp)
{
    const SavedStages saved;
    // Starts from zero, rests included, so the checks below can use absolute values instead of
    // differences.
    Piece::resetStages();
    using Clock = std::chrono::steady_clock;
    constexpr int calls = 40;
    Clock::duration outside{};
    for (int i = 0; i < calls; ++i) {
        const auto t0 = Clock::now();
        {
            // The time is booked when the timer is destroyed. The inner braces end its life before
            // the clock is read again, which keeps the timer's span inside the one measured around
            // it.
            const Piece::StageTimer timing("generateVector");
            std::this_thread::sleep_for(std::chrono::microseconds(150));
        }
        outside += Clock::now() - t0;
    }
    EXPECT_EQ(Piece::_stageCalls[1].load(), calls);
    // At least the 6 ms slept, at most the time measured around the calls.
    EXPECT_GE(Piece::_stageMs[1].load(), 6);
    // The cast drops the fraction of a millisecond after the whole sum is made, so both sides are
    // rounded down once and the upper bound still holds.
    EXPECT_LE(Piece::_stageMs[1].load(),
              std::chrono::duration_cast<std::chrono::milliseconds>(outside).count());
}

TEST(StageTable, ElapsedTimeKeepsTheRestOfAMillisecond)
{
    std::atomic<qint64> ms{0}, rest{0};
    const struct {
        qint64 ns;
        qint64 ms, rest;
    } steps[] = {
        {400000, 0, 400000}, {700000, 1, 100000}, {2950000, 4, 50000}, {0, 4, 50000}, {-5, 4, 50000},
    };
    // The steps run on the same two counters. 400000 ns stay as rest; 700000 more make 1100000, so
    // 1 ms and 100000; 2950000 more make 3050000, so 3 ms are added for 4 in all and 50000 stay.
    // Zero and negative times change nothing.
    for (const auto& step : steps) {
        Piece::addElapsed(ms, rest, step.ns);
        EXPECT_EQ(ms.load(), step.ms) << step.ns;
        EXPECT_EQ(rest.load(), step.rest) << step.ns;
    }
}

// Each generator the builder runs counts one call in its own row, also when
// it fails.
TEST(StageTable, EveryGeneratorCallIsCountedInItsRow)
{
    const SavedStages saved;
    OperationGenerator gen;
    Piece::setGenerator(&gen);
    // Used as a scope guard: the deleter frees nothing, it takes the generator out again. Being
    // declared after gen, it runs before gen is destroyed, so Piece is not left with a pointer to
    // a dead local, also after a failed ASSERT.
    const std::unique_ptr<OperationGenerator, void (*)(OperationGenerator*)> uninstall(
        &gen, [](OperationGenerator*) { Piece::setGenerator(nullptr); });
    auto board = makeBoard();
    auto bit = makeBit(7, 0.25f);
    bit->description.maxDepth = 1.5f;
    bit->description.maxPass = 0.25f;
    bit->description.plungeVel = 0.5f;
    bit->description.vectorVel.vel0 = 2.0f;
    // A bit without width cannot drill.
    auto noWidth = makeBit(8, 0.0f);
    noWidth->description.maxDepth = 1.5f;

    auto calls = [] {
        std::array<int, Piece::StageCount> now{};
        for (int i = 0; i < Piece::StageCount; ++i)
            now[i] = Piece::_stageCalls[i].load();
        return now;
    };
    // Differences of two snapshots are compared, so the test does not depend on what earlier tests
    // counted.
    auto delta = [](const std::array<int, Piece::StageCount>& a, const std::array<int, Piece::StageCount>& b) {
        std::array<int, Piece::StageCount> d{};
        for (int i = 0; i < Piece::StageCount; ++i)
            d[i] = b[i] - a[i];
        return d;
    };

    const auto start = calls();
    int slotsBuilt = 0;
    {
        QList<int> times;
        Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, &times);
        script.addBoard(board.get(), BOARD_FLAT);
        script.addFace(0);
        script.vectorBegin(bit.get(), 0, 0);
        script.vectorOptimal(64, 64, 4, 0);
        script.vectorOptimal(128, 64, 4, 0);
        script.vectorEnd();
        script.drill(0, bit.get(), 8, 192, 160, 8, 8);
        script.drill(0, bit.get(), 8, 256, 160, 8, 8);
        ASSERT_FALSE(script.data().isEmpty()) << script.errorText().toStdString();
        // Taken while the script is still alive and after data() has returned a result; the
        // variable outlives the block because the expected counts need it.
        slotsBuilt = script.slotCount();
    }
    const auto compiled = calls();
    const auto d = delta(start, compiled);
    // Each slot of the build writes its own program.
    ASSERT_GT(slotsBuilt, 0);
    // The two vectorOptimal calls lie between one vectorBegin and vectorEnd and make one vector
    // call per slot; the two drills make two. With 3 slots the row would be {0, 3, 6, 0, 0, 0}.
    const std::array<int, Piece::StageCount> expected = {0, slotsBuilt, 2 * slotsBuilt, 0, 0, 0};
    EXPECT_EQ(d, expected);

    {
        QList<int> times;
        Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, &times);
        script.addBoard(board.get(), BOARD_FLAT);
        script.addFace(0);
        script.drill(0, noWidth.get(), 16, 300, 160, 8, 8);
        EXPECT_TRUE(script.data().isEmpty());
    }
    const auto failed = delta(compiled, calls());
    // The failing drill must be counted at least once. The exact number is left open, while the
    // other rows have to stay at zero.
    EXPECT_GE(failed[2], 1);
    EXPECT_EQ(failed[0] + failed[1] + failed[3] + failed[4] + failed[5], 0);
}

} // namespace stagetabletest

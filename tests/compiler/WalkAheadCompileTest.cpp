// A board of many outlines compiled with its outlines walked ahead on helper
// threads and walked in their turns: the same program, the same face maps as
// the builder saw them and the same log, whatever mix of carvings the board
// holds (outlines that qualify and ones that do not, a relief, a drill, two
// bits), for one quality, for the two qualities at once and for G-code.
#include "GCodeFixture.h"
#include "PocketFixture.h"

#include "carving/Carving.h"
#include "carving/CarvingWalkAhead.h"
#include "carving/Cut.h"
#include "compiler/OperationGenerator.h"
#include "compiler/Script.h"
#include "constraints/Vertex.h"
#include "core/TykSettings.h"
#include "render/BoardRenderer.h"

#include "support/TestOutlines.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace walkaheadcompiletest {

namespace {

constexpr int Upi = 32;

// The messages of the compile in hand up to its program: those of the
// compiling thread in their order, those of helper threads (whose order
// among themselves is the scheduler's) apart.
struct CompileLog {
    std::mutex mutex;
    std::atomic<bool> on = false;
    QStringList ordered;
    QStringList helpers;
};

CompileLog& compileLog()
{
    static CompileLog log;
    return log;
}

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    CompileLog& log = compileLog();
    if (!log.on)
        return;
    std::lock_guard lock(log.mutex);
    (QThread::currentThread() == QCoreApplication::instance()->thread() ? log.ordered : log.helpers).append(text);
}

// The face maps as the compile's render left them for the builder.
struct Maps {
    std::vector<std::vector<float>> heights;
    std::vector<std::vector<quint16>> owners;
    bool operator==(const Maps&) const = default;
};

Maps mapsOf(const Board& board)
{
    Maps maps;
    for (const FaceGrid& g : board.grids) {
        const size_t cells = g.isEmpty() ? 0 : size_t(g.columns()) * g.rows();
        maps.heights.emplace_back(g.z.get(), g.z.get() + cells);
        maps.owners.emplace_back(g.owner.get(), g.owner.get() + cells);
    }
    return maps;
}

// The real builder, which takes the face maps and closes the log when the
// program is asked for: the render is over then and the preview's has not
// begun.
class WatchedScript : public Script {
public:
    WatchedScript(const Params& p, Board* board, Maps* maps)
        : Script(p.version, p.name, p.id1, p.id2, p.quality, p.times), board(board), maps(maps)
    {
    }
    QByteArray data() override
    {
        watch();
        return Script::data();
    }
    QList<QByteArray> multiData() override
    {
        watch();
        return Script::multiData();
    }

private:
    void watch()
    {
        *maps = mapsOf(*board);
        compileLog().on = false;
    }
    Board* board;
    Maps* maps;
};

struct Result {
    QList<QByteArray> programs;
    Maps maps;
    QStringList log;
    QStringList helperLog;
    QStringList gcode;
    int taken = 0;
};

class WalkAhead : public PocketTest::CompilingStockBits {
protected:
    void TearDown() override
    {
        CarvingWalkAhead::enabled = true;
        CarvingWalkAhead::awaitHelpers = false;
        QFile::remove(TykSettings::machinesDir() + QStringLiteral("/WalkMill.pp"));
        // No program files left for a later test's first compile to remove
        // (and log).
        QDir(gcodefx::gcodeFolder()).removeRecursively();
        CompilingStockBits::TearDown();
    }

    // A 10 x 7 in board: a dome relief, a grid of rectangles and circles
    // (two bits, some without the clean pass, depths of their own), and
    // outlines that are walked in their turns: one with a cut point along
    // it, an inset one, a conforming one over the dome, a profiled one, one
    // without a bit, and a drill. When `lone`, the dome and one rectangle.
    std::unique_ptr<Board> board(bool lone = false)
    {
        auto b = std::make_unique<Board>(Upi, 10 * Upi, 7 * Upi, 3 * Upi / 4, Board::Inches,
                                         QStringLiteral("Walk"), false, false, false, false);
        b->machineTarget = QStringLiteral("Tarvish2");
        b->setFilePath(QDir::current().filePath(QStringLiteral("Walk.hbp")));
        Bit* ball = stock("1/8\" Carving");
        Bit* mill = endMill();
        EXPECT_TRUE(ball && mill);
        constexpr int cells = 64;
        std::vector<float> grid(size_t(cells) * cells);
        for (int y = 0; y < cells; ++y)
            for (int x = 0; x < cells; ++x) {
                const double dx = (x - 31.5) / 32, dy = (y - 31.5) / 32;
                grid[size_t(y) * cells + x] = float(1000 * std::max(0.0, 1 - dx * dx - dy * dy));
            }
        const Pattern dome(QStringLiteral("dome"), cells, cells, grid.data(), 1000, 0, 0, cells, cells * cells);
        auto* relief = new Carving(b.get(), 0, dome, 6 * Upi, 3 * Upi, 3 * Upi, 3 * Upi, Upi / 4);
        relief->defaultCut->bit = ball;
        b->setPatternBit(ball, false);
        if (lone) {
            Carving* c = TestOutlines::rectangle(b.get(), 0, 0.5 * Upi, 0.5 * Upi, 4 * Upi, 3 * Upi);
            c->defaultCut->bit = mill;
            c->defaultCut->depth = 4;
            return b;
        }
        for (int k = 0; k < 24; ++k) {
            const double x = (0.3 + (k % 6) * 0.9) * Upi, y = (0.3 + (k / 6) * 0.8) * Upi;
            Carving* c = k % 5 == 3 ? TestOutlines::ellipse(b.get(), 0, x + 0.35 * Upi, y + 0.25 * Upi, 0.35 * Upi, 0.25 * Upi)
                                    : TestOutlines::rectangle(b.get(), 0, x, y, 0.7 * Upi, 0.5 * Upi);
            c->defaultCut->bit = k % 3 ? mill : ball;
            c->defaultCut->depth = 2 + k % 4;
            c->defaultCut->cleanPassEnabled = k % 4 != 1;
        }
        // Walked in their turns.
        Carving* sectioned = TestOutlines::rectangle(b.get(), 0, 0.3 * Upi, 4.5 * Upi, 2 * Upi, Upi);
        sectioned->defaultCut->bit = mill;
        sectioned->defaultCut->depth = 4;
        Cut* own = sectioned->makeCut();
        own->bit = ball;
        own->depth = 6;
        auto* at = new Vertex(sectioned, Vertex::DistancePoint, 1.3 * Upi, 4.5 * Upi);
        at->cut = own;
        at->inList = true;
        sectioned->vertices().insert(1, at);
        Carving* inset = TestOutlines::rectangle(b.get(), 0, 2.6 * Upi, 4.5 * Upi, 1.5 * Upi, Upi);
        inset->defaultCut->bit = mill;
        inset->defaultCut->depth = 4;
        inset->defaultCut->inset = 2;
        Carving* conforming = TestOutlines::rectangle(b.get(), 0, 6.5 * Upi, 3.5 * Upi, 2 * Upi, 2 * Upi);
        conforming->defaultCut->bit = ball;
        conforming->defaultCut->depth = 2;
        conforming->defaultCut->conform = true;
        Carving* profiled = TestOutlines::rectangle(b.get(), 0, 4.5 * Upi, 4.5 * Upi, Upi, Upi);
        profiled->defaultCut->bit = ball;
        profiled->defaultCut->depth = 5;
        profiled->defaultCut->profile = CutProfile::MidCurved;
        Carving* bare = TestOutlines::rectangle(b.get(), 0, 0.3 * Upi, 6 * Upi, Upi, 0.5 * Upi);
        bare->defaultCut->bit = nullptr;
        auto* drill = new Carving(b.get(), 0, Carving::Drill);
        auto* hole = new Vertex(drill, Vertex::OutlinePoint, 9 * Upi, 6.5 * Upi);
        drill->vertices().append(hole);
        hole->inList = true;
        drill->defaultCut->cutBit = mill;
        drill->defaultCut->diameter = 4;
        drill->defaultCut->depth = 6;
        return b;
    }

    // One compile of a fresh board; two qualities when `multi`.
    Result compile(bool ahead, bool multi, bool gcode, bool lone = false)
    {
        CarvingWalkAhead::enabled = ahead;
        // Every outline that qualifies is taken from the helpers, however
        // late they start on a loaded machine.
        CarvingWalkAhead::awaitHelpers = true;
        CarvingWalkAhead::taken = 0;
        auto b = board(lone);
        if (gcode) {
            EXPECT_TRUE(QDir().mkpath(TykSettings::machinesDir()));
            gcodefx::writeDefinition(QStringLiteral("WalkMill"), gcodefx::baseMachine());
            b->setGenerateGCodeOutput(true);
            b->setGCodeMachineType(QStringLiteral("WalkMill"));
        }
        // No program files of an earlier compile for this one to remove (and log).
        QDir(gcodefx::gcodeFolder()).removeRecursively();
        Result r;
        Board* raw = b.get();
        BoardScript::setFactory([&](const BoardScript::Params& p) -> BoardScript* {
            return new WatchedScript(p, raw, &r.maps);
        });
        compileLog().ordered.clear();
        compileLog().helpers.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepMessage);
        compileLog().on = true;
        QString error;
        if (multi)
            r.programs = b->compileMulti(error, 5);
        else
            r.programs = {b->compile(5, QStringLiteral("Walk"), QUALITY_GOOD, {0, 0, 0, 0}, error)};
        compileLog().on = false;
        b->settleRender();
        qInstallMessageHandler(before);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        for (QByteArray& p : r.programs)
            p = scriptfx::withoutTime(p);
        {
            std::lock_guard lock(compileLog().mutex);
            r.log = compileLog().ordered;
            r.helperLog = compileLog().helpers;
            r.helperLog.sort();
        }
        if (gcode)
            for (const QFileInfo& f : QDir(gcodefx::gcodeFolder()).entryInfoList(QDir::Files, QDir::Name))
                r.gcode << f.fileName() << gcodefx::linesOf(f.filePath());
        r.taken = CarvingWalkAhead::taken;
        CarvingWalkAhead::enabled = true;
        CarvingWalkAhead::awaitHelpers = false;
        return r;
    }
};

} // namespace

// The outlines walked ahead compile as when walked in turn. A lone outline
// is walked ahead too, while the relief is cut before its turn, and its plan
// made meanwhile.
TEST_F(WalkAhead, OutlinesWalkedAheadCompileAsOutlinesWalkedInTurn)
{
    struct Case {
        bool multi;
        bool gcode;
        bool lone;
        // The 24 rectangles and circles, and none of the others; or the lone one.
        int taken;
        const char* label;
    };
    for (const Case& k :
         {Case{false, false, false, 24, "one quality"}, Case{true, false, false, 24, "two qualities"},
          Case{false, true, false, 24, "G-code"}, Case{false, false, true, 1, "a lone outline"},
          Case{true, false, true, 1, "a lone outline, two qualities"}}) {
        SCOPED_TRACE(k.label);
        const Result inTurn = compile(false, k.multi, k.gcode, k.lone);
        const Result ahead = compile(true, k.multi, k.gcode, k.lone);
        ASSERT_EQ(inTurn.programs.size(), k.multi ? 2 : 1);
        for (const QByteArray& p : inTurn.programs)
            ASSERT_GT(p.size(), 1000);
        EXPECT_EQ(ahead.taken, k.taken);
        EXPECT_EQ(inTurn.taken, 0);
        EXPECT_TRUE(ahead.programs == inTurn.programs);
        EXPECT_TRUE(ahead.maps == inTurn.maps);
        EXPECT_FALSE(inTurn.maps.heights.empty() || inTurn.maps.heights[0].empty());
        EXPECT_EQ(ahead.log, inTurn.log);
        EXPECT_EQ(ahead.helperLog, inTurn.helperLog);
        EXPECT_EQ(ahead.gcode, inTurn.gcode);
        if (k.gcode) {
            EXPECT_GT(inTurn.gcode.size(), 100);
        }
    }
}

} // namespace walkaheadcompiletest

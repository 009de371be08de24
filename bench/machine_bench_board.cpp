// The small board the machine benchmark compiles through the real program
// builder: an 8 x 6 x 0.75 in newer-line board with a dome relief and a
// rectangle cut round it, both with a 1/8 in ball bit; for the compile's own
// figures, with more small rectangles cut in a grid over the board.
#include "bits/Bit.h"
#include "board/Board.h"
#include "board/BoardScript.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "compiler/Piece.h"
#include "compiler/Script.h"
#include "constraints/Vertex.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "render/BoardRenderer.h"
#include "render/RenderWalk.h"
#include "support/TestOutlines.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <memory>
#include <vector>

QByteArray compileDomeBoard(int quality, QString* error);
struct CompileTiming {
    double compile = 0, render = 0;       // wall seconds
    double compileCpu = 0, renderCpu = 0; // processor seconds of all the process's threads
};
bool timeCompileAndRender(int quality, int outlines, CompileTiming* timing, QStringList* stages,
                          QByteArray* program, QString* error);

namespace {

constexpr int kUpi = 32;

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "machine_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// A 1/8 in ball bit with feeds and stepovers for every quality.
void setUp(Bit& bit)
{
    Bit::Description& d = bit.description;
    d.id = 0;
    d.maxDepth = 1.0f;
    d.maxPass = 0.25f;
    d.plungeVel = 1.0f;
    d.rpm = 18000;
    d.cleanDepth = 0.02f;
    const int stepovers[] = {40, 25, 15, 10}; // Draft, Good, Best, Optimal
    for (int q = 0; q < int(std::size(d.carve)); ++q)
        d.carve[q] = {q < 4 ? stepovers[q] : 25, {2, 2, 0, 0, 0, 0}};
    d.vectorVel = {1.5f, 1.5f, 0, 0, 0, 0};
}

// An 8 x 6 x 0.75 in newer-line board: a dome relief of 5 x 4 in in the
// middle and a rectangle cut round it, both with the bit.
std::unique_ptr<Board> domeBoard(Bit* bit)
{
    auto board = std::make_unique<Board>(kUpi, 8 * kUpi, 6 * kUpi, 3 * kUpi / 4, Board::Inches,
                                         QStringLiteral("Dome"), false, false, false, false);
    board->machineTarget = QStringLiteral("Tarvish2");
    board->setFilePath(QStringLiteral("/tmp/Dome.tbn"));
    constexpr int w = 160, h = 128;
    std::vector<float> cells(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x - (w - 1) / 2.0f) / (w / 2.0f), dy = (y - (h - 1) / 2.0f) / (h / 2.0f);
            cells[size_t(y) * w + x] = 1000 * std::max(0.0f, 1 - dx * dx - dy * dy);
        }
    const Pattern dome(QStringLiteral("dome"), w, h, cells.data(), 1000, 0, 0, w, w * h);
    auto* relief = new Carving(board.get(), 0, dome, 1.5 * kUpi, 1 * kUpi, 5 * kUpi, 4 * kUpi, 0.25 * kUpi);
    relief->defaultCut->bit = bit;
    board->setPatternBit(bit, false);
    Carving* c = TestOutlines::rectangle(board.get(), 0, 1.0 * kUpi, 0.5 * kUpi, 6.0 * kUpi, 5.0 * kUpi);
    c->defaultCut->bit = bit;
    c->defaultCut->depth = 4;
    return board;
}

} // namespace

QByteArray compileDomeBoard(int quality, QString* error)
{
    ensureApp();
    BoardRenderer::install();
    Script::install();
    Bit bit(QStringLiteral("1/8 Ball"), Bit::BallnoseType, 0.125f, 0, 0);
    setUp(bit);
    auto board = domeBoard(&bit);
    const QByteArray bytes = board->compile(5, QStringLiteral("Dome"), QualityEnum(quality), {0, 0, 0, 0}, *error);
    BoardScript::setFactory({});
    return bytes;
}

// The dome board with `outlines` more rectangles of 0.15 x 0.1 in cut 4 units deep in a grid
// over the board: the seconds of one render of its faces at the compile resolution (the
// reference), then of one compile at the quality, the generators' time table of it and the
// program it made. Beside the wall clock, the processor time of the whole process (the
// compile's render runs on a thread of its own): on a loaded machine the wall clock also
// counts the waits for a core.
bool timeCompileAndRender(int quality, int outlines, CompileTiming* timing, QStringList* stages,
                          QByteArray* program, QString* error)
{
    ensureApp();
    BoardRenderer::install();
    Script::install();
    Bit bit(QStringLiteral("1/8 Ball"), Bit::BallnoseType, 0.125f, 0, 0);
    setUp(bit);
    auto board = domeBoard(&bit);
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(outlines)))));
    const double pitchX = 7.6 * kUpi / columns, pitchY = 5.6 * kUpi / columns;
    for (int i = 0; i < outlines; ++i) {
        Carving* c = TestOutlines::rectangle(board.get(), 0, 0.2 * kUpi + (i % columns) * pitchX,
                                             0.2 * kUpi + (i / columns) * pitchY, 0.15 * kUpi, 0.1 * kUpi);
        c->defaultCut->bit = &bit;
        c->defaultCut->depth = 4;
    }
    using Clock = std::chrono::steady_clock;
    if (!board->setResolutionSubsampleFactor(board->compileSsf(), false)) {
        *error = QStringLiteral("the grids of the compile resolution do not fit");
        return false;
    }
    const auto renderFaces = [&] {
        for (int f = 0; f < Board::FaceCount; ++f) {
            FaceGrid& g = board->grids[f];
            if (g.isEmpty())
                continue;
            const size_t cells = static_cast<size_t>(g.columns()) * g.rows();
            std::fill(g.z.get(), g.z.get() + cells, 0.0f);
            std::fill(g.owner.get(), g.owner.get() + cells, quint16(0));
            board->setDirty();
            RenderWalk::renderFace(*board, static_cast<Board::Face>(f), false, nullptr);
        }
    };
    // One render outside the timing builds the transformed relief the later
    // renders (the compile's own too) share.
    renderFaces();
    const double c0 = processSeconds();
    const auto t0 = Clock::now();
    renderFaces();
    const auto r1 = Clock::now();
    const double rc1 = processSeconds();
    // A render in the program frees the paths it retired as it ends; the
    // faces rendered here directly leave theirs, which the end of the
    // compile's render would free with its own: they go before it is timed.
    SmPath::flushRetired();
    const auto t1 = Clock::now();
    const double c1 = processSeconds();
    Piece::resetStages();
    const QByteArray bytes =
        board->compile(5, QStringLiteral("Dome"), QualityEnum(quality), {0, 0, 0, 0}, *error);
    const auto t2 = Clock::now();
    const double c2 = processSeconds();
    *stages = Piece::reportStages();
    BoardScript::setFactory({});
    timing->render = std::chrono::duration<double>(r1 - t0).count();
    timing->compile = std::chrono::duration<double>(t2 - t1).count();
    timing->renderCpu = rc1 - c0;
    timing->compileCpu = c2 - c1;
    *program = bytes;
    return !bytes.isEmpty() && error->isEmpty();
}

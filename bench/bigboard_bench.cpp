// The big board a user opens: 48 x 24 in at 256 units per inch with 12 reliefs and 400
// outlines, made here by code and saved as a project file once. Two figures, each against a
// reference in the same run (HB_BIGBOARD_COPY=path keeps a copy of the project):
// - opening it (the project read into a board) and rendering it once at the factor the view
//   starts with, over reading the file's bytes and the same render: at most 2;
// - the peak resident memory of a render at full resolution, over the bytes of the grids it
//   fills (the process's peak resident size, reset just before the grids are made): at most
//   1.5;
// - the same of a compile at Good, over the bytes of the grids at the compile resolution it
//   works on: at most 1.5.
#include "render/BoardRenderer.h"
#include "render/RenderWalk.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "board/BoardScript.h"
#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "compiler/Script.h"
#include "constraints/Vertex.h"
#include "patterns/Pattern.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Upi = 256;
constexpr int Width = 48 * Upi;
constexpr int Height = 24 * Upi;
constexpr int Thickness = Upi * 3 / 4;
constexpr int Reliefs = 12;
constexpr int Outlines = 400;
constexpr int ReliefSide = 1024; // cells of each relief's pattern: 4 MiB of heights

double seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A resident-size line of /proc/self/status ("VmRSS", "VmHWM"), in bytes; -1 when unread.
double statusBytes(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    double bytes = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            bytes = std::atof(line + n + 1) * 1024.0;
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

// Sets the process's peak resident size back to its present size (Linux: "5" to clear_refs).
bool resetPeak()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

Carving* outline(Board& board, double x0, double y0, double x1, double y1, Bit* bit)
{
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    const QPointF corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const QPointF& p : corners) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    c->defaultCut->bit = bit;
    c->defaultCut->depth = 8;
    return c;
}

// The board: reliefs (a rippled dome each) in a row of six along the top and bottom halves,
// outlines in a grid over the whole board.
std::unique_ptr<Board> makeBoard(Bit* bit)
{
    auto board = std::make_unique<Board>(Upi, Width, Height, Thickness, Board::Inches, "big", false, false,
                                         false, false);
    Board& b = *board;
    for (int i = 0; i < Reliefs; ++i) {
        Pattern dome(QStringLiteral("dome %1").arg(i));
        const int n = ReliefSide;
        dome.body = new Pattern::Data(n, n, nullptr, true);
        dome.body->depth = 1000;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double r = std::hypot(x - n / 2.0, y - n / 2.0) / (n / 2.0);
                dome.body->grid[y * n + x] =
                    r < 1 ? static_cast<float>(800 * std::sqrt(1 - r * r) + 100 * std::sin(r * (10 + i)))
                          : 0.0f;
            }
        const double w = Width / 7.0, h = Height / 2.5;
        // A quarter of an inch deep, so that a compile has rasters to carve.
        new Carving(&b, 0, dome, w * 0.25 + (i % 6) * w * 1.1, Height * (i < 6 ? 0.05 : 0.55), w, h,
                    Upi / 4.0);
    }
    const int columns = 25, rows = Outlines / columns;
    const double pitchX = double(Width) / columns, pitchY = double(Height) / rows;
    for (int i = 0; i < Outlines; ++i) {
        const double x = (i % columns) * pitchX + pitchX * 0.2, y = (i / columns) * pitchY + pitchY * 0.2;
        outline(b, x, y, x + pitchX * 0.5, y + pitchY * 0.5, bit);
    }
    return board;
}

long long gridBytes(const Board& b)
{
    long long bytes = 0;
    for (int f = 0; f < Board::FaceCount; ++f) {
        const FaceGrid& g = b.grids[f];
        if (!g.isEmpty())
            bytes += static_cast<long long>(g.columns()) * g.rows() * (sizeof(float) + sizeof(quint16));
    }
    return bytes;
}

void renderAll(Board& b)
{
    for (int f = 0; f < Board::FaceCount; ++f) {
        if (b.grids[f].isEmpty())
            continue;
        b.setDirty();
        RenderWalk::renderFace(b, static_cast<Board::Face>(f), false, nullptr);
    }
}

struct Saved {
    QTemporaryDir dir;
    QString path;
    Bit bit;
    // The reliefs' bit for a compile: rasters are carved with a ball nose.
    Bit ball{QStringLiteral("1/8 Ball"), Bit::BallnoseType, 0.125f, 0, 0};
    bool ok = false;
};

// Feeds and stepovers for every quality, which a compile needs.
void setFeeds(Bit::Description& d)
{
    d.maxPass = 0.25f;
    d.plungeVel = 1.0f;
    d.rpm = 18000;
    for (auto& carve : d.carve)
        carve = {25, {2, 2, 0, 0, 0, 0}};
    d.vectorVel = {1.5f, 1.5f, 0, 0, 0, 0};
}

// The project file, written once for the run.
Saved& saved()
{
    static Saved s;
    static bool made = false;
    if (!made) {
        made = true;
        BoardRenderer::install();
        Bit::Description& d = s.bit.description;
        d.toolType = Bit::Endmill;
        d.diameter = 1 / 8.0f;
        d.maxDepth = 0.5f;
        setFeeds(d);
        Bit::Description& b = s.ball.description;
        b.maxDepth = 1.0f;
        b.cleanDepth = 0.02f;
        setFeeds(b);
        s.path = s.dir.filePath(QStringLiteral("big.hbp"));
        std::unique_ptr<Board> board = makeBoard(&s.bit);
        QString error;
        s.ok = ProjectFile::save(board.get(), s.path, &error);
        if (!s.ok)
            std::fprintf(stderr, "bigboard: save failed: %s\n", qPrintable(error));
        // HB_BIGBOARD_COPY=path keeps a copy of the project, to open it in the program.
        const QString copy = qEnvironmentVariable("HB_BIGBOARD_COPY");
        if (s.ok && !copy.isEmpty() && !QFile::copy(s.path, copy))
            std::fprintf(stderr, "bigboard: cannot copy the project to %s\n", qPrintable(copy));
    }
    return s;
}

// The run's project opened, or null with the run marked failed.
std::unique_ptr<Board> openSaved(benchmark::State& state, const Saved& s)
{
    QString error;
    std::unique_ptr<Board> board(ProjectFile::open(s.path, &error));
    if (!board)
        state.SkipWithError(("open failed: " + error.toStdString()).c_str());
    return board;
}

// The process's resident size now, from which its peak is measured again; -1 with the run
// marked failed.
double restartPeak(benchmark::State& state)
{
    const double before = statusBytes("VmRSS");
    if (before >= 0 && resetPeak())
        return before;
    state.SkipWithError("the process's resident size cannot be read or reset");
    return -1;
}

void OpenOverReadAndRender(benchmark::State& state)
{
    Saved& s = saved();
    if (!s.ok) {
        state.SkipWithError("the project could not be saved");
        return;
    }
    // Each round: the read, then the open and the render; the figure is the median of the
    // rounds' (open + render) / (read + render), in wall time with processor time beside it.
    std::vector<BenchStats::Span> opens, reads, renders, works, references;
    for (auto _ : state) {
        BenchStats::Stopwatch readWatch;
        readWatch.start();
        QFile file(s.path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the project could not be read");
            return;
        }
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
        readWatch.stop();
        state.counters["file_MiB"] = double(bytes.size()) / (1 << 20);

        BenchStats::Stopwatch openWatch;
        openWatch.start();
        std::unique_ptr<Board> board = openSaved(state, s);
        if (!board)
            return;
        openWatch.stop();
        // The first frame: one render at the factor the view starts with.
        if (!board->setResolutionSubsampleFactor(board->sizeBasedPreviewSsf(), false)) {
            state.SkipWithError("the preview grids do not fit");
            return;
        }
        BenchStats::Stopwatch renderWatch;
        renderWatch.start();
        renderAll(*board);
        renderWatch.stop();
        const BenchStats::Span open = openWatch.elapsed, read = readWatch.elapsed, render = renderWatch.elapsed;
        opens.push_back(open);
        reads.push_back(read);
        renders.push_back(render);
        works.push_back({open.wall + render.wall, open.cpu + render.cpu});
        references.push_back({read.wall + render.wall, read.cpu + render.cpu});
        state.SetIterationTime(open.wall + render.wall);
    }
    const BenchStats::Comparison c = BenchStats::summarize(works, references);
    state.counters["open_s"] = BenchStats::summarize(opens, reads).work.wall;
    state.counters["read_s"] = BenchStats::summarize(opens, reads).reference.wall;
    state.counters["render_s"] = BenchStats::summarize(renders, reads).work.wall;
    BenchReport::ratio(state, "48x24 open and render over read and render", c,
                       "the file's bytes read and the same render", BenchReport::GoalEnum::AtMost, 2);
}

void FullRenderPeakOverGrids(benchmark::State& state)
{
    Saved& s = saved();
    if (!s.ok) {
        state.SkipWithError("the project could not be saved");
        return;
    }
    double ratio = 0;
    for (auto _ : state) {
        std::unique_ptr<Board> board = openSaved(state, s);
        if (!board)
            return;
        const double before = restartPeak(state);
        if (before < 0)
            return;
        const auto t0 = Clock::now();
        if (!board->setResolutionSubsampleFactor(1, false)) {
            state.SkipWithError("the full-resolution grids do not fit");
            return;
        }
        renderAll(*board);
        state.SetIterationTime(seconds(t0));
        const double peak = statusBytes("VmHWM");
        const long long grids = gridBytes(*board);
        state.counters["grids_MiB"] = double(grids) / (1 << 20);
        state.counters["peak_MiB"] = (peak - before) / (1 << 20);
        ratio = grids > 0 ? (peak - before) / double(grids) : 0;
    }
    BenchReport::atMost(state, "48x24 full render peak over grid bytes", ratio, "bytes of the grids it fills",
                        1.5);
}

// The peak of a compile at Good as the program makes it: from the factor the view starts with,
// the board goes to the compile resolution, whose grids are the bytes it is held to, renders,
// builds the program, goes back and draws its preview again.
void CompilePeakOverGrids(benchmark::State& state)
{
    Saved& s = saved();
    if (!s.ok) {
        state.SkipWithError("the project could not be saved");
        return;
    }
    Script::install();
    double ratio = 0;
    for (auto _ : state) {
        std::unique_ptr<Board> board = openSaved(state, s);
        if (!board)
            return;
        board->machineTarget = QStringLiteral("Tarvish2");
        // The run's bits with their feeds: the ball nose for the reliefs, the end mill for the
        // outlines (a bit read back from the project is the library's by its id).
        for (int f = 0; f < Board::FaceCount; ++f) {
            CarvingNodeIterator it(board->roots[f], CarvingNodeIterator::CarvingsOnly);
            for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
                auto* c = static_cast<Carving*>(n);
                c->defaultCut->bit = c->carvingType() == Carving::PatternCarving ? &s.ball : &s.bit;
            }
        }
        board->setPatternBit(&s.ball, false);
        // The grids of the compile resolution, measured before the peak is reset; the board then
        // goes back to the factor the view starts with, which a compile leaves and returns to.
        if (!board->setResolutionSubsampleFactor(board->compileSsf(), false)) {
            state.SkipWithError("the grids of the compile resolution do not fit");
            return;
        }
        const long long grids = gridBytes(*board);
        if (!board->setResolutionSubsampleFactor(board->sizeBasedPreviewSsf(), false)) {
            state.SkipWithError("the preview grids do not fit");
            return;
        }
        renderAll(*board);
        const double before = restartPeak(state);
        if (before < 0)
            return;
        QString error;
        const auto t0 = Clock::now();
        const QByteArray program =
            board->compile(5, QStringLiteral("big"), QUALITY_GOOD, {0, 0, 0, 0}, error);
        // With the preview it draws again for the view afterwards.
        board->settleRender();
        state.SetIterationTime(seconds(t0));
        const double peak = statusBytes("VmHWM");
        BoardScript::setFactory({});
        if (program.isEmpty()) {
            state.SkipWithError(("compile failed: " + error.toStdString()).c_str());
            return;
        }
        state.counters["program_MiB"] = double(program.size()) / (1 << 20);
        state.counters["grids_MiB"] = double(grids) / (1 << 20);
        state.counters["peak_MiB"] = (peak - before) / (1 << 20);
        ratio = grids > 0 ? (peak - before) / double(grids) : 0;
    }
    BenchReport::atMost(state, "48x24 Good compile peak over grid bytes", ratio,
                        "bytes of the grids at the compile resolution", 1.5);
}

} // namespace

BENCHMARK(OpenOverReadAndRender)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FullRenderPeakOverGrids)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CompilePeakOverGrids)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

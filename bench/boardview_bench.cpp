// The board view on a large board: face 0 a 4096 x 4096 relief with a
// cut-through patch, drawn by BoardWin::drawBoard into a 1280 x 800 frame at
// the coarse step of render qualities 0 (step 3) and 3 (step 5) and the good
// step 1, whole (the board fitted to the frame) and zoomed (about one cell to
// a pixel, a sixteenth of the large board); the same passes of a 1024 x 1024
// board of the same relief; the anchor is the full field as 2 x 4095 x 4095
// flat triangles. Targets: a pass at step s on the large board at least
// s x s / 2 times faster than the anchor; at most 1.3 times the same pass
// (same frame, step and zoom) of the 1024 board, whole and zoomed alike, so
// that what a pass costs is bounded by the frame, not by the board; zoomed at
// most 1.2 times whole at the same step. Picking: mapCoord at 1,000 random
// pixels with 5,000 handles registered, against the same ray tests in a plain
// loop, on the large board and on a 256 x 256 one (p50 and p95 as counters).
#include "views/BoardWin.h"

#include "board/Board.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>

#include "BenchReport.h"
#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int Size = 4096;
// The board a large board's passes are set against.
constexpr int SmallSize = 1024;

class BenchBoardView : public BoardWin {
public:
    BenchBoardView() : BoardWin(nullptr, "bench") {}

    // One pass of the board at the scale; picks recorded as a coarse pass does.
    // Its surfaces are drawn: a frame whose view is unchanged would copy back
    // the picture kept from the last and draw no surface at all.
    bool pass(float scale, int step)
    {
        m_picturesBroken = true;
        m_viewScale = scale;
        m_panX = m_panY = 0.0f;
        setupProjection();
        glLoadIdentity();
        setupLighting();
        setupView(true, true);
        setColor(White, true);
        m_recordPicks = true;
        pickClear();
        const bool done = drawBoard(board(), 0, step, step, false, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
        m_recordPicks = false;
        endDraw();
        return done;
    }

    void anchor(float scale)
    {
        m_viewScale = scale;
        setupProjection();
        glLoadIdentity();
        setupLighting();
        setupView(true, true);
        setLighting(true);
        glTranslatef(-Size / 2.0f, -Size / 2.0f, 0.0f);
        glNormal3f(0, 0, 1);
        for (int r = 0; r + 1 < Size; ++r) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int c = 0; c < Size; ++c) {
                glVertex3f(float(c), float(r), 0.0f);
                glVertex3f(float(c), float(r + 1), 0.0f);
            }
            glEnd();
        }
    }

    // Registers spheres as the figure drawing does with its handles.
    void addHandles(int count, int W, int H)
    {
        m_recordPicks = true;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-W / 2.0f, W / 2.0f), y(-H / 2.0f, H / 2.0f);
        for (int i = 0; i < count; ++i)
            pickSphere(4, x(rng), y(rng), 2, 2, nullptr);
        m_recordPicks = false;
    }
    int rawPick(int x, int y) { return pick(x, y); }
};

struct Fixture {
    std::unique_ptr<BenchBoardView> view;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<Board> board;
};

// The large board, the 1024 board of the passes and the 256 board of the picking.
Fixture fixtures[3];

// The views and their frame buffers must go while the application still
// stands (statics die after it); the application runs this as it closes.
void releaseFixtures()
{
    for (Fixture& g : fixtures) {
        if (g.view) {
            g.view->makeCurrent();
            g.fbo.reset();
            g.view->doneCurrent();
        }
        g.view.reset();
        g.board.reset();
    }
}

Fixture& fixture(int size)
{
    Fixture& g = fixtures[size == Size ? 0 : size == SmallSize ? 1 : 2];
    if (g.view)
        return g;
    static const bool released = [] {
        qAddPostRoutine(releaseFixtures);
        return true;
    }();
    (void)released;
    g.board = std::make_unique<Board>(128, size, size, 96, Board::Inches, QStringLiteral("bench"), false, false,
                                      false, false);
    g.board->fullResPreview = 1;
    FaceGrid& grid = g.board->grids[0];
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            grid.z[size_t(r) * grid.columns() + c] =
                float(16.0 * (4.0 + 2.0 * std::sin(c / 60.0) * std::cos(r / 45.0)));
    for (int r = size * 3 / 8; r < size / 2; ++r)
        for (int c = size * 3 / 8; c < size * 9 / 16; ++c)
            grid.z[size_t(r) * grid.columns() + c] = -1.0f;
    g.view = std::make_unique<BenchBoardView>();
    g.view->notOwner = true;
    g.view->setBoard(g.board.get());
    g.view->setCubeShown(false);
    g.view->enableOrtho(true);
    g.view->resize(1280, 800);
    g.view->show();
    QElapsedTimer t;
    t.start();
    while (g.view->viewWidth() != 1280 && t.elapsed() < 10000)
        QCoreApplication::processEvents();
    g.view->makeCurrent();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    g.fbo = std::make_unique<QOpenGLFramebufferObject>(1280, 800, format);
    g.fbo->bind();
    glViewport(0, 0, 1280, 800);
    // Twice, so that the faces in front are known.
    g.view->pass(800.0f / size, 8);
    g.view->pass(800.0f / size, 8);
    return g;
}

// Whole: the board fitted to the frame's height. Zoomed: about one cell to a
// pixel whatever the board (a sixteenth of the large board fills the frame;
// the 1024 board shows its full width and most of its height).
float scaleFor(bool zoomed, int size = Size)
{
    return zoomed ? float(std::sqrt(1280.0 * 800.0) / 1024.0) : 800.0f / float(size);
}

using Clock = std::chrono::steady_clock;

// p95 of mapCoord on the small board, for the large one.
double smallP95 = 0;

// Each step drawn whole and zoomed on both boards, against the full-field
// anchor and against each other, in interleaved rounds: a round draws the
// anchor once and then every pass (the order of the passes turned over from
// one round to the next); each figure is the median of the rounds' wall-time
// ratios. Every pass is drawn once before the rounds, so that each timed pass
// redraws a view whose tiles are built; each board's view is made current and
// its frame buffer bound before its pass is timed. Targets: x_anchor, the
// anchor's time over the large board's pass, at least s x s / 2; the large
// board's pass over the 1024 board's, at most 1.3; the large board's zoomed
// pass over its whole one, at most 1.2. Shown: x_whole, the whole pass's time
// over the zoomed one's. Counters: the surface triangles of each pass.
void BoardPasses(benchmark::State& state)
{
    Fixture* boards[2] = {&fixture(Size), &fixture(SmallSize)};
    struct Pass {
        int size;
        int step;
        bool zoomed;
        std::vector<BenchStats::Span> runs;
        size_t triangles = 0;
    };
    std::vector<Pass> passes;
    for (int size : {Size, SmallSize})
        for (int step : {3, 5, 1})
            for (bool zoomed : {false, true})
                passes.push_back({size, step, zoomed, {}});
    const auto on = [&](const Pass& p) -> Fixture& {
        Fixture& f = *boards[p.size == Size ? 0 : 1];
        f.view->makeCurrent();
        f.fbo->bind();
        glViewport(0, 0, 1280, 800);
        return f;
    };
    const auto find = [&](int size, int step, bool zoomed) -> const Pass& {
        return *std::find_if(passes.begin(), passes.end(), [&](const Pass& w) {
            return w.size == size && w.step == step && w.zoomed == zoomed;
        });
    };
    const int rounds = 5;
    std::vector<BenchStats::Span> anchorRuns;
    for (auto _ : state) {
        for (Pass& p : passes) {
            Fixture& f = on(p);
            f.view->pass(scaleFor(p.zoomed, p.size), p.step);
            glFinish();
        }
        for (int r = 0; r < rounds; ++r) {
            Fixture& large = *boards[0];
            large.view->makeCurrent();
            large.fbo->bind();
            glViewport(0, 0, 1280, 800);
            anchorRuns.push_back(BenchStats::timeRun([&] {
                large.view->anchor(scaleFor(false));
                glFinish();
            }));
            for (size_t k = 0; k < passes.size(); ++k) {
                Pass& p = passes[r % 2 ? passes.size() - 1 - k : k];
                Fixture& f = on(p);
                const size_t before = f.view->surfaceTrianglesDrawn();
                p.runs.push_back(BenchStats::timeRun([&] {
                    f.view->pass(scaleFor(p.zoomed, p.size), p.step);
                    glFinish();
                }));
                p.triangles = f.view->surfaceTrianglesDrawn() - before;
            }
        }
    }
    for (const Pass& p : passes) {
        const std::string step = "step " + std::to_string(p.step);
        const std::string name = step + (p.zoomed ? " zoomed" : " whole");
        if (p.size != Size) {
            state.counters[name + " 1024 surface_triangles"] = double(p.triangles);
            continue;
        }
        state.counters[name + " surface_triangles"] = double(p.triangles);
        BenchReport::ratio(state, name + " x_anchor", BenchStats::summarize(p.runs, anchorRuns, true),
            "the full field as flat triangles", BenchReport::GoalEnum::AtLeast, p.step * p.step / 2.0);
        BenchReport::ratio(state, name + " 4096 over 1024", BenchStats::summarize(p.runs, find(SmallSize, p.step, p.zoomed).runs),
            "the same pass of a 1024 x 1024 board", BenchReport::GoalEnum::AtMost, 1.3);
        if (!p.zoomed)
            continue;
        const Pass& whole = find(Size, p.step, false);
        BenchReport::ratio(state, step + " zoomed over whole", BenchStats::summarize(p.runs, whole.runs),
            "the whole pass at the same step", BenchReport::GoalEnum::AtMost, 1.2);
        BenchReport::ratio(state, step + " zoomed x_whole", BenchStats::summarize(p.runs, whole.runs, true),
            "the whole pass at the same step", BenchReport::GoalEnum::None, 0);
    }
}

void percentiles(benchmark::State& state, std::vector<double>& times, const char* prefix)
{
    std::sort(times.begin(), times.end());
    if (times.empty())
        return;
    state.counters[std::string(prefix) + "p50_us"] = times[times.size() / 2] * 1e6;
    state.counters[std::string(prefix) + "p95_us"] = times[times.size() * 95 / 100] * 1e6;
}

void Picking(benchmark::State& state)
{
    const int size = int(state.range(0));
    Fixture& f = fixture(size);
    f.fbo->bind();
    f.view->pass(800.0f / size, 8);
    f.view->addHandles(5000, size, size);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(0, 1279), y(0, 799);
    std::vector<QPoint> points(1000);
    for (QPoint& p : points)
        p = {x(rng), y(rng)};
    std::vector<double> mapped, plain;
    for (auto _ : state) {
        mapped.clear();
        plain.clear();
        for (const QPoint& p : points) {
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(f.view->mapCoord(p.x(), p.y(), f.board.get(), -1));
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(f.view->rawPick(p.x(), p.y()));
            const auto t2 = Clock::now();
            mapped.push_back(std::chrono::duration<double>(t1 - t0).count());
            plain.push_back(std::chrono::duration<double>(t2 - t1).count());
        }
    }
    percentiles(state, mapped, "mapCoord_");
    percentiles(state, plain, "rays_");
    if (mapped.empty() || plain.empty())
        return;
    // Targets: p95 at most 2 x the plain loop's; the large board within 1.2 x
    // of the small one.
    const double p95 = mapped[mapped.size() * 95 / 100];
    const double rays = plain[plain.size() * 95 / 100];
    if (rays > 0)
        BenchReport::atMost(state, "picking " + std::to_string(size) + " p95", p95 / rays,
                            "the same ray tests in a plain loop", 2);
    if (size != Size)
        smallP95 = p95;
    else if (smallP95 > 0)
        BenchReport::atMost(state, "picking large over small p95", p95 / smallP95, "the 256 x 256 board",
                            1.2);
}

} // namespace

// In this order: the small board's picking before the large one's.
BENCHMARK(BoardPasses)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Picking)->Arg(256)->Arg(Size)->ArgNames({"size"})->Unit(benchmark::kMillisecond)->Iterations(3);

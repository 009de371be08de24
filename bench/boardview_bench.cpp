// The board view on a large board: face 0 a 4096 x 4096 relief with a
// cut-through patch, drawn by BoardWin::drawBoard into a 1280 x 800 frame at
// the coarse step of render qualities 0 (step 3) and 3 (step 5) and the good
// step 1, whole and zoomed to about a sixteenth; the anchor is the full field
// as 2 x 4095 x 4095 flat triangles. Targets: a coarse pass at step s at least
// s x s / 2 times faster than the anchor. The zoomed pass's time against the
// whole pass's at the same step is reported: both draw no finer than the
// screen shows (the board view's frame budget on software GL), so that each
// costs about what its pixels cost, however many cells are in view. Picking:
// mapCoord at 1,000 random pixels with 5,000 handles registered, against the
// same ray tests in a plain loop, on this board and on a 256 x 256 one (p50
// and p95 as counters).
#include "views/BoardWin.h"

#include "board/Board.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int Size = 4096;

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

Fixture fixtures[2];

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
    Fixture& g = fixtures[size == Size ? 0 : 1];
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

float scaleFor(bool zoomed)
{
    return zoomed ? float(std::sqrt(1280.0 * 800.0) / 1024.0) : 800.0f / Size;
}

using Clock = std::chrono::steady_clock;

// Mean wall milliseconds of the runs before, so that later runs report their
// ratio to them: the anchor, and each step drawn whole.
double anchorMs = 0;
std::map<int, double> wholeMs;
// p95 of mapCoord on the small board, for the large one.
double smallP95 = 0;

double meanMs(const std::vector<double>& seconds)
{
    double sum = 0;
    for (double t : seconds)
        sum += t;
    return seconds.empty() ? 0 : 1000 * sum / double(seconds.size());
}

void FullFieldAnchor(benchmark::State& state)
{
    Fixture& f = fixture(Size);
    f.fbo->bind();
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.view->anchor(scaleFor(false));
        glFinish();
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    anchorMs = meanMs(times);
}

// Counters: x_anchor the anchor's time over this pass's (target s x s / 2),
// x_whole for a zoomed pass the whole pass's time at the same step over this
// one's (reported).
void BoardPass(benchmark::State& state)
{
    Fixture& f = fixture(Size);
    const int step = int(state.range(0));
    const bool zoomed = state.range(1) != 0;
    f.fbo->bind();
    std::vector<double> times;
    const size_t trianglesBefore = f.view->surfaceTrianglesDrawn();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.view->pass(scaleFor(zoomed), step);
        glFinish();
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    if (!times.empty())
        state.counters["surface_triangles"] =
            double(f.view->surfaceTrianglesDrawn() - trianglesBefore) / double(times.size());
    const double ms = meanMs(times);
    if (ms <= 0)
        return;
    if (anchorMs > 0) {
        BenchReport::atLeast(state,
                             "step " + std::to_string(step) + (zoomed ? " zoomed" : " whole") + " x_anchor",
                             anchorMs / ms, "the full field as flat triangles", step * step / 2.0);
    }
    if (!zoomed)
        wholeMs[step] = ms;
    else if (wholeMs.count(step))
        BenchReport::shown(state, "step " + std::to_string(step) + " zoomed x_whole", wholeMs[step] / ms,
                           "the whole pass at the same step");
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

// In this order: the anchor and the whole passes before the runs that report
// their ratio to them, the small board's picking before the large one's.
BENCHMARK(FullFieldAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BoardPass)
    ->ArgsProduct({{3, 5, 1}, {0, 1}})
    ->ArgNames({"step", "zoomed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Picking)->Arg(256)->Arg(Size)->ArgNames({"size"})->Unit(benchmark::kMillisecond)->Iterations(3);

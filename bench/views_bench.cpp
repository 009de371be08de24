// The board view's frames on Mesa's llvmpipe with two threads, each against a
// reference drawn in the same run: flat triangles of the same count and screen
// area from one buffer, one draw call.
//
// - FieldIntoView: a 4096 x 4096 height field fitted into a 1600 x 1000 view
//   (the surface tiles built; this is a repaint). Target: at most 1.5 x the
//   flat triangles.
// - DragFrame: a 12 x 8 in board at its default resolution, the frame the view
//   draws while a figure on it is dragged (the coarse pass; moves do not
//   re-render the board, so the surfaces come from the view's kept picture).
//   Target: p95 at most 50 ms, reported over the flat-triangle frame of the
//   same view (as many triangles as its surfaces, drawn every frame).
// - EditToFinal: a relief on that board moved, rendered by the board's
//   renderer, and drawn coarse then fine: the time to the final frame over
//   the render of the changed rows alone, reported.
// - EditInBackground: the same edit rendered in the background as the window
//   does it: the longest the GUI thread is held at a time, over the in-line
//   render, reported.
#include "views/BoardWin.h"

#include "render/ActiveBandRender.h"
#include "render/BoardRenderer.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Read by llvmpipe when the first context is made: before main.
[[maybe_unused]] const bool twoThreads = qputenv("LP_NUM_THREADS", "2");

constexpr int ViewW = 1600, ViewH = 1000;

double elapsedMs(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

class BenchView : public BoardWin {
public:
    BenchView() : BoardWin(nullptr, "bench") {}

    // The pass set-up of a frame at the scale, with no pan.
    void frame(float scale, bool ortho)
    {
        m_viewScale = scale;
        m_panX = m_panY = 0.0f;
        enableOrtho(ortho);
        setupProjection();
        glLoadIdentity();
        setupLighting();
        setupView(true, true);
        setColor(White, true);
    }

    // A height field centred in the view.
    void field(const std::vector<float>& grid, int size)
    {
        glPushMatrix();
        glTranslatef(-size / 2.0f, -size / 2.0f, 0.0f);
        drawSurface(grid.data(), size, size, 4, -1.0f / 16.0f, -1.0f, 1, 1, nullptr, false, false, true);
        glPopMatrix();
        endDraw();
    }

    // One pass of the board as the view draws it, at the step (the fast
    // step's is the coarse pass), picks recorded.
    void boardPass(int step)
    {
        m_recordPicks = true;
        pickClear();
        draw(step, step, false);
        m_recordPicks = false;
        endDraw();
    }
};

// Flat lit triangles in one buffer: an n x n grid of quads over the square
// from (x0, y0) of side `side`, with the surfaces' vertex layout.
class FlatTriangles {
public:
    void build(int n, float x0, float y0, float w, float h)
    {
        QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
        std::vector<float> v;
        v.reserve(size_t(n + 1) * (n + 1) * 8);
        for (int r = 0; r <= n; ++r)
            for (int c = 0; c <= n; ++c)
                v.insert(v.end(), {x0 + w * c / n, y0 + h * r / n, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
        std::vector<unsigned> idx;
        idx.reserve(size_t(n) * n * 6);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const unsigned a = unsigned(r * (n + 1) + c), b = a + unsigned(n + 1);
                idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        if (!vbo)
            f->glGenBuffers(1, &vbo);
        if (!ibo)
            f->glGenBuffers(1, &ibo);
        f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(),
                        GL_STATIC_DRAW);
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        count = GLsizei(idx.size());
    }

    void draw() const
    {
        QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
        glEnable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
        f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 32, nullptr);
        glNormalPointer(GL_FLOAT, 32, reinterpret_cast<const void*>(12));
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisable(GL_NORMALIZE);
    }

    static int sideFor(size_t triangles) { return std::max(1, int(std::lround(std::sqrt(triangles / 2.0)))); }

    unsigned vbo = 0, ibo = 0;
    GLsizei count = 0;
};

struct Fixture {
    std::unique_ptr<BenchView> view;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

Fixture* s_fixture = nullptr;

// The view and its frame buffer go while the application still stands (a
// GL widget destroyed after it crashes the exit).
void dropFixture()
{
    if (!s_fixture)
        return;
    s_fixture->view->makeCurrent();
    s_fixture->view->setBoard(nullptr);
    s_fixture->fbo.reset();
    s_fixture->view.reset();
    delete s_fixture;
    s_fixture = nullptr;
}

Fixture& fixture()
{
    if (s_fixture)
        return *s_fixture;
    s_fixture = new Fixture;
    qAddPostRoutine(dropFixture);
    Fixture& f = *s_fixture;
    f.view = std::make_unique<BenchView>();
    f.view->resize(ViewW, ViewH);
    f.view->setCubeShown(false);
    f.view->show();
    QElapsedTimer t;
    t.start();
    while (f.view->viewWidth() != ViewW && t.elapsed() < 10000)
        QCoreApplication::processEvents();
    f.view->makeCurrent();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    f.fbo = std::make_unique<QOpenGLFramebufferObject>(ViewW, ViewH, format);
    f.fbo->bind();
    glViewport(0, 0, ViewW, ViewH);
    return f;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void FieldIntoView(benchmark::State& state)
{
    constexpr int Size = 4096;
    Fixture& f = fixture();
    f.view->makeCurrent();
    f.fbo->bind();
    std::vector<float> grid(size_t(Size) * Size);
    for (int r = 0; r < Size; ++r)
        for (int c = 0; c < Size; ++c)
            grid[size_t(r) * Size + c] = float(16.0 * (4.0 + 2.0 * std::sin(c / 60.0) * std::cos(r / 45.0)));
    for (int r = 1500; r < 2100; ++r)
        for (int c = 1700; c < 2400; ++c)
            grid[size_t(r) * Size + c] = -1.0f;
    // Fitted whole (ortho: a board unit is a pixel at scale 1).
    const float scale = float(std::min(ViewW, ViewH)) / Size;
    f.view->frame(scale, true);
    f.view->field(grid, Size); // builds the tiles
    const size_t before = f.view->surfaceTrianglesDrawn();
    f.view->frame(scale, true);
    f.view->field(grid, Size);
    glFinish();
    const size_t triangles = f.view->surfaceTrianglesDrawn() - before;
    FlatTriangles flat;
    flat.build(FlatTriangles::sideFor(triangles), -Size / 2.0f, -Size / 2.0f, float(Size), float(Size));
    // Each iteration a round: the field's frame, then the flat one; the figure is the
    // median of the rounds' ratios.
    std::vector<BenchStats::Span> surfaces, flats;
    for (auto _ : state) {
        surfaces.push_back(BenchStats::timeRun([&] {
            f.view->frame(scale, true);
            f.view->field(grid, Size);
            glFinish();
        }));
        flats.push_back(BenchStats::timeRun([&] {
            f.view->frame(scale, true);
            flat.draw();
            glFinish();
        }));
        state.SetIterationTime(surfaces.back().wall);
    }
    const BenchStats::Comparison c = BenchStats::summarize(surfaces, flats);
    state.counters["triangles"] = double(triangles);
    state.counters["surface_ms"] = c.work.wall * 1e3;
    state.counters["flat_ms"] = c.reference.wall * 1e3;
    BenchReport::ratio(state, "field into view", c, "the same number of flat triangles", BenchReport::GoalEnum::AtMost,
                       1.5);
}

// A 12 x 8 in board, 3/4 in thick, at the resolution a new board gets.
std::unique_ptr<Board> newBoard()
{
    auto b = std::make_unique<Board>(512, 12 * 512, 8 * 512, 384, Board::Inches, QStringLiteral("bench"), false,
                                     false, false, false);
    b->setResolutionSubsampleFactor(b->sizeBasedPreviewSsf(), false);
    return b;
}

Carving* squareOutline(Board& board, double x0, double y0, double x1, double y1)
{
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& p : corners) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p[0], p[1]);
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    return c;
}

// A rolling relief over the top face, as a render leaves it.
void fillRelief(Board& b)
{
    FaceGrid& g = b.grids[0];
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            g.z[static_cast<qsizetype>(r) * g.columns() + c] =
                float(400.0 * (1.0 + std::sin(c / 40.0) * std::cos(r / 30.0)));
}

// The view fits the board to two thirds of its smaller side, as its host does.
float fitScale(const Board& b)
{
    return float(2.0 / 3.0 *
                 std::min(double(ViewW) / b.faceWidthUnits(0), double(ViewH) / b.faceHeightUnits(0)));
}

void DragFrame(benchmark::State& state)
{
    Fixture& f = fixture();
    f.view->makeCurrent();
    f.fbo->bind();
    std::unique_ptr<Board> owned = newBoard();
    Board& b = *owned;
    fillRelief(b);
    const double upi = b.unitsPerInch();
    Carving* figure = squareOutline(b, 2 * upi, 2 * upi, 4 * upi, 4 * upi);
    figure->setSelected(true, false);
    f.view->notOwner = true;
    f.view->setBoard(&b);
    f.view->setRenderQuality(1);
    const int fast = f.view->fastStepSize();
    const float scale = fitScale(b);
    // The first pass builds the tiles and draws every surface triangle; the
    // flat frame draws as many.
    const size_t before = f.view->surfaceTrianglesDrawn();
    f.view->frame(scale, false);
    f.view->boardPass(fast);
    glFinish();
    const size_t triangles = f.view->surfaceTrianglesDrawn() - before;
    const size_t restoredBefore = f.view->surfacesRestored();
    FlatTriangles flat;
    flat.build(FlatTriangles::sideFor(triangles), -b.faceWidthUnits(0) / 2.0f, -b.faceHeightUnits(0) / 2.0f,
               float(b.faceWidthUnits(0)), float(b.faceHeightUnits(0)));
    std::vector<double> frames, flats;
    int step = 0;
    for (auto _ : state) {
        // The drag moves the figure; the view redraws with it.
        const double dx = (step++ % 80 < 40 ? 1 : -1) * 0.05 * upi;
        figure->offset(dx, 0, false);
        auto t0 = std::chrono::steady_clock::now();
        f.view->frame(scale, false);
        f.view->boardPass(fast);
        glFinish();
        const double ms = elapsedMs(t0);
        t0 = std::chrono::steady_clock::now();
        f.view->frame(scale, false);
        flat.draw();
        glFinish();
        flats.push_back(elapsedMs(t0));
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const size_t restored = f.view->surfacesRestored() - restoredBefore;
    f.view->setBoard(nullptr);
    const double p95 = percentile(frames, 0.95), flat95 = percentile(flats, 0.95);
    state.counters["triangles"] = double(triangles);
    state.counters["surfaces_kept_frames"] = double(restored);
    state.counters["flat_p95_ms"] = flat95;
    // The target is a frame time the issue sets for a software rasteriser on
    // two threads; the flat frame of the same view, timed beside it, shows
    // how much of it the rasteriser alone takes on this machine.
    char reference[80];
    std::snprintf(reference, sizeof reference, "milliseconds (the flat frame's p95 %.1f ms)", flat95);
    BenchReport::atMost(state, "drag frame p95 ms", p95, reference, 50);
    if (flat95 > 0)
        BenchReport::shown(state, "drag frame p95 over flat", p95 / flat95,
                           "the flat-triangle frame of the view");
}

void EditToFinal(benchmark::State& state)
{
    Fixture& f = fixture();
    BoardRenderer::install();
    std::unique_ptr<Board> owned = newBoard();
    Board& b = *owned;
    const double upi = b.unitsPerInch();
    Pattern dome(QStringLiteral("dome"));
    const int n = 256;
    dome.body = new Pattern::Data(n, n, nullptr, true);
    dome.body->depth = 1000;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double r = std::hypot(x - n / 2.0, y - n / 2.0) / (n / 2.0);
            dome.body->grid[y * n + x] = r < 1 ? float(1000 * std::sqrt(1 - r * r)) : 0.0f;
        }
    auto* relief = new Carving(&b, 0, dome, 4 * upi, 3 * upi, 2 * upi, 2 * upi, 0.25);
    f.view->makeCurrent();
    f.fbo->bind();
    f.view->notOwner = true;
    f.view->setBoard(&b);
    f.view->setRenderQuality(1);
    b.render(true, false);
    const float scale = fitScale(b);
    const int fast = f.view->fastStepSize(), good = f.view->goodStepSize();
    f.view->makeCurrent();
    f.fbo->bind();
    f.view->frame(scale, false);
    f.view->boardPass(fast);
    f.view->frame(scale, false);
    f.view->boardPass(good);
    glFinish();
    double editMs = 0, bandMs = 0, renderMs = 0, coarseMs = 0, tiles = 0;
    std::vector<double> editOverBand; // each round's, for the median
    int step = 0;
    for (auto _ : state) {
        const double dx = (step++ % 2 == 0 ? 1 : -1) * 0.25 * upi;
        relief->offset(dx, 0, false);
        auto t0 = std::chrono::steady_clock::now();
        b.render(false, false);
        renderMs += elapsedMs(t0);
        f.view->makeCurrent();
        f.fbo->bind();
        const size_t built = f.view->surfaceTilesBuilt();
        const auto t1 = std::chrono::steady_clock::now();
        f.view->frame(scale, false);
        f.view->boardPass(fast);
        glFinish();
        const double coarse = elapsedMs(t1);
        f.view->frame(scale, false);
        f.view->boardPass(good);
        glFinish();
        const double ms = elapsedMs(t0);
        tiles += double(f.view->surfaceTilesBuilt() - built);
        coarseMs += coarse;
        // The rows the relief covered before and after the move, rendered alone.
        double x = 0, y = 0, w = 0, h = 0;
        relief->dimensions(&x, &y, &w, &h);
        t0 = std::chrono::steady_clock::now();
        std::shared_ptr<Board::ActiveBand> band =
            ActiveBandRender::renderBand(b, 0, std::max(0, int(y)), std::min(b.faceHeightUnits(0), int(y + h) + 1));
        benchmark::DoNotOptimize(band.get());
        const double band_ = elapsedMs(t0);
        bandMs += band_;
        editMs += ms;
        editOverBand.push_back(ms / std::max(band_, 1e-9));
        state.SetIterationTime(ms / 1000.0);
    }
    f.view->setBoard(nullptr);
    const double iterations = double(state.iterations());
    state.counters["edit_to_final_ms"] = editMs / iterations;
    state.counters["band_render_ms"] = bandMs / iterations;
    state.counters["render_ms"] = renderMs / iterations;
    state.counters["coarse_frame_ms"] = coarseMs / iterations;
    state.counters["tiles_rebuilt"] = tiles / iterations;
    if (bandMs > 0)
        BenchReport::shown(state, "edit to final frame", BenchStats::median(editOverBand),
                           "the render of the changed rows alone");
}

// The same edit as the window makes it: the render runs in the background
// while the GUI thread turns its event loop. The longest the loop is held at
// a time (the render's start, the poll that ends it, the frames) is reported
// over the in-line render of the same edit, which holds the thread for all
// of it.
void EditInBackground(benchmark::State& state)
{
    fixture();
    BoardRenderer::install();
    std::unique_ptr<Board> owned = newBoard();
    Board& b = *owned;
    const double upi = b.unitsPerInch();
    Pattern dome(QStringLiteral("dome"));
    const int n = 256;
    dome.body = new Pattern::Data(n, n, nullptr, true);
    dome.body->depth = 1000;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double r = std::hypot(x - n / 2.0, y - n / 2.0) / (n / 2.0);
            dome.body->grid[y * n + x] = r < 1 ? float(1000 * std::sqrt(1 - r * r)) : 0.0f;
        }
    auto* relief = new Carving(&b, 0, dome, 4 * upi, 3 * upi, 2 * upi, 2 * upi, 0.25);
    b.render(true, false);
    BoardRenderer* renderer = BoardRenderer::instance();
    double stallMs = 0, inLineMs = 0, finalMs = 0;
    std::vector<double> stallOverInLine; // each round's, for the median
    int step = 0;
    for (auto _ : state) {
        const double dx = (step++ % 2 == 0 ? 1 : -1) * 0.25 * upi;
        relief->offset(dx, 0, false);
        auto t0 = std::chrono::steady_clock::now();
        b.render(false, false);
        const double inLine = elapsedMs(t0);
        inLineMs += inLine;
        relief->offset(-dx, 0, false);
        t0 = std::chrono::steady_clock::now();
        b.renderInBackground(false);
        double longest = elapsedMs(t0);
        while (renderer->backgroundRenderRunning(&b) || renderer->renderPending(&b) || b.surfaceHeld) {
            const auto t1 = std::chrono::steady_clock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, elapsedMs(t1));
        }
        const double ms = elapsedMs(t0);
        finalMs += ms;
        stallMs += longest;
        stallOverInLine.push_back(longest / std::max(inLine, 1e-9));
        state.SetIterationTime(ms / 1000.0);
    }
    const double iterations = double(state.iterations());
    state.counters["longest_stall_ms"] = stallMs / iterations;
    state.counters["in_line_render_ms"] = inLineMs / iterations;
    state.counters["background_to_end_ms"] = finalMs / iterations;
    if (inLineMs > 0)
        BenchReport::shown(state, "edit's longest GUI stall", BenchStats::median(stallOverInLine),
                           "the in-line render of the same edit");
    (void)relief;
}

} // namespace

BENCHMARK(FieldIntoView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(DragFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(EditToFinal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(EditInBackground)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

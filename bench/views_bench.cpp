// Height-field drawing against its anchor: drawSurface of a 4096 x 4096 board
// face with a cut-through patch into a 1280 x 800 frame-buffer object, at the
// coarse, good and full steps, whole and culled to about a sixteenth; beside it
// plain constant-normal strips over the same sample positions. Target: each
// pass at most 1.5 times its anchor.
#include "views/GLWin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int Size = 4096;

class BenchView : public GLWin {
public:
    BenchView() : GLWin(nullptr, "bench") {}
    QRect objectRect(float, int, int) override { return {}; }
    ObjectPoint objectCoord(int, int) override { return {}; }
    QPoint screenCoord(int x, int y) override { return {x, y}; }

    // A frame at the given scale, the grid's centre in the middle of the view.
    void frame(float scale)
    {
        m_viewScale = scale;
        m_panX = m_panY = 0.0f;
        setupProjection();
        glLoadIdentity();
        setupLighting();
        setupView(true, true);
        setColor(White, true);
        glTranslatef(-Size / 2.0f, -Size / 2.0f, 0.0f);
        // The model matrix of the grid is what the cull projects with.
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    }

    bool surface(const std::vector<float>& grid, int step, bool cull)
    {
        return drawSurface(grid.data(), Size, Size, 4, -1.0f / 16.0f, -1.0f, step, step, nullptr, false, false, cull);
    }

    // Constant-normal strips over the sample positions the surface would use.
    void anchor(int step, bool cull)
    {
        int x0 = 0, y0 = 0, x1 = Size, y1 = Size;
        if (cull) {
            computeViewBoardRect(Size, Size, x0, y0, x1, y1);
            x0 = std::min(x0 + goodStepSize() - 1, x1 - 1);
            y0 = std::min(y0 + goodStepSize() - 1, y1 - 1);
        }
        setLighting(true);
        glNormal3f(0.0f, 0.0f, glScale());
        for (int r = y0; r + step < y1; r += step) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int c = x0; c < x1; c += step) {
                glVertex3f(float(c), float(r), 0.0f);
                glVertex3f(float(c), float(r + step), 0.0f);
            }
            glEnd();
        }
    }

    size_t countVertices(const std::vector<float>& grid, int step, bool cull)
    {
        Capture capture;
        capture.keepVertices = false;
        setCapture(&capture);
        surface(grid, step, cull);
        setCapture(nullptr);
        return capture.vertexCount;
    }

protected:
    bool drawScene(int, int, bool, bool*) override { return true; }
};

struct Fixture {
    std::unique_ptr<BenchView> view;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::vector<float> grid;
};

Fixture& fixture()
{
    static Fixture f;
    if (f.view)
        return f;
    f.view = std::make_unique<BenchView>();
    f.view->resize(1280, 800);
    f.view->enableOrtho(true);
    f.view->show();
    QElapsedTimer t;
    t.start();
    while (f.view->viewWidth() != 1280 && t.elapsed() < 10000)
        QCoreApplication::processEvents();
    f.view->makeCurrent();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    f.fbo = std::make_unique<QOpenGLFramebufferObject>(1280, 800, format);
    f.fbo->bind();
    glViewport(0, 0, 1280, 800);
    // Rolling relief in sixteenths with a cut-through patch.
    f.grid.resize(size_t(Size) * Size);
    for (int r = 0; r < Size; ++r)
        for (int c = 0; c < Size; ++c)
            f.grid[size_t(r) * Size + c] = float(16.0 * (4.0 + 2.0 * std::sin(c / 60.0) * std::cos(r / 45.0)));
    for (int r = 1500; r < 2100; ++r)
        for (int c = 1700; c < 2400; ++c)
            f.grid[size_t(r) * Size + c] = -1.0f;
    return f;
}

// Whole: the grid fits the view; culled: the view shows about a sixteenth of it.
float scaleFor(bool cull)
{
    return cull ? float(std::sqrt(1280.0 * 800.0) / 1024.0) : 800.0f / Size;
}

void Surface(benchmark::State& state)
{
    Fixture& f = fixture();
    const int step = int(state.range(0));
    const bool cull = state.range(1) != 0;
    f.fbo->bind();
    f.view->frame(scaleFor(cull));
    state.counters["vertices"] = double(f.view->countVertices(f.grid, step, cull));
    for (auto _ : state) {
        f.view->frame(scaleFor(cull));
        f.view->surface(f.grid, step, cull);
        glFinish();
    }
}

void FlatAnchor(benchmark::State& state)
{
    Fixture& f = fixture();
    const int step = int(state.range(0));
    const bool cull = state.range(1) != 0;
    f.fbo->bind();
    for (auto _ : state) {
        f.view->frame(scaleFor(cull));
        f.view->anchor(step, cull);
        glFinish();
    }
}

void args(benchmark::internal::Benchmark* b)
{
    for (int step : {12, 4, 1})
        for (int cull : {0, 1})
            b->Args({step, cull});
    b->ArgNames({"step", "cull"})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(Surface)->Apply(args);
BENCHMARK(FlatAnchor)->Apply(args);

// Frames of the DXF workspace view on llvmpipe: the 100,000-entity drawing of the reader's
// benchmark, fitted into a 1600 x 1000 view and at the host's deepest zoom, each against one
// plain line strip of as many straight segments as the frame drew, timed in the same run.
// Target: each frame at most 3 times its strip.
#include "BenchReport.h"
#include "DxfBenchDrawing.h"

#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFFullModelIterator.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFParser.h"
#include "dxf/dialogs/DXFWin.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QCoreApplication>
#include <QFile>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>
#include <QTest>

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

[[maybe_unused]] const bool twoThreads = qputenv("LP_NUM_THREADS", "2");

class BenchDxfWin : public DXFWin {
public:
    using DXFWin::DXFWin;
    using DXFWin::paintGL;
};

void DxfViewFrames(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    if (!writeBenchDrawing(path, 100000)) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    DXFParser parser;
    DXFEntityList list;
    QString messages;
    if (parser.import(path, &list, &messages) != E_DXF_IMPORT_ERROR_NONE) {
        state.SkipWithError("the drawing did not read");
        return;
    }
    initCursors();
    DXFModel model(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS, &list);
    ViewArea area;
    area.resize(1600, 1000);
    auto* view = new BenchDxfWin(&area, "dxf");
    view->setModel(&model);
    area.setChild(view, view);
    DXFFullModelIterator it(new DXFConcreteModelIterator(model.topLevelItems()));
    for (DXFModelItem* item = it.first(); item; item = it.next())
        view->created(item);
    area.show();
    if (!QTest::qWaitForWindowExposed(&area)) {
        state.SkipWithError("no window");
        return;
    }
    view->resetZoom();
    view->makeCurrent();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    QOpenGLFramebufferObject fbo(1600, 1000, format);
    if (!fbo.bind()) {
        state.SkipWithError("no frame buffer");
        return;
    }
    glViewport(0, 0, 1600, 1000);

    const auto measure = [&](const char* name) {
        GLWin::Capture capture;
        capture.keepVertices = false;
        view->setCapture(&capture);
        view->paintGL();
        view->setCapture(nullptr);
        const size_t segments = capture.vertexCount / 2;
        // The frame against one strip across the view of the same number of segments,
        // each run to the end of its drawing.
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, std::string("dxfview_") + name, "one line strip of the frame's segments",
            BenchReport::GoalEnum::AtMost, 3.0, 7,
            [&] {
                view->paintGL();
                glFinish();
            },
            [&] {
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                glOrtho(0, 1600, 0, 1000, -1, 1);
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glBegin(GL_LINE_STRIP);
                for (size_t i = 0; i <= segments; ++i)
                    glVertex3f(float(i % 1600), float((i / 1600) % 1000 + (i & 1)), 0);
                glEnd();
                glFinish();
            });
        state.counters[std::string(name) + "_segments"] = double(segments);
        state.counters[std::string(name) + "_ms"] = c.work.wall * 1e3;
        return c.work.wall * 1e3;
    };
    double total = 0;
    for (auto _ : state) {
        view->resetZoom();
        total = measure("fitted");
        area.zoom(1e30f, false);
        total += measure("deepest");
        state.SetIterationTime(total / 1000.0);
    }
    fbo.release();
    list.clear();
}

} // namespace

BENCHMARK(DxfViewFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A vertex drag through the board editor, per pointer move: the chained
// rectangles of the vertex-drag benchmark (100 rectangles, rungs vertical,
// rails horizontal, every other rectangle of fixed width, the first bottom
// point fixed) as one drawn figure on a 1536 x 1024 board in a real editor
// view; its last top point dragged round a circle of 20 units in 200 moves
// through mouseMove (pixel mapping, snapping, the solve, the redraw request,
// no paint). The reference is Vertex::move2 alone on a fresh copy of the
// same figure with its own snapshot and the same targets, in the same run,
// its steps interleaved with the editor's.
// Counters: p50, p95 and worst per event of both, and the p95 ratio
// (target: at most 1.5).
#include "editor/BoardEditor.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include "BenchStats.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int Rectangles = 100;
constexpr int Moves = 200;
constexpr double Side = 12;

class BenchEditor : public BoardEditor {
public:
    BenchEditor() : BoardEditor(nullptr, "bench") {}
    void pass()
    {
        setGoodStepSize(1);
        for (int i = 0; i < 2; ++i)
            renderPixmap(0, 0);
    }
    BoardPixel at(int x, int y) { return mapCoord(x, y, nullptr, -1); }
};

void hold(ConsPoint* a, ConsPoint* b, ConsValue* v, int axis, Undo* undo)
{
    (new DistanceCons(a, b, v, axis, undo))->activate(SolveThorough, undo);
}

// The ladder as one open figure; answers its last top point.
Vertex* ladder(Board* board)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    std::vector<Vertex*> top, bottom;
    for (int i = 0; i <= Rectangles; ++i) {
        const double x = 100 + i * Side;
        bottom.push_back(c->addVertex(x, 600, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr));
        top.push_back(
            c->addVertex(x, 600 - 8 * Side, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr));
    }
    Undo* undo = board->undoHistory();
    bottom[0]->setReadOnly(true, undo);
    for (size_t i = 0; i < top.size(); ++i) {
        hold(bottom[i], top[i], ConsValue::zero(), 1, undo);
        if (i == 0)
            continue;
        hold(bottom[i - 1], bottom[i], ConsValue::zero(), 2, undo);
        hold(top[i - 1], top[i], ConsValue::zero(), 2, undo);
        if (i % 2 == 1)
            hold(bottom[i - 1], bottom[i], ConsValue::global(Side, true), 1, undo);
    }
    c->updateCarving(0);
    return top.back();
}

template <class F> double timeUs(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void EditorVertexDrag(benchmark::State& state)
{
    for (auto _ : state) {
        auto board = std::make_unique<Board>(128, 1536, 1024, 96, Board::Inches, QStringLiteral("bench"), false,
                                             false, false, false);
        board->fullResPreview = 1;
        Vertex* dragged = ladder(board.get());
        BenchEditor view;
        view.notOwner = true;
        view.setBoard(board.get());
        BoardWin::Options o = view.getOptions();
        o.perspective = false;
        view.setOptions(o);
        view.resize(1600, 1100);
        view.show();
        QElapsedTimer t;
        t.start();
        while (view.viewWidth() != 1600 && t.elapsed() < 10000)
            QCoreApplication::processEvents();
        view.pass();

        // Widget pixels of board points, from two mapped pixels.
        const BoardPixel a = view.at(800, 550), b = view.at(900, 650);
        const double sx = (b.x - a.x) / 100, sy = (b.y - a.y) / 100;
        if (!a.board || sx == 0 || sy == 0) {
            state.SkipWithError("the board is not under the view");
            return;
        }
        const auto pixelOf = [&](double x, double y) {
            return QPoint(int(std::lround(800 + (x - a.x) / sx)), int(std::lround(550 + (y - a.y) / sy)));
        };

        // The targets: whole pixels round the circle, and the board points they map to.
        const double x0 = dragged->x(), y0 = dragged->y();
        std::vector<QPoint> pixels;
        std::vector<BoardPixel> points;
        for (int step = 1; step <= Moves; ++step) {
            const double turn = 2 * 3.14159265358979 * step / Moves;
            pixels.push_back(pixelOf(x0 + 20 * std::sin(turn), y0 - 20 * (1 - std::cos(turn))));
            points.push_back(view.at(pixels.back().x(), pixels.back().y()));
        }

        // The reference on a fresh copy of the figure, its steps interleaved with the editor's
        // (which of the two goes first turned over from one step to the next), so that a burst
        // of load on a shared machine falls on both alike.
        Board copy(128, 1536, 1024, 96, Board::Inches, QStringLiteral("reference"), false, false, false, false);
        Vertex* v = ladder(&copy);
        copy.undoHistory()->checkPoint(QStringLiteral("Move Vertex"));
        SnapShot shot;
        std::vector<double> reference;

        // Through the editor, as a press on the vertex leaves it.
        view.dragVertex = dragged;
        view.pressPixel = view.at(pixelOf(x0, y0).x(), pixelOf(x0, y0).y());
        view.lastCheckPoint = board->undoHistory()->checkPoint(QStringLiteral("Move Vertex"));
        view.snapshot.clear();
        std::vector<double> moves;
        ViewObject::InputMode mode = BoardEditor::ModeMoveVertex;
        QPoint last = pixelOf(x0, y0);
        int moved = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const QPoint& p = pixels[i];
            const BoardPixel& target = points[i];
            const auto referenceStep = [&] {
                reference.push_back(timeUs([&] { v->move2(target.x, target.y, &shot); }));
            };
            if (i % 2)
                referenceStep();
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::LeftButton, {});
            const QPointF before(dragged->x(), dragged->y());
            moves.push_back(timeUs([&] { view.mouseMove(&move, mode, last); }));
            moved += QPointF(dragged->x(), dragged->y()) != before;
            last = p;
            if (i % 2 == 0)
                referenceStep();
        }
        view.setBoard(nullptr);

        const double p95 = BenchStats::percentile(moves, 0.95), refP95 = BenchStats::percentile(reference, 0.95);
        state.counters["move_p50_us"] = BenchStats::percentile(moves, 0.5);
        state.counters["move_p95_us"] = p95;
        state.counters["move_worst_us"] = BenchStats::percentile(moves, 1.0);
        state.counters["move2_p50_us"] = BenchStats::percentile(reference, 0.5);
        state.counters["move2_p95_us"] = refP95;
        state.counters["move2_worst_us"] = BenchStats::percentile(reference, 1.0);
        BenchReport::atMost(state, "drag_p95", refP95 > 0 ? p95 / refP95 : 0, "Vertex::move2 alone (p95)",
                            1.5);
        // Moves that changed the dragged point (the rest were refused or stood still).
        state.counters["moved"] = moved;
    }
}

} // namespace

BENCHMARK(EditorVertexDrag)->Iterations(1)->Unit(benchmark::kMillisecond);

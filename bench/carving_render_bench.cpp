// Carvings cut into a face: 200 closed outlines (rectangles of lines, ovals of
// arcs and rounded shapes of Bezier pieces) and 20 tabbed cut-outs rendered
// into a 1536 x 1024 face, in a
// preview (paths at scale 1) and while compiling (scale 32, into a builder
// that only counts what it is handed), next to a bare walk over the same
// raster paths in the same run.
//
// Counters: "ratio" is the render's time over the bare walk's; "routs/cell"
// is the routs the outlines issued per stored cell their walk entered (one
// rout per cell is the target).
#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CarvingScript.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "carving/LaserMaterial.h"
#include "constraints/ConsPoint.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/Rounding.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace {

constexpr int faceW = 1536;
constexpr int faceH = 1024;

// A face as a plain height grid; the routs deepen a square footprint.
class BenchBoard : public CarvingBoard {
public:
    // Heights start at 0, which is uncut; cutting raises the value, so a larger number is a deeper
    // cell.
    BenchBoard() : z(static_cast<size_t>(faceW) * faceH, 0.0f)
    {
        // fixedPoint() indexes this array directly with its enumerator and hands out a raw
        // pointer, so all five slots must be filled before a carving can ask for one. The board
        // keeps ownership.
        for (auto& p : points)
            p = std::make_unique<ConsPoint>(0, 0, true);
    }
    Undo* undoHistory() const override { return history.get(); }
    float unitsPerInch() const override { return 128.0f; }
    void setModified() override {}
    bool refreshSuppressed() const override { return false; }
    double faceWidth(int) const override { return faceW; }
    double faceHeight(int) const override { return faceH; }
    ConsPoint* fixedPoint(int, FixedPoint which) const override { return points[which].get(); }

    // The tree calls report success but store nothing, and the lookups find nothing. The carvings
    // therefore belong to Scene, which renders them directly from its own two lists.
    bool addNode(CarvingNode*, int, bool) override { return true; }
    bool takeNode(CarvingNode*, int, bool) override { return true; }
    int findNode(const CarvingNode*) const override { return -1; }
    CarvingNode* nodeAt(int, int) const override { return nullptr; }
    std::shared_mutex& nodeTreeLock() override { return lock; }
    void postAdd(CarvingNode*) override {}
    void postTake(CarvingNode*) override {}
    void infoChanged(CarvingNode*) override {}
    void incSelectState() override {}
    void setNeedsRender() override {}
    void discardNode(CarvingNode*) override {}
    double faceDepth(int) const override { return 96; }
    bool isRotary() const override { return false; }
    Bit* patternBit() const override { return nullptr; }
    int defaultTabHeight() const override { return 1; }
    int defaultMinimumTabs() const override { return 4; }
    const LaserMaterial& laserMaterial() const override { return material; }
    // Null in the preview case. Scene sets it before it creates the first carving, so a scene
    // compiles from its first render or not at all.
    CarvingScript* script() const override { return builder; }

    // Cuts the 3 x 3 cells around (x, y) and keeps the deeper of the old and new depth, so the
    // order of overlapping routs does not matter and a repeat at the same depth changes nothing.
    // Depths are in sixteenths of a unit.
    void deepen(int x, int y, int depth16)
    {
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const int cx = x + i, cy = y + j;
                // A rout on the border still cuts the part of its footprint that lies on the face:
                // at (0, 0) four of the nine cells are written.
                if (cx < 0 || cy < 0 || cx >= faceW || cy >= faceH)
                    continue;
                float& cell = z[static_cast<size_t>(cy) * faceW + cx];
                if (cell < depth16)
                    cell = static_cast<float>(depth16);
            }
    }
    // Takes whole units and converts them to the grid's sixteenths, so a depth of 4 is stored as
    // 64. routScaled() gets sixteenths already and must not multiply again. The two are counted
    // apart, and the routs per cell figure reads scaledRouts.
    void rout(int x, int y, int depth, int, Bit*, int) override
    {
        ++routs;
        deepen(x, y, depth * 16);
    }
    void routScaled(int x, int y, int depth16, int, Bit*, int) override
    {
        ++scaledRouts;
        deepen(x, y, depth16);
    }
    void drill(int, int, int, int, int, int) override {}
    void keyhole(int, int, Bit*, int, int, Bit*, int, int, int) override {}
    void edgeRout(int, int, int, Bit*, int, int, int) override {}
    int pocketFloorZ(int, int) const override { return 0; }
    double zDepthCacheFloor(int, int, int, int) override { return 1e9; }
    // The face's depths as the board reads them for a cut-out's extent; the
    // other faces are uncut.
    float cellDepth(int face, int x, int y) const override
    {
        // Cells beyond the border read as uncut instead of failing, as they do in cellDepths();
        // the two must agree.
        if (face != 0 || x < 0 || y < 0 || x >= faceW || y >= faceH)
            return 0;
        return z[static_cast<size_t>(y) * faceW + x];
    }
    // Writes the runs' depths back to back into out, both ends of a run included, so out needs
    // room for the sum of x1 - x0 + 1. A run from -1 to 2 on row 0 of face 0 writes four values: 0
    // for the cell off the face, then cells 0 to 2.
    void cellDepths(int face, const CellRun* runs, size_t count, float* out) const override
    {
        for (size_t i = 0; i < count; ++i) {
            const CellRun& run = runs[i];
            // An empty run takes no place in out. A run off the face does: it still writes its
            // zeros, or the values of later runs would shift.
            if (run.x1 < run.x0)
                continue;
            const bool row = face == 0 && run.y >= 0 && run.y < faceH;
            // Stays null for a row off the face; the test of row in the loop below comes first and
            // keeps it from being read.
            const float* cells = row ? z.data() + static_cast<size_t>(run.y) * faceW : nullptr;
            for (int x = run.x0; x <= run.x1; ++x)
                *out++ = row && x >= 0 && x < faceW ? cells[x] : 0.0f;
        }
    }

    std::vector<float> z;
    long routs = 0;
    long scaledRouts = 0;
    CarvingScript* builder = nullptr;
    LaserMaterial material;
    std::shared_mutex lock;
    std::array<std::unique_ptr<ConsPoint>, 5> points;
    std::unique_ptr<Undo> history = std::make_unique<Undo>(10);
};

// The path and cut calls just raise a counter and keep none of the pointers they are given, so a
// compiling render is timed with the cost of issuing the calls but without that of building a
// script.
class CountingScript : public CarvingScript {
public:
    void vectorBegin(Bit*, unsigned short, double) override { ++calls; }
    void vectorOptimal(double, double, double, double) override { ++calls; }
    void vectorPoint(int, int, int) override { ++calls; }
    void vectorFlush() override { ++calls; }
    void vectorEnd() override { ++calls; }
    void cutBegin(unsigned short, int, int, int, int, int, int, int, unsigned short, unsigned short, unsigned short,
                  unsigned short, Bit*, Path*, unsigned short) override
    {
        ++calls;
    }
    void cutSetTabList(QList<TykMath::Point2d>*) override { ++calls; }
    void cutEnd() override { ++calls; }
    void drill(int, Bit*, double, double, double, unsigned short) override {}
    void drill(int, Bit*, double, double, double, double, unsigned short) override {}
    void keyhole(int, int, Bit*, int, int, int) override {}
    void edgeRout(Bit*, int, int, unsigned short, bool) override {}
    long calls = 0;
};

struct Scene {
    explicit Scene(bool compiling)
    {
        // At the board's 128 units per inch this bit is 3 cells across, the same width as the
        // square deepen() cuts. The cutter's 0.125 inch comes to 16 cells.
        bit.description.toolType = Bit::Endmill;
        bit.description.diameter = 3 / 128.0f;
        cutter.description.toolType = Bit::Endmill;
        cutter.description.diameter = 0.125f;
        if (compiling)
            board.builder = &script;
        // Twenty outlines to a row, 74 cells apart across and 98 down, each laid out in a 60 x 80
        // box so that neighbouring boxes stay clear of each other. The last, i = 199, starts at
        // (1426, 902) and its box ends at (1486, 982), inside the face. The remainder of i by 3
        // picks the shape: 67 rectangles, 67 ovals and 66 rings.
        for (int i = 0; i < 200; ++i) {
            const double x = 20 + (i % 20) * 74;
            const double y = 20 + (i / 20) * 98;
            Carving* c = nullptr;
            if (i % 3 == 0) {
                c = new Carving(&board, 0, Carving::VectorOutline);
                const double at[4][2] = {{x, y}, {x + 60, y}, {x + 60, y + 80}, {x, y + 80}};
                for (const auto& p : at)
                    add(c, Vertex::OutlinePoint, p[0], p[1]);
                c->closed = true;
            } else if (i % 3 == 1) {
                // The centre goes in first, then a point 30 to its right and one 40 below it,
                // which gives the oval the same 60 x 80 box as the rectangles.
                c = new Carving(&board, 0, Carving::OvalOutline);
                add(c, Vertex::ConstructionPoint, x + 30, y + 40);
                add(c, Vertex::OutlinePoint, x + 60, y + 40);
                add(c, Vertex::OutlinePoint, x + 30, y + 80);
            } else {
                // A lopsided ring of Bezier pieces with automatic handles.
                c = new Carving(&board, 0, Carving::VectorOutline);
                const double at[5][2] = {
                    {x + 30, y}, {x + 60, y + 30}, {x + 50, y + 80}, {x + 10, y + 70}, {x, y + 25}};
                for (const auto& p : at) {
                    Vertex* v = add(c, Vertex::OutlinePoint, p[0], p[1]);
                    v->form = Vertex::BezierForm;
                    v->join = Vertex::TangentJoin;
                }
                c->closed = true;
                c->autoClose = true;
            }
            // Runs once all vertices are in the list and their form and join are set; the rings'
            // Bezier handles are worked out after it.
            c->updateVertices(false);
            if (i % 3 == 2)
                c->calcBezier();
            c->defaultCut->bit = &bit;
            c->defaultCut->depth = 4;
            // Ids 1 to 200 go to the outlines and 201 to 220 to the cut-outs, so no two carvings
            // on the face share one.
            c->renderId = i + 1;
            outlines.emplace_back(c);
        }
        // Ten cut-outs to a row, each 100 x 300; the last ends at (1480, 840). They lie across the
        // outlines, so both cut some of the same cells. Their cut depth is left at its default.
        for (int i = 0; i < 20; ++i) {
            const double x = 30 + (i % 10) * 150;
            const double y = 40 + (i / 10) * 500;
            auto* c = new Carving(&board, 0, Carving::VectorOutline);
            const double at[4][2] = {{x, y}, {x + 100, y}, {x + 100, y + 300}, {x, y + 300}};
            for (const auto& p : at)
                add(c, Vertex::OutlinePoint, p[0], p[1]);
            c->closed = true;
            c->updateVertices(false);
            c->defaultCut->bit = &bit;
            c->defaultCut->cutBit = &cutter;
            // One tab anchor at the middle of each side: for the first cut-out, at (30, 40), these
            // are (80, 40), (130, 190), (80, 340) and (30, 190).
            c->defaultCut->setTabAnchors({TykMath::Point2d(x + 50, y), TykMath::Point2d(x + 100, y + 150),
                                          TykMath::Point2d(x + 50, y + 300), TykMath::Point2d(x, y + 150)},
                                         false);
            c->cutOut = true;
            c->renderId = 201 + i;
            cutOuts.emplace_back(c);
        }
        // Bring every outline up to date once, outside the timing.
        render();
    }

    // The vertex goes straight into the carving's list, so its inList flag has to be set by hand.
    // It is returned so that the rings can change its form and join.
    static Vertex* add(Carving* c, Vertex::Type type, double x, double y)
    {
        auto* v = new Vertex(c, type, x, y);
        c->vertices().append(v);
        v->inList = true;
        return v;
    }

    void render()
    {
        // Outlines go first, so the depths a cut-out reads from the face already include them.
        // Each cut-out's own render() comes before its renderCutOut().
        for (auto& c : outlines)
            c->render();
        for (auto& c : cutOuts) {
            c->render();
            c->renderCutOut();
        }
    }

    // The same raster paths walked bare: every step visited once. Answers
    // the stored cells the walk enters.
    long bareWalk() const
    {
        // Counts entries, not distinct cells: a path that comes back to a cell counts it again.
        // The paths are read as the last render left them, so render() has to run first.
        long entered = 0;
        auto walk = [&entered](const Path* p) {
            const PathIterator it(p, PathIterator::Plain);
            const double k = p->scale();
            int gx = p->startX(), gy = p->startY();
            // Path positions are in steps of 1/k cell, and a cell is entered where the rounded
            // position changes. At scale 32, position 47 is 1.47 and still cell 1, while 48 is 1.5
            // and already cell 2.
            int cx = TykMath::roundHalfAway(gx / k), cy = TykMath::roundHalfAway(gy / k);
            ++entered;
            for (int s = 0; s < p->stepCount(); ++s) {
                const PathIterator::Delta& d = it.table[Path::stepCode(p->step(s))];
                gx += d.dx;
                gy += d.dy;
                const int x = TykMath::roundHalfAway(gx / k), y = TykMath::roundHalfAway(gy / k);
                if (x != cx || y != cy) {
                    ++entered;
                    cx = x;
                    cy = y;
                }
            }
        };
        for (const auto& c : outlines)
            for (int i = 0; i < c->pathList.count(); ++i)
                walk(c->pathList.at(i));
        for (const auto& c : cutOuts) {
            for (int i = 0; i < c->pathList.count(); ++i)
                walk(c->pathList.at(i));
            for (int i = 0; i < c->cutPathList.count(); ++i)
                walk(c->cutPathList.at(i));
        }
        return entered;
    }

    // The divisor of the routs per cell figure. It covers the outlines alone and ends each walk
    // early, unlike bareWalk(), so the two totals are not interchangeable.
    long outlineCells() const
    {
        long entered = 0;
        for (const auto& c : outlines)
            for (int i = 0; i < c->pathList.count(); ++i) {
                const Path* p = c->pathList.at(i);
                const PathIterator it(p, PathIterator::Plain);
                const double k = p->scale();
                int gx = p->startX(), gy = p->startY();
                int cx = TykMath::roundHalfAway(gx / k), cy = TykMath::roundHalfAway(gy / k);
                // The walk stops short of the path's last point.
                const int end = TykMath::roundHalfAway(p->length() / k);
                double travelled = 0;
                ++entered;
                for (int s = 0; s < p->stepCount(); ++s) {
                    const PathIterator::Delta& d = it.table[Path::stepCode(p->step(s))];
                    gx += d.dx;
                    gy += d.dy;
                    travelled += d.length / k;
                    // Tested before the cell is counted, so the step that reaches the end adds
                    // nothing. With a length of 3200 at scale 32, end is 100 and the walk stops
                    // once it has travelled 99.5 cells. A path shorter than half a cell has end 0
                    // and counts its start cell alone.
                    if (TykMath::roundHalfAway(travelled) >= end)
                        break;
                    const int x = TykMath::roundHalfAway(gx / k), y = TykMath::roundHalfAway(gy / k);
                    if (x != cx || y != cy) {
                        ++entered;
                        cx = x;
                        cy = y;
                    }
                }
            }
        return entered;
    }

    // Declared first so that it is destroyed last: the carvings hold the address of the board, and
    // their cuts those of the bits, so all of these must outlive the two lists at the bottom.
    BenchBoard board;
    CountingScript script;
    Bit bit;
    Bit cutter;
    std::vector<std::unique_ptr<Carving>> outlines;
    std::vector<std::unique_ptr<Carving>> cutOuts;
};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void renderFace(benchmark::State& state)
{
    // The argument just chooses whether the board has a builder. The number 32 is not passed on;
    // the walks take the scale from the paths themselves.
    const bool compiling = state.range(0) == 32;
    Scene scene(compiling);
    double renderTime = 0, walkTime = 0;
    long entered = 0;
    for (auto _ : state) {
        // Render and walk are timed separately inside one iteration, and the ratio is taken from
        // their sums. The benchmark's own time column covers both together.
        const auto t0 = std::chrono::steady_clock::now();
        scene.render();
        const auto t1 = std::chrono::steady_clock::now();
        entered = scene.bareWalk();
        benchmark::DoNotOptimize(entered);
        const auto t2 = std::chrono::steady_clock::now();
        renderTime += seconds(t1 - t0);
        walkTime += seconds(t2 - t1);
    }
    // One more render with fresh counts for the routs per cell.
    scene.board.scaledRouts = 0;
    // The count has been growing since the scene's constructor, hence the reset. Cut-outs are left
    // out here because outlineCells() does not count their cells, and their routs would raise the
    // figure.
    for (auto& c : scene.outlines)
        c->render();
    const double ratio = walkTime > 0 ? renderTime / walkTime : 0;
    const std::string scale = "scale " + std::to_string(state.range(0));
    // The limit of 3 times the bare walk applies to compiling; the preview's ratio is shown
    // without a target.
    if (state.range(0) == 32)
        BenchReport::atMost(state, "render " + scale, ratio, "bare walk of the raster paths", 3);
    else
        BenchReport::shown(state, "render " + scale, ratio, "bare walk of the raster paths");
    // Exactly one rout per cell entered.
    BenchReport::atMost(state, "routs/cell " + scale,
                        static_cast<double>(scene.board.scaledRouts) /
                            static_cast<double>(std::max(1L, scene.outlineCells())),
                        "one rout per cell", 1);
    // Cells from the last iteration's bare walk, cut-outs included, so this is not the number the
    // routs were divided by.
    state.counters["cells"] = static_cast<double>(entered);
}

} // namespace

BENCHMARK(renderFace)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

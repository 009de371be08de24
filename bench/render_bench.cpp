// A whole render of the board's six faces with a fixture design (two
// feathered and drafted reliefs, an outline with a pocket, a cut-out, a
// vector group) on the default board (1536 x 1024 x 96) and on a 6144 x 4096
// board, at the preview factor, at full resolution and at the compile factor
// with a builder that only counts what it is handed.
//
// Anchor, measured in the same run: one plain walk over the same face grids,
// every cell of the six z maps and owner maps read and copied once, timed in
// rounds interleaved with the render's (the median wall-time ratio, the CPU
// time's beside it). On each board the full-resolution ratio should stay
// within twice the preview ratio.
#include "render/BoardRenderer.h"
#include "render/RenderWalk.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "board/BoardScript.h"
#include "carving/Carving.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "geometry/Path.h"

#include "BenchReport.h"
#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

class CountingScript : public BoardScript {
public:
    void vectorBegin(Bit*, unsigned short, double) override { ++count; }
    void vectorOptimal(double, double, double, double) override { ++count; }
    void vectorPoint(int, int, int) override { ++count; }
    void vectorFlush() override {}
    void vectorEnd() override {}
    void cutBegin(unsigned short, int, int, int, int, int, int, int, unsigned short, unsigned short, unsigned short,
                  unsigned short, Bit*, Path*, unsigned short) override
    {
        ++count;
    }
    void cutSetTabList(QList<TykMath::Point2d>*) override {}
    void cutEnd() override {}
    void drill(int, Bit*, double, double, double, unsigned short) override {}
    void drill(int, Bit*, double, double, double, double, unsigned short) override {}
    void keyhole(int, int, Bit*, int, int, int) override {}
    void edgeRout(Bit*, int, int, unsigned short, bool) override {}
    void addBoard(Board*, unsigned short) override {}
    void addFace(int) override {}
    void carveRaster(Board*, int, int, int, int, int, Bit*, int, bool, unsigned short, float*, const float*) override
    {
        ++count;
    }
    void vectorMarkPocket() override {}
    void updateBackDepth(int) override {}
    QByteArray data() override { return {}; }
    QList<QByteArray> multiData() override { return {}; }
    QString errorText() const override { return {}; }
    int xMin() const override { return 0; }
    int xMax() const override { return 0; }
    long long count = 0;
};

Path* square(double x0, double y0, double x1, double y1, double z)
{
    auto* p = new Path(1);
    p->put(x0, y0, z);
    p->put(x1, y0, z);
    p->put(x1, y1, z);
    p->put(x0, y1, z);
    p->put(x0, y0, z);
    return p;
}

// Concentric loops clearing the rectangle, one bit width apart.
class BenchPocket : public CarvingPocketData {
public:
    BenchPocket(double x0, double y0, double x1, double y1, Bit* bit) : x0(x0), y0(y0), x1(x1), y1(y1), bit(bit) {}
    bool save(Fio*) const override { return true; }
    PathList regionPath(int scale, bool, bool) override
    {
        PathList list;
        for (double d = 0; x0 + d < x1 - d && y0 + d < y1 - d; d += 4) {
            auto* p = square(x0 + d, y0 + d, x1 - d, y1 - d, 16);
            if (scale != 1) {
                delete p;
                p = new Path(scale);
                p->put(x0 + d, y0 + d, 16);
                p->put(x1 - d, y0 + d, 16);
                p->put(x1 - d, y1 - d, 16);
                p->put(x0 + d, y1 - d, 16);
                p->put(x0 + d, y0 + d, 16);
            }
            list.append(p);
        }
        return list;
    }
    Bit* cutBit() const override { return bit; }
    double cutDepth() const override { return 0.125; }
    double x0, y0, x1, y1;
    Bit* bit;
};

class BenchRegions : public CarvingVectorGroupData {
public:
    BenchRegions(double x0, double y0, double x1, double y1) : x0(x0), y0(y0), x1(x1), y1(y1) {}
    bool save(Fio*) const override { return true; }
    void bind(CarvingVectorGroup*) override {}
    bool init(CarvingVectorGroup*, const QList<CarvingNode*>&) override { return true; }
    QList<unsigned short> cutRegions() const override { return {1}; }
    PathList regionPaths(unsigned short, int, bool) const override
    {
        PathList list;
        list.append(square(x0, y0, x1, y1, 8));
        return list;
    }
    double vectorDepth() const override { return 0.0625; }
    double x0, y0, x1, y1;
};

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

struct Design {
    std::unique_ptr<Board> board;
    Bit bit;
};

std::unique_ptr<Design> makeDesign(int W, int H)
{
    BoardRenderer::install();
    auto d = std::make_unique<Design>();
    d->bit.description.toolType = Bit::Endmill;
    d->bit.description.diameter = 1 / 8.0f;
    d->bit.description.maxDepth = 0.5f;
    d->board = std::make_unique<Board>(128, W, H, 96, Board::Inches, "bench", false, false, false, false);
    Board& b = *d->board;
    Pattern dome(QStringLiteral("dome"));
    const int n = 256;
    dome.body = new Pattern::Data(n, n, nullptr, true);
    dome.body->depth = 1000;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double r = std::hypot(x - n / 2.0, y - n / 2.0) / (n / 2.0);
            dome.body->grid[y * n + x] = r < 1 ? static_cast<float>(1000 * std::sqrt(1 - r * r)) : 0.0f;
        }
    for (int i = 0; i < 2; ++i) {
        auto* c = new Carving(&b, 0, dome, W * (0.1 + 0.4 * i), H * 0.1, W * 0.3, H * 0.4, 0.25);
        c->feather = 16;
        c->draft = 1;
    }
    Carving* pocket = outline(b, W * 0.1, H * 0.6, W * 0.3, H * 0.9, nullptr);
    pocket->pocketData = new BenchPocket(W * 0.1, H * 0.6, W * 0.3, H * 0.9, &d->bit);
    Carving* cut = outline(b, W * 0.4, H * 0.6, W * 0.6, H * 0.9, &d->bit);
    cut->cutOut = true;
    auto* group = new CarvingVectorGroup(&b, 0, nullptr);
    delete group->vectorGroupData;
    group->vectorGroupData = new BenchRegions(W * 0.7, H * 0.6, W * 0.9, H * 0.9);
    group->vectorGroupData->boundaryBit = &d->bit;
    group->conform = true;
    return d;
}

// Every cell of the six maps read and copied once.
void plainWalk(Board& b)
{
    for (int f = 0; f < Board::FaceCount; ++f) {
        const FaceGrid& g = b.grids[f];
        if (g.isEmpty())
            continue;
        const size_t cells = static_cast<size_t>(g.columns()) * g.rows();
        std::vector<float> z(g.z.get(), g.z.get() + cells);
        std::vector<quint16> o(g.owner.get(), g.owner.get() + cells);
        benchmark::DoNotOptimize(z.data());
        benchmark::DoNotOptimize(o.data());
    }
}

void renderAll(Board& b)
{
    for (int f = 0; f < Board::FaceCount; ++f) {
        FaceGrid& g = b.grids[f];
        if (g.isEmpty())
            continue;
        const size_t cells = static_cast<size_t>(g.columns()) * g.rows();
        std::fill(g.z.get(), g.z.get() + cells, 0.0f);
        std::fill(g.owner.get(), g.owner.get() + cells, quint16(0));
        b.setDirty();
        RenderWalk::renderFace(b, static_cast<Board::Face>(f), false, nullptr);
    }
}

// quality: 0 the preview factor, 1 full resolution, 2 the compile factor
// with the counting builder.
void BM_Render(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    const int H = W * 2 / 3;
    const int quality = static_cast<int>(state.range(1));
    std::unique_ptr<Design> d = makeDesign(W, H);
    Board& b = *d->board;
    const int factor = quality == 0 ? b.sizeBasedPreviewSsf() : quality == 1 ? 1 : b.compileSsf();
    if (!b.setResolutionSubsampleFactor(factor, false)) {
        state.SkipWithError("the grids of this factor do not fit");
        return;
    }
    CountingScript script;
    if (quality == 2)
        b.setScript(&script);
    // One render outside the timing builds the transformed reliefs the
    // later renders share.
    renderAll(b);
    // The small board's runs are short: more rounds settle its median.
    const int rounds = W <= 1536 ? 9 : 3;
    const std::string board = std::to_string(W) + " ";
    static std::map<int, double> previewRatio;
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchStats::interleave(
            rounds, [&] { renderAll(b); }, [&] { plainWalk(b); });
        state.SetIterationTime(c.work.wall);
        b.setScript(nullptr);
        state.counters["factor"] = factor;
        if (quality == 0) {
            previewRatio[W] = c.wall;
            BenchReport::ratio(
                state, board + "preview", c, "plain walk of the six maps", BenchReport::GoalEnum::None, 0);
        } else if (quality == 1 && previewRatio.count(W) && previewRatio[W] > 0) {
            // Target: the full-resolution multiple at most twice the preview's.
            BenchReport::ratio(
                state, board + "full resolution", c, "plain walk of the six maps", BenchReport::GoalEnum::None, 0);
            BenchReport::atMost(
                state, board + "full_over_preview", c.wall / previewRatio[W], "the preview's own multiple", 2);
        } else {
            BenchReport::ratio(state, board + (quality == 1 ? "full resolution" : "compile"), c,
                "plain walk of the six maps", BenchReport::GoalEnum::None, 0);
        }
    }
}

} // namespace

BENCHMARK(BM_Render)
    ->ArgsProduct({{1536, 6144}, {0, 1, 2}})
    ->ArgNames({"width", "quality"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

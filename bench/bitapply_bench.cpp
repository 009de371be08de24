// How fast a router bit is applied to a face's height field: BitFit,
// BitOptimize and BitApply on the default board's face (1536 x 1024) and on
// a 6144 x 4096 face, for ballnose, flat and V bits of radius 8 to 64 cells,
// on 1, 2 and all hardware threads. The reference, measured in the same run,
// evaluates what each mode computes directly over the whole footprint of
// every worked cell on one thread (the minimum for the fits, the dilation
// for BitApply), timed on rows spread over the face and reported per cell.
// Every case the fast fit or the fast dilation takes is also run through the
// sweep, and the two maps must agree cell for cell.
//
// Each case is timed against its reference in interleaved rounds on all threads,
// the figure it is judged by; the runs on 1 and 2 threads, the large face's
// BitApply at radius 32 and 64 (many minutes) and the check against the sweep
// beyond the small face's radii 8 and 16 run only with BENCH_FULL=1.
#include "render/BitApply.h"
#include "render/BoardRenderer.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Face {
    std::unique_ptr<Board> board;
    std::vector<Carving*> carvings;
    std::vector<float> z;
    std::vector<quint16> owner;
    int w = 0, h = 0;
};

// Domes, a deep V groove across the face, and a flat-bottomed pocket, in
// carvings at levels 0 (1), 100 (2) and a third carving (3) whose level the
// case sets; untouched board around them.
Face& face(int w, int h)
{
    // Kept for the whole run and never destroyed: a board outliving the
    // process's other singletons must not tear down at exit.
    static std::map<int, Face*> faces;
    Face*& slot = faces[w];
    if (!slot)
        slot = new Face;
    Face& f = *slot;
    if (f.board)
        return f;
    f.w = w;
    f.h = h;
    f.board = std::make_unique<Board>(128, w, h, 96, Board::Inches, "bench", false, false, false, false);
    f.board->setResolutionSubsampleFactor(1, false);
    const int levels[3] = {0, 100, 100};
    for (int i = 0; i < 3; ++i) {
        auto* c = new Carving(f.board.get(), 0, Carving::PatternCarving);
        c->renderId = i + 1;
        c->optLevel = levels[i];
        f.carvings.push_back(c);
    }
    f.board->renderLists[0] = {f.carvings[0], f.carvings[1], f.carvings[2]};
    f.board->ownerBound[0] = 5;
    FaceGrid& g = f.board->grids[0];
    const float unit = 16; // sixteenths per board unit
    const float dome = h / 5.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float z = 0;
            quint16 owner = 0;
            // Domes on a grid, each in one of the three carvings.
            const float cx = (std::floor(x / (2 * dome)) + 0.5f) * 2 * dome;
            const float cy = (std::floor(y / (2 * dome)) + 0.5f) * 2 * dome;
            const float d = std::hypot(x - cx, y - cy);
            if (d < dome) {
                z = unit * (40 - 30 * std::sqrt(1 - (d / dome) * (d / dome)));
                owner = quint16(1 + (int(cx / (2 * dome)) + int(cy / (2 * dome))) % 3);
            }
            // A deep V groove along the middle row.
            const float v = std::abs(y - h / 2.0f);
            if (v < 40) {
                z = std::max(z, unit * (60 - 1.5f * v));
                owner = 2;
            }
            // A pocket with a flat floor and steep walls.
            if (x > w / 8 && x < w / 4 && y > h / 8 && y < h / 3) {
                z = unit * 50;
                owner = 1;
            }
            g.z[size_t(y) * w + x] = std::round(z);
            g.owner[size_t(y) * w + x] = owner;
        }
    f.z.assign(g.z.get(), g.z.get() + size_t(w) * h);
    f.owner.assign(g.owner.get(), g.owner.get() + size_t(w) * h);
    return f;
}

void restore(Face& f)
{
    FaceGrid& g = f.board->grids[0];
    std::copy(f.z.begin(), f.z.end(), g.z.get());
    std::copy(f.owner.begin(), f.owner.end(), g.owner.get());
}

struct BitKind {
    const char* name;
    Bit::BitType type;
    int angle;
};
const BitKind kinds[] = {
    {"ballnose", Bit::BallnoseType, 0}, {"flat", Bit::Straight, 0}, {"v90", Bit::VGroove, 90}};

std::unique_ptr<Bit> makeBit(const BitKind& k, int R)
{
    // 2R + 1 cells across at 128 cells per inch: the radius is exactly R.
    return std::make_unique<Bit>(QString::fromLatin1(k.name), k.type, float(2 * R + 1) / 128, k.angle, 0);
}

// The direct evaluation over the given rows of the face, timed by the stopwatch.
void reference(Face& f, Bit& bit, Board::BitMode mode, const std::vector<int>& rows, BenchStats::Stopwatch& w)
{
    restore(f);
    int R = -1;
    const float* P = bit.getData(128, &R, 16);
    const std::vector<quint8> opt = BitApplication::optTable(*f.board, 0, mode);
    const int side = 2 * R + 1;
    const float* z = f.z.data();
    const quint16* owner = f.owner.data();
    std::vector<float> out(rows.size() * f.w, 0.0f);
    std::vector<int> dilated(size_t(f.h) * f.w, std::numeric_limits<int>::min());
    w.start();
    for (size_t row = 0; row < rows.size(); ++row)
        for (int x = 0, y = rows[row]; x < f.w; ++x) {
            const size_t at = size_t(y) * f.w + x;
            const int zc = int(z[at]);
            const int idx = owner[at] & 0x7fff;
            if (zc <= 0 || idx >= int(opt.size()) || opt[idx] == 255)
                continue;
            if (mode == Board::BitApply) {
                for (int dy = -R; dy <= R; ++dy) {
                    const int yy = y + dy;
                    if (yy < 0 || yy >= f.h)
                        continue;
                    for (int dx = -R; dx <= R; ++dx) {
                        const int xx = x + dx;
                        const float p = P[size_t(dy + R) * side + dx + R];
                        if (p == 0 || xx < 0 || xx >= f.w)
                            continue;
                        int& m = dilated[size_t(yy) * f.w + xx];
                        m = std::max(m, int(double(zc) - (double(p) - 1)));
                    }
                }
                continue;
            }
            float best = std::numeric_limits<float>::infinity();
            for (int dy = -R; dy <= R; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= f.h)
                    continue;
                for (int dx = -R; dx <= R; ++dx) {
                    const int xx = x + dx;
                    const float p = P[size_t(dy + R) * side + dx + R];
                    if (p == 0 || xx < 0 || xx >= f.w)
                        continue;
                    const size_t q = size_t(yy) * f.w + xx;
                    const int e = owner[q] & 0x7fff;
                    if (e < int(opt.size()) && opt[e] == 0)
                        continue;
                    const float s = z[q] == 0 ? 0.0f : z[q];
                    best = std::min(best, p + s);
                }
            }
            out[row * f.w + x] = best < std::numeric_limits<float>::infinity()
                                     ? float(std::min<double>(zc, std::max(0.0, std::ceil(double(best)) - 1)))
                                     : float(zc);
        }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(dilated.data());
    w.stop();
}

void timedApply(Face& f, Bit& bit, Board::BitMode mode, BenchStats::Stopwatch& w)
{
    restore(f);
    w.start();
    BitApplication::applyBit(*f.board, 0, 0, 0, f.w, f.h, &bit, mode, nullptr, 0);
    w.stop();
}

struct Case {
    int w, h;
    int kind;
    int R;
    Board::BitMode mode;
    int level; // the third carving's level: 50 makes BitOptimize count damaged cells
};

std::map<std::string, double> oneThreadSeconds;

void run(benchmark::State& state, Case c, int threads, bool check)
{
    const bool full = BenchReport::full();
    Face& f = face(c.w, c.h);
    f.carvings[2]->optLevel = c.level;
    auto bit = makeBit(kinds[c.kind], c.R);
    const std::string key = std::to_string(c.w) + "/" + kinds[c.kind].name + "/" + std::to_string(c.R) + "/" +
                            std::to_string(int(c.mode)) + "/" + std::to_string(c.level);
    // Rows spread evenly over the face, so the sample holds the face's mix of
    // worked and untouched cells; the reference's time is scaled to the face.
    const int count = c.w > 2000 ? 8 : 32;
    std::vector<int> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back((2 * i + 1) * c.h / (2 * count));
    const double cells = double(c.w) * c.h;
    const QByteArray threadText = QByteArray::number(threads);
    qputenv("HB_BIT_BANDS", threadText);
    BenchStats::Comparison speed;
    for (auto _ : state) {
        // Three rounds, or one where a round takes over a second.
        const BenchStats::Comparison timed = BenchStats::interleave(
            3, [&](BenchStats::Stopwatch& w) { timedApply(f, *bit, c.mode, w); },
            [&](BenchStats::Stopwatch& w) { reference(f, *bit, c.mode, rows, w); },
            BenchStats::OrderEnum::Alternate, full ? 0 : 3);
        speed = timed.rescaled(cells / (double(rows.size()) * f.w), true);
        state.SetIterationTime(speed.work.wall);
    }
    const double seconds = speed.work.wall;
    state.counters["Mcells_per_s"] = cells / seconds / 1e6;
    state.counters["ref_Mcells_per_s"] = cells / speed.reference.wall / 1e6;
    // Target: at least 10 times the reference's speed with all threads.
    if (threads == std::max(1, QThread::idealThreadCount()))
        BenchReport::ratio(state, key + " all threads", speed, "direct evaluation over the footprint",
                           BenchReport::GoalEnum::AtLeast, 10);
    else
        state.counters["ratio_to_ref"] = speed.wall;
    if (threads == 1)
        oneThreadSeconds[key] = seconds;
    else if (oneThreadSeconds.count(key))
        state.counters["speedup_from_1"] = oneThreadSeconds[key] / seconds;

    // The fast fit against the sweep, cell for cell.
    // Once per case, on the last thread count: the sweep of the large face
    // takes minutes.
    // BitApply's fast dilation against its sweep likewise, owners too.
    const bool fastFit = c.R > 0;
    if (fastFit && check) {
        // The reference's runs restore the face: the fast result is made again.
        BenchStats::Stopwatch again;
        timedApply(f, *bit, c.mode, again);
        const FaceGrid& g = f.board->grids[0];
        const std::vector<float> fast(g.z.get(), g.z.get() + size_t(c.w) * c.h);
        const std::vector<quint16> fastOwner(g.owner.get(), g.owner.get() + size_t(c.w) * c.h);
        qputenv("HB_FAST_FIT", "0");
        BenchStats::Stopwatch ignored;
        timedApply(f, *bit, c.mode, ignored);
        qunsetenv("HB_FAST_FIT");
        const float* swept = g.z.get();
        const quint16* sweptOwner = g.owner.get();
        size_t differ = 0;
        for (size_t i = 0; i < fast.size(); ++i)
            differ += fast[i] != swept[i] || fastOwner[i] != sweptOwner[i];
        if (differ) {
            std::fprintf(stderr, "\n*** FAST FIT AND SWEEP DIFFER in %zu cells (%s) ***\n\n", differ,
                         key.c_str());
            state.SkipWithError("the fast fit and the sweep differ");
        }
        state.counters["heights_equal"] = differ == 0 ? 1 : 0;
    }
    qunsetenv("HB_BIT_BANDS");
}

const char* modeLabel(Board::BitMode m)
{
    return m == Board::BitFit ? "BitFit" : m == Board::BitOptimize ? "BitOptimize" : "BitApply";
}

int registerAll()
{
    BoardRenderer::install();
    const int all = std::max(1, QThread::idealThreadCount());
    const bool full = BenchReport::full();
    std::vector<int> threadCounts = {all};
    if (full)
        threadCounts = all > 2 ? std::vector<int>{1, 2, all} : std::vector<int>{1, 2};
    const int sizes[2][2] = {{1536, 1024}, {6144, 4096}};
    for (const auto& size : sizes)
        for (int kind = 0; kind < 3; ++kind)
            for (const int R : {8, 16, 32, 64})
                for (const Board::BitMode mode : {Board::BitFit, Board::BitOptimize, Board::BitApply}) {
                    if (size[0] > 2000 && mode == Board::BitApply && R >= 32 && !full)
                        continue;
                    std::vector<int> levels = {100};
                    if (mode == Board::BitOptimize && kind == 0 && R == 16)
                        levels.push_back(50);
                    for (const int level : levels)
                        for (const int threads : threadCounts) {
                            const std::string name =
                                std::string(modeLabel(mode)) + "/" + std::to_string(size[0]) + "x" +
                                std::to_string(size[1]) + "/" + kinds[kind].name + "/R" + std::to_string(R) +
                                (level == 50 ? "/level50" : "") + "/threads:" + std::to_string(threads);
                            const Case c{size[0], size[1], kind, R, mode, level};
                            // The check against the sweep takes minutes on the large face and
                            // long at the larger radii; the tests hold the two to each other.
                            const bool check = threads == threadCounts.back() && (full || (size[0] < 2000 && R <= 16));
                            benchmark::RegisterBenchmark(
                                name.c_str(), [c, threads, check](
                                                  benchmark::State& s) { run(s, c, threads, check); })
                                ->Iterations(1)
                                ->UseManualTime()
                                ->Unit(benchmark::kMillisecond);
                        }
                }
    return 0;
}

const int registered = registerAll();

} // namespace

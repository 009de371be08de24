// Bit application: the three modes against a brute-force evaluation of what
// each computes, on small random reliefs; the sweep's bands, the fast fit,
// the kept compile sweeps, cancellation, memory failures and the statistics.
#include "render/BitApply.h"

#include "render/BoardRenderer.h"
#include "render/RenderTasks.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"

#include "RecordingScript.h"
#include "core/QueuedCall.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// Sets (or unsets, for a null value) an environment variable for a scope.
class EnvGuard {
public:
    // The initialisers run before the body touches the variable, so had and old hold the state
    // from before the change. The destructor relies on that to put it back.
    EnvGuard(const char* name, const char* value)
        : name(name), had(qEnvironmentVariableIsSet(name)), old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Runs at the end of the scope, also when a failed ASSERT returns early, so a setting does not
    // leak into the next case. Guards in one scope are undone in reverse order of their making.
    ~EnvGuard()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    // The pointer is kept, not the text, so the name has to outlive the guard. The tests pass
    // string literals.
    const char* name;
    // Needed beside old because qgetenv gives an empty array both for an unset variable and for
    // one set to nothing.
    bool had;
    QByteArray old;
};

// One bit to test. The radius counts cells at 128 cells per inch, and the angle is 0 for the ball
// and flat bits, which have none to give.
struct BitCase {
    const char* label;
    Bit::BitType type;
    int radius;
    int angle;
};

// Radius 4 becomes a width of 9 / 128 = 0.0703125. Dividing a small whole number by a power of two
// is exact in a float, so the radius does not depend on rounding.
std::unique_ptr<Bit> makeBit(const BitCase& c)
{
    // 2R + 1 cells across at 128 cells per inch gives the radius R exactly.
    return std::make_unique<Bit>(QString::fromLatin1(c.label), c.type, float(2 * c.radius + 1) / 128, c.angle,
                                 0);
}

// What the bit application must compute, evaluated cell by cell from the
// starting maps over the whole footprint of every worked cell.
class Reference {
public:
    // The maps and the table are taken by value, so applying the bit to the board later does not
    // change the expectation. The cross-section is just a pointer into the bit's data, so the bit
    // has to outlive this object.
    Reference(std::vector<float> z, std::vector<quint16> owner, int columns, int rows,
              std::vector<quint8> opt, const float* data, int R, int M, int zSurface)
        : z(std::move(z)), owner(std::move(owner)), columns(columns), rows(rows), opt(std::move(opt)),
          data(data), R(R), M(M), zSurface(zSurface)
    {
        // The largest multiple of M within R, so that stepping by M from -r passes through the
        // centre. For R = 5 and M = 2, r is 4 and the offsets are -4, -2, 0, 2, 4; starting from
        // -5 would step over 0.
        r = R - R % M;
    }

    // The range [c0, c1) x [r0, r1) in working cells.
    std::vector<float> run(Board::BitMode mode, int c0, int r0, int c1, int r1) const
    {
        // Results go to a copy while z stays as it was, so each cell is judged from the starting
        // depths and the order of the loops cannot matter. Cells that are not worked keep their
        // value, fractions included.
        std::vector<float> out = z;
        // Here a worked cell acts on its neighbours: the bit stands at the cell's depth and
        // deepens whatever its footprint covers. The other two modes change just the worked cell
        // itself.
        if (mode == Board::BitApply) {
            // The smallest int marks a cell that no footprint has reached. Zero could not serve as
            // the mark, since a footprint's flank can itself come out at 0 or below.
            std::vector<int> vmax(z.size(), std::numeric_limits<int>::min());
            for (int y = r0; y < r1; ++y)
                for (int x = c0; x < c1; ++x) {
                    if (!worked(x, y))
                        continue;
                    const int zc = int(S(x, y));
                    forFootprint(x, y, c0, r0, c1, r1, [&](int px, int py, float p) {
                        // The cross-section is 1 where the bit reaches deepest and grows towards
                        // the flank. At depth 50 a value of 1 cuts to 50, and a value of 3.5 cuts
                        // to 50 - 2.5 = 47.5, truncated to 47.
                        const int v = int(double(zc) - (double(p) - 1.0));
                        int& m = vmax[size_t(py) * columns + px];
                        // Where footprints overlap, the deepest one wins.
                        m = std::max(m, v);
                    });
                }
            for (size_t i = 0; i < z.size(); ++i) {
                const int t = int(z[i]);
                const int v = vmax[i];
                // Cells cut through (-1) stay as they are, and the others change just when the new
                // depth is strictly greater. An untouched cell must also be cut below the surface:
                // with zSurface 7, a depth of 7 leaves it at 0 and a depth of 8 is written.
                if (t != -1 && v != std::numeric_limits<int>::min() && v > t && (t != 0 || v > zSurface))
                    out[i] = float(v);
            }
            return out;
        }
        for (int y = r0; y < r1; ++y)
            for (int x = c0; x < c1; ++x) {
                if (!worked(x, y))
                    continue;
                // The starting depth loses its fraction before the search, so no result of these
                // modes is deeper than the whole part: 77.5 is searched from 77.
                const int zc = int(S(x, y));
                out[size_t(y) * columns + x] =
                    float(mode == Board::BitFit ? fit(x, y, zc, c0, r0, c1, r1)
                                                : optimise(x, y, zc, c0, r0, c1, r1));
            }
        return out;
    }

private:
    float S(int x, int y) const { return z[size_t(y) * columns + x]; }
    // An untouched cell holds 0 but lies at the surface, so the neighbourhood tests read it as
    // zSurface. S itself keeps the 0, which worked() needs to tell untouched cells apart.
    float S1(int x, int y) const { return S(x, y) == 0 ? float(zSurface) : S(x, y); }
    // The owner's top bit is not part of the index: 0x8001 refers to entry 1. An index past the
    // table reads as 255, and as accepts() compares a share of at most 100 with it, damage to such
    // a cell is refused outright.
    int entry(int x, int y) const
    {
        const int idx = owner[size_t(y) * columns + x] & 0x7fff;
        return idx < int(opt.size()) ? opt[idx] : 255;
    }
    // A cell is worked when its whole depth is at least 1 and its owner has an entry other than
    // 255. A depth of 0.5 truncates to 0 and does not count, nor do untouched cells or cells cut
    // through.
    bool worked(int x, int y) const
    {
        const int idx = owner[size_t(y) * columns + x] & 0x7fff;
        return int(S(x, y)) > 0 && idx < int(opt.size()) && opt[idx] != 255;
    }
    // Calls f with each cell under the bit centred on (x, y) and the cross-section value there.
    // Positions outside the range are skipped, so cells beyond the rectangle neither limit a fit
    // nor receive a cut.
    template <typename F> void forFootprint(int x, int y, int c0, int r0, int c1, int r1, F f) const
    {
        const int side = 2 * R + 1;
        // Offsets run in units and are divided by M to get cells. As r is a multiple of M the
        // division is exact: with M = 2, dx = -4 is the cell two columns to the left.
        for (int dy = -r; dy <= r; dy += M)
            for (int dx = -r; dx <= r; dx += M) {
                // The cross-section is a square of 2R + 1 values a side, stored row by row with
                // its centre at (R, R). A value of 0 lies outside the bit's outline.
                const float p = data[size_t(dy + R) * side + (dx + R)];
                const int px = x + dx / M, py = y + dy / M;
                if (p != 0 && px >= c0 && px < c1 && py >= r0 && py < r1)
                    f(px, py, p);
            }
    }
    // Finds the greatest whole depth at which the bit cuts no covered cell a full unit too deep.
    // Each covered cell sets its own limit and the smallest applies: a value of 3.5 over a depth
    // of 40 allows ceil(43.5) - 1 = 43.
    int fit(int x, int y, int zc, int c0, int r0, int c1, int r1) const
    {
        // Tells an empty footprint from a limit of 0. Without a single covered cell nothing
        // restricts the bit and the cell keeps zc.
        bool any = false;
        double e = 0;
        forFootprint(x, y, c0, r0, c1, r1, [&](int px, int py, float p) {
            const double v = std::ceil(double(p + S1(px, py))) - 1;
            e = any ? std::min(e, v) : v;
            any = true;
        });
        // The result stays between 0 and the cell's own depth: a fit raises the bit but does not
        // push it deeper than the carving asks.
        return any ? int(std::min<double>(zc, std::max(0.0, e))) : zc;
    }
    // Decides whether the bit may stand at depth t by weighing the material left over the covered
    // cells against the material cut too deep. The share left must reach the strictest level among
    // the damaged cells.
    bool accepts(int x, int y, int t, int c0, int r0, int c1, int r1) const
    {
        qint64 good = 0, bad = 0;
        int level = 0;
        forFootprint(x, y, c0, r0, c1, r1, [&](int px, int py, float p) {
            // The margin between the wanted depth and the cut. The cast truncates towards zero, so
            // a shortfall of less than one unit becomes 0 and counts as good, which matches the
            // ceil(...) - 1 in fit(). Depth 40 under a value of 1 gives 1 at t = 39 and -2 at t =
            // 42.
            const qint64 m = qint64(double(p + S1(px, py)) - 1.0 - t);
            if (m >= 0) {
                // A cell met exactly still adds 1, so an undamaged footprint has a sum above 0.
                good += m + 1;
            } else {
                bad += -m;
                // Undamaged cells have no say in the level. With no damage at all it stays 0 and
                // the depth is accepted.
                level = std::max(level, entry(px, py));
            }
        });
        // The share is a whole percentage, rounded down. With good 30 and bad 20 it is 60, enough
        // for level 50. Level 100 tolerates no damage, as one bad unit brings the share below 100.
        // The first test keeps the division from dividing by zero.
        return good + bad > 0 && good * 100 / (good + bad) >= level;
    }
    // Tries every depth from the cell's own upwards to the surface, so the first one accepted is
    // the deepest. It is slow, but does not assume that acceptance changes just once along the
    // way, as a bisection would. If nothing is accepted the result is 0.
    int optimise(int x, int y, int zc, int c0, int r0, int c1, int r1) const
    {
        for (int t = zc; t > 0; --t)
            if (accepts(x, y, t, c0, r0, c1, r1))
                return t;
        return 0;
    }

    std::vector<float> z;
    std::vector<quint16> owner;
    int columns, rows;
    std::vector<quint8> opt;
    // Borrowed from the bit, not owned.
    const float* data;
    int R, M, r;
    int zSurface;
};

// A board of 48 x 64 units with three carvings entered directly in the render list. No carving is
// rendered: the tests write the depth and owner maps themselves and call the bit application on
// them.
class BitApplyTest : public ::testing::Test {
protected:
    static constexpr int W = 48;
    static constexpr int H = 64;

    BitApplyTest()
    {
        // Comes before the board is made, as in the fixture of the active band tests.
        BoardRenderer::install();
        board = std::make_unique<Board>(128, W, H, 40, Board::Inches, "b", false, false, false, false);
        board->setResolutionSubsampleFactor(1, false);
        // Three reliefs at optimisation levels 0, 50 and 100.
        const int levels[3] = {0, 50, 100};
        // The renderId is the value that stands for the carving in the owner map and its index in
        // the level table: owners 1, 2 and 3 have levels 0, 50 and 100.
        for (int i = 0; i < 3; ++i) {
            auto* c = new Carving(board.get(), 0, Carving::PatternCarving);
            c->renderId = i + 1;
            c->optLevel = levels[i];
            carvings.push_back(c);
        }
        board->renderLists[0] = {carvings[0], carvings[1], carvings[2]};
        // The table gets five entries, 0 to 4, so index 4 lies inside it although no listed
        // carving has that id.
        board->ownerBound[0] = 5;
    }
    ~BitApplyTest() override
    {
        // The list is emptied first so that it holds no deleted carvings, and the carvings go
        // while the board they were made for still exists.
        board->renderLists[0].clear();
        for (Carving* c : carvings)
            delete c;
        board.reset();
        // The hooks are static and outlast the fixture. One left in place would cancel or fail
        // applications in later tests.
        BitApplication::setRowHook({});
        BitApplication::setAllocationHook({});
    }

    FaceGrid& grid() { return board->grids[0]; }
    std::vector<float> zMap() { return std::vector<float>(grid().z.get(), grid().z.get() + cells()); }
    std::vector<quint16> ownerMap()
    {
        return std::vector<quint16>(grid().owner.get(), grid().owner.get() + cells());
    }
    size_t cells() { return size_t(grid().columns()) * grid().rows(); }
    // Copies without comparing sizes, so both vectors have to come from a grid of the present
    // resolution. A map taken before a change of the factor would write past the end.
    void setMaps(const std::vector<float>& z, const std::vector<quint16>& owner)
    {
        std::copy(z.begin(), z.end(), grid().z.get());
        std::copy(owner.begin(), owner.end(), grid().owner.get());
    }

    // A random relief: smooth domes and ridges with steps and spikes, cells
    // of each carving and of none, untouched cells and a few cut through.
    void randomRelief(unsigned seed)
    {
        // All the randomness comes from this generator, so a seed gives the same relief each time
        // it is used in a run.
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> pick(0, 99);
        FaceGrid& g = grid();
        const float cx = float(rng() % W), cy = float(rng() % H);
        for (int y = 0; y < g.rows(); ++y)
            for (int x = 0; x < g.columns(); ++x) {
                const size_t at = size_t(y) * g.columns() + x;
                // Blocks of 12 x 10 cells in diagonal order, so that neighbours have different
                // owners and the bits reach across their borders. Cell (25, 20) gives 2 + 2 = 4.
                const int block = ((x / 12) + (y / 10)) % 5; // 0 none, 1..3 carvings, 4 an unlisted index
                const float d = std::hypot(x - cx, y - cy);
                float z = 40 + 30 * std::sin(x * 0.4f) * std::cos(y * 0.3f) + 2 * d;
                // One roll settles which special case a cell gets, so the cases exclude each
                // other: 0 to 7 a spike, 8 and 9 untouched, 10 cut through, 11 a fraction.
                const int roll = pick(rng);
                if (roll < 8)
                    z += float(pick(rng) * 3); // spikes and deep holes
                if (roll >= 8 && roll < 10)
                    z = 0;
                if (roll == 10)
                    z = -1;
                if (roll == 11)
                    z += 0.5f; // not a whole depth
                // About half the cells without a carving are untouched and the rest keep a depth.
                // The application thus meets both kinds of unworked neighbour.
                g.z[at] = block == 0 && roll < 50 ? 0.0f : std::round(z);
                // Puts back the fraction that the line before has rounded away, or the depth it
                // has set to 0.
                if (roll == 11)
                    g.z[at] = z;
                g.owner[at] = quint16(block);
            }
    }

    // Copies the maps as they are now, so it has to be called while they hold the starting relief,
    // before applied() overwrites them. The bit must live until run() has finished.
    Reference reference(Bit& bit, const std::vector<quint8>& opt, int zSurface)
    {
        int R = -1;
        const float* data = bit.getData(128, &R, 16);
        return Reference(zMap(), ownerMap(), grid().columns(), grid().rows(), opt, data, R,
                         board->subsampleFactor, zSurface);
    }

    // Loads the starting maps, applies the bit and returns the depths. The board keeps the result,
    // so ownerMap() read straight afterwards gives the owners that belong to it. The ends x1 and
    // y1 are exclusive.
    std::vector<float> applied(const std::vector<float>& z, const std::vector<quint16>& owner, Bit& bit,
                               Board::BitMode mode, int zSurface, int x0 = 0, int y0 = 0, int x1 = W,
                               int y1 = H)
    {
        setMaps(z, owner);
        EXPECT_TRUE(BitApplication::applyBit(*board, 0, x0, y0, x1, y1, &bit, mode, nullptr, zSurface));
        return zMap();
    }

    // The first cell where two maps differ, for the failure message.
    static QString firstDifference(const std::vector<float>& a, const std::vector<float>& b, int columns)
    {
        // The maps are stored row by row, so with 48 columns index 100 is reported as (4,2). Equal
        // maps give an empty string. The second map must be at least as long as the first.
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return QStringLiteral("(%1,%2): %3 vs %4")
                    .arg(i % columns)
                    .arg(i / columns)
                    .arg(a[i])
                    .arg(b[i]);
        return QString();
    }

    std::unique_ptr<Board> board;
    // Owned by the fixture. Whatever a test adds here is deleted with the rest.
    std::vector<Carving*> carvings;
};

const BitCase bitCases[] = {
    {"ball r1", Bit::BallnoseType, 1, 0}, {"ball r4", Bit::BallnoseType, 4, 0},
    {"flat r3", Bit::Straight, 3, 0},     {"v90 r5", Bit::VGroove, 5, 90},
    {"v60 r2", Bit::VGroove, 2, 60},
};

TEST_F(BitApplyTest, OptTableFollowsTheModeTheCarvingsAndTheCompile)
{
    using O = std::vector<quint8>;
    // A fit tolerates no damage whatever the carvings' own levels, so each index but 0 is at 100.
    // Index 0 means no carving, and its 255 marks cells that are not worked.
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitFit), (O{255, 100, 100, 100, 100}));
    // Here the carvings' levels count. Index 4 has no carving behind it and gets 0, which accepts
    // any damage.
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitOptimize), (O{255, 0, 50, 100, 0}));
    // Full depth lifts the limit in a preview only; an outline is not worked.
    carvings[2]->defaultCut->fullDepth = true;
    auto* outline = new Carving(board.get(), 0, Carving::VectorOutline);
    outline->renderId = 4;
    // Added to the fixture's list as well as to the render list, so that the destructor frees it.
    carvings.push_back(outline);
    board->renderLists[0].append(outline);
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitOptimize), (O{255, 0, 50, 0, 255}));
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitFit), (O{255, 100, 100, 100, 255}));
    RecordingScript script;
    board->setScript(&script);
    // With a script set the board is compiling, and the full-depth carving returns to its level of
    // 100.
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitOptimize), (O{255, 0, 50, 100, 255}));
    // The script is a local object, so the board must let go of it before the test ends.
    board->setScript(nullptr);
}

TEST_F(BitApplyTest, EveryModeMatchesItsBruteForceDefinition)
{
    for (const BitCase& bc : bitCases) {
        auto bit = makeBit(bc);
        for (unsigned seed : {1u, 2u}) {
            for (const int zSurface : {0, 7}) {
                randomRelief(seed * 31 + bc.radius);
                const std::vector<float> z = zMap();
                const std::vector<quint16> owner = ownerMap();
                for (const Board::BitMode mode : {Board::BitApply, Board::BitOptimize, Board::BitFit}) {
                    SCOPED_TRACE(QStringLiteral("%1 seed %2 surface %3 mode %4")
                                     .arg(QLatin1String(bc.label))
                                     .arg(seed)
                                     .arg(zSurface)
                                     .arg(int(mode))
                                     .toStdString());
                    // Worked out before applied(), while the grid still holds the starting relief.
                    // The table belongs to the mode, so it is built again for each one.
                    const std::vector<float> want =
                        reference(*bit, BitApplication::optTable(*board, 0, mode), zSurface)
                            .run(mode, 0, 0, W, H);
                    const std::vector<float> got = applied(z, owner, *bit, mode, zSurface);
                    EXPECT_EQ(got, want) << firstDifference(got, want, W).toStdString();
                    // Brings back the starting relief, since the reference of the next mode copies
                    // its maps from the board.
                    setMaps(z, owner);
                }
            }
        }
    }
}

// Every way of computing the fit gives the same map as the default.
TEST_F(BitApplyTest, TheWaysOfComputingAFitAgreeCellForCell)
{
    // One setting of the environment. A null value unsets the variable, which is not the same as
    // setting it to 0.
    struct Way {
        const char* label;
        const char* bands;   // HB_BIT_BANDS
        const char* fastFit; // HB_FAST_FIT
        const char* strict;  // HB_CF_STRICT
        const char* verify;  // HB_CF_VERIFY
    };
    const Way ways[] = {
        {"sweep, one band", "1", "0", nullptr, nullptr},
        {"sweep, four bands", "4", "0", nullptr, nullptr},
        {"bisection, three bands", "3", "0", "0", nullptr},
        {"verified sweep", "1", "0", nullptr, "1"},
        {"fast fit on one thread", "1", nullptr, nullptr, nullptr},
    };
    for (const BitCase& bc : bitCases) {
        auto bit = makeBit(bc);
        randomRelief(7 + bc.radius);
        const std::vector<float> z = zMap();
        const std::vector<quint16> owner = ownerMap();
        for (const Board::BitMode mode : {Board::BitOptimize, Board::BitFit}) {
            // Computed before the guards below exist, so this is the result of the settings the
            // test was started with.
            const std::vector<float> base = applied(z, owner, *bit, mode, 5);
            for (const Way& way : ways) {
                SCOPED_TRACE(std::string(bc.label) + " " + way.label + " mode " + std::to_string(int(mode)));
                EnvGuard bands("HB_BIT_BANDS", way.bands);
                EnvGuard fastFit("HB_FAST_FIT", way.fastFit);
                EnvGuard strict("HB_CF_STRICT", way.strict);
                EnvGuard verify("HB_CF_VERIFY", way.verify);
                // Set up just before the application, so the check for a mismatch sees the
                // messages of this one way.
                LogCapture log;
                const std::vector<float> got = applied(z, owner, *bit, mode, 5);
                EXPECT_EQ(got, base) << firstDifference(got, base, W).toStdString();
                EXPECT_FALSE(log.contains(QStringLiteral("CF MISMATCH")));
            }
        }
    }
}

// BitOptimize with levels between 0 and 100: the fast search gives the
// bisection's depths cell for cell (its check refits every row by the
// bisection over the whole footprint), and so do the sweep on one band and
// on several, for small bits taken cell by cell and large ones taken by
// tiles, and for levels that accept much damage and little.
TEST_F(BitApplyTest, OptimiseWithLevelsGivesTheBisectionsDepthsOnEveryPath)
{
    // Radius 4, 3 and 5 for the small bits, 20 and 17 for the large ones. With 41 and 35 cells
    // across, the large ones cover much of a face 48 cells wide, so the clipping at its edges is
    // tested as well.
    const BitCase cases[] = {
        {"ball r4", Bit::BallnoseType, 4, 0}, {"flat r3", Bit::Straight, 3, 0},
        {"v90 r5", Bit::VGroove, 5, 90},      {"ball r20", Bit::BallnoseType, 20, 0},
        {"v90 r17", Bit::VGroove, 17, 90},
    };
    for (const BitCase& bc : cases) {
        auto bit = makeBit(bc);
        for (const int level : {1, 50, 99}) {
            SCOPED_TRACE(std::string(bc.label) + " level " + std::to_string(level));
            // Sets entry 2 of the table. The other two carvings stay at 0 and 100, so one
            // footprint can cover cells of different levels.
            carvings[1]->optLevel = level;
            randomRelief(19 + bc.radius + level);
            // A carving with a level beside the others' walls and pits.
            FaceGrid& g = grid();
            for (int y = 20; y < 44; ++y)
                for (int x = 10; x < 38; ++x) {
                    g.owner[size_t(y) * W + x] = 2;
                    // Depths from 30 to 40 that change from cell to cell, so a bit standing here
                    // damages some neighbours at most depths and the level has to decide.
                    g.z[size_t(y) * W + x] = 30 + float((x * 7 + y * 3) % 11);
                }
            const std::vector<float> z = zMap();
            const std::vector<quint16> owner = ownerMap();
            // Has to precede the block below, which overwrites the maps with whole depths.
            const std::vector<float> want =
                reference(*bit, BitApplication::optTable(*board, 0, Board::BitOptimize), 4)
                    .run(Board::BitOptimize, 0, 0, W, H);
            {
                // Whole depths, none below 0: levels up to 50 accept the
                // whole depth by a bound on good - bad where it holds.
                std::vector<float> whole = z;
                for (float& v : whole)
                    v = std::max(0.0f, std::round(v));
                setMaps(whole, owner);
                const std::vector<float> wholeWant =
                    reference(*bit, BitApplication::optTable(*board, 0, Board::BitOptimize), 4)
                        .run(Board::BitOptimize, 0, 0, W, H);
                const std::vector<float> got = applied(whole, owner, *bit, Board::BitOptimize, 4);
                EXPECT_EQ(got, wholeWant)
                    << "whole depths " << firstDifference(got, wholeWant, W).toStdString();
            }
            LogCapture log;
            // Turns on the application's own check, whose result is read from the log below. The
            // captured log starts after the run on whole depths and covers this run alone.
            EnvGuard verify("HB_FAST_FIT_VERIFY", "64");
            const std::vector<float> got = applied(z, owner, *bit, Board::BitOptimize, 4);
            EXPECT_EQ(got, want) << firstDifference(got, want, W).toStdString();
            // Equal maps would not show which path made them. This line proves that the fast
            // search ran.
            EXPECT_TRUE(log.contains(QStringLiteral("optimizeBitFast: 48x64, bit radius %1").arg(bc.radius)));
            // Some cells must have been settled by a level between 0 and 100. Otherwise the test
            // would pass without reaching the code it is about.
            EXPECT_FALSE(log.contains(QStringLiteral(", 0 by their levels")));
            // The large bits' footprints accept their damage at the deepest candidate.
            if (bc.radius < 16) {
                EXPECT_FALSE(log.contains(QStringLiteral("(0 searched)")));
            }
            EXPECT_TRUE(log.contains(QStringLiteral("fitted cells, 0 differ")));
            // The same depths again with the fast search off, first on one band and then with the
            // rows split, where a band's edge cells depend on rows of its neighbour.
            for (const char* bands : {"1", "3"}) {
                EnvGuard sweep("HB_FAST_FIT", "0");
                EnvGuard split("HB_BIT_BANDS", bands);
                const std::vector<float> swept = applied(z, owner, *bit, Board::BitOptimize, 4);
                EXPECT_EQ(swept, want) << bands << " bands " << firstDifference(swept, want, W).toStdString();
            }
        }
    }
    carvings[1]->optLevel = 50;
}

// Depths whose margins doubles would round (a cross-section value plus a
// starting depth within 2^-5 of 0) take the bisection step for step.
TEST_F(BitApplyTest, OptimiseTakesTheBisectionWhereMarginsWouldRound)
{
    auto bit = makeBit({"ball r4", Bit::BallnoseType, 4, 0});
    randomRelief(23);
    FaceGrid& g = grid();
    for (int y = 16; y < 40; y += 3)
        for (int x = 8; x < 40; x += 5)
            g.z[size_t(y) * W + x] = -0.99f;
    // The pits of -0.99 are not worked, as they truncate to 0, but they are neighbours with a
    // depth of their own since they are not exactly 0. Under a cross-section value of 1 the sum is
    // 0.01, well inside 2^-5 = 0.03125.
    const std::vector<float> z = zMap();
    const std::vector<quint16> owner = ownerMap();
    const std::vector<float> want =
        reference(*bit, BitApplication::optTable(*board, 0, Board::BitOptimize), 0)
            .run(Board::BitOptimize, 0, 0, W, H);
    EXPECT_EQ(applied(z, owner, *bit, Board::BitOptimize, 0), want);
    EnvGuard sweep("HB_FAST_FIT", "0");
    EXPECT_EQ(applied(z, owner, *bit, Board::BitOptimize, 0), want);
}

// The fast fit over a cross-section of several 16 x 16 super tiles.
TEST_F(BitApplyTest, FastFitOfALargeBitMatchesTheFormula)
{
    // These cross-sections are 25 and 35 cells across, so they need at least two and three tiles
    // of 16 in each direction.
    for (const BitCase& bc :
         {BitCase{"ball r12", Bit::BallnoseType, 12, 0}, BitCase{"v90 r17", Bit::VGroove, 17, 90}}) {
        SCOPED_TRACE(bc.label);
        auto bit = makeBit(bc);
        randomRelief(3);
        const std::vector<float> z = zMap();
        const std::vector<quint16> owner = ownerMap();
        const std::vector<float> want = reference(*bit, BitApplication::optTable(*board, 0, Board::BitFit), 9)
                                            .run(Board::BitFit, 0, 0, W, H);
        LogCapture log;
        EnvGuard verify("HB_FAST_FIT_VERIFY", "5");
        const std::vector<float> got = applied(z, owner, *bit, Board::BitFit, 9);
        EXPECT_EQ(got, want) << firstDifference(got, want, W).toStdString();
        // Shows that the fast fit did the work. A fall back to the sweep would give equal maps and
        // hide that it was not tested.
        EXPECT_TRUE(
            log.contains(QStringLiteral("fitBitFast (roughing): 48x64, bit radius %1").arg(bc.radius)));
        EXPECT_TRUE(log.contains(QStringLiteral("fitted cells, 0 differ")));
        // The variable is unset or restored at the end of each round, so the next bit starts with
        // the fast fit again.
        EnvGuard sweep("HB_FAST_FIT", "0");
        EXPECT_EQ(applied(z, owner, *bit, Board::BitFit, 9), want);
    }
}

// The fast dilation against the one-thread sweep: depths and owners, on the
// whole face and on a rectangle inside it, with the surface at 0 and above.
TEST_F(BitApplyTest, TheFastDilationGivesTheSweepsDepthsAndOwners)
{
    // A copy, so that larger bits can be added without changing the cases of the other tests.
    std::vector<BitCase> cases(std::begin(bitCases), std::end(bitCases));
    cases.push_back({"ball r12", Bit::BallnoseType, 12, 0});
    cases.push_back({"v90 r17", Bit::VGroove, 17, 90});
    cases.push_back({"flat r20", Bit::Straight, 20, 0});
    struct Rect {
        int x0, y0, x1, y1;
    };
    for (const BitCase& bc : cases) {
        auto bit = makeBit(bc);
        for (const int zSurface : {0, 7})
            for (const Rect& r : {Rect{0, 0, W, H}, Rect{5, 9, 40, 50}}) {
                SCOPED_TRACE(QStringLiteral("%1 surface %2 from (%3,%4)")
                                 .arg(QLatin1String(bc.label))
                                 .arg(zSurface)
                                 .arg(r.x0)
                                 .arg(r.y0)
                                 .toStdString());
                randomRelief(17 + bc.radius + zSurface);
                const std::vector<float> z = zMap();
                const std::vector<quint16> owner = ownerMap();
                std::vector<float> sweptZ;
                std::vector<quint16> sweptOwner;
                {
                    // Confined to this block, so that the second application below takes the fast
                    // path from the same starting maps.
                    EnvGuard sweep("HB_FAST_FIT", "0");
                    applied(z, owner, *bit, Board::BitApply, zSurface, r.x0, r.y0, r.x1, r.y1);
                    sweptZ = zMap();
                    // Read before the next applied(), which loads the starting owners again.
                    sweptOwner = ownerMap();
                }
                // If the sweep changed nothing, a fast dilation that did nothing would pass as
                // well.
                ASSERT_NE(sweptZ, z); // the case deepens something
                LogCapture log;
                const std::vector<float> got =
                    applied(z, owner, *bit, Board::BitApply, zSurface, r.x0, r.y0, r.x1, r.y1);
                EXPECT_TRUE(log.contains(QStringLiteral("dilateBitFast: %1x%2, bit radius %3")
                                             .arg(r.x1 - r.x0)
                                             .arg(r.y1 - r.y0)
                                             .arg(bc.radius)));
                EXPECT_EQ(got, sweptZ) << firstDifference(got, sweptZ, W).toStdString();
                EXPECT_EQ(ownerMap(), sweptOwner);
            }
    }
}

// A render applies its bits from its own task threads, one application
// after another on the same maps, each sharing its rows out on the
// process's pool and making and freeing its buffers. Run from a new thread
// each round while other work keeps half the pool busy and other threads
// load the machine, the fast fit and the fast dilation give the same maps
// every time; under the thread checker a gap in the hand-over to the
// pool's threads or in the join after them is reported here.
TEST_F(BitApplyTest, FastApplicationsFromAnotherThreadOnABusyPoolGiveTheSameMaps)
{
    using namespace std::chrono_literals;
    auto bit = makeBit({"ball r12", Bit::BallnoseType, 12, 0});
    randomRelief(5);
    const std::vector<float> z = zMap();
    const std::vector<quint16> owner = ownerMap();
    LogCapture log;
    // The expected maps are made before any load is started, on this thread.
    const std::vector<float> fitted = applied(z, owner, *bit, Board::BitFit, 9);
    const std::vector<float> dilated = applied(z, owner, *bit, Board::BitApply, 0);
    // These checks come before the threads are started because a failed ASSERT leaves the function
    // at once, and destroying a thread that has not been joined ends the program.
    ASSERT_TRUE(log.contains(QStringLiteral("fitBitFast")));
    ASSERT_TRUE(log.contains(QStringLiteral("dilateBitFast")));

    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    // Spinning threads outside the pool, so that the scheduler keeps interrupting the pool's
    // workers.
    for (int i = 0; i < 3; ++i)
        load.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed))
                std::this_thread::yield();
        });
    QThreadPool& pool = *QThreadPool::globalInstance();
    // Blocks at least one pool thread, also on a machine where the pool has just one. With 8
    // threads 4 stay busy, and the application has to finish with the rest.
    for (int i = 0; i < std::max(1, pool.maxThreadCount() / 2); ++i)
        QueuedCall::startInPool(pool, [&stop] {
            while (!stop.load())
                std::this_thread::sleep_for(1ms);
        });
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::vector<float> gotFitted, gotDilated;
        // The two applications follow each other on one thread because both load and overwrite the
        // board's maps. Running them side by side would mix their reliefs.
        std::thread caller([&] {
            gotFitted = applied(z, owner, *bit, Board::BitFit, 9);
            gotDilated = applied(z, owner, *bit, Board::BitApply, 0);
        });
        // The results are local to the round and written by the other thread, so they may be read
        // once it has been joined.
        caller.join();
        EXPECT_EQ(gotFitted, fitted) << firstDifference(gotFitted, fitted, W).toStdString();
        EXPECT_EQ(gotDilated, dilated) << firstDifference(gotDilated, dilated, W).toStdString();
    }
    // Set before the joins, as the loops end on nothing else. The pool's jobs refer to this local
    // variable too, so the test also waits for them before it returns.
    stop = true;
    for (std::thread& t : load)
        t.join();
    QueuedCall::waitForDone(pool);
}

// Owners tie: a flat bit reaches several equally deep cells of different
// carvings, and the first of them in row order gives its owner.
TEST_F(BitApplyTest, TheFastDilationTakesTheOwnerOfTheFirstDeepestCell)
{
    auto bit = makeBit({"flat r3", Bit::Straight, 3, 0});
    FaceGrid& g = grid();
    std::fill(g.z.get(), g.z.get() + cells(), 0.0f);
    std::fill(g.owner.get(), g.owner.get() + cells(), quint16(0));
    // The four cells are placed in an otherwise untouched face without owners, so each owner found
    // afterwards comes from one of them.
    auto set = [&](int x, int y, float v, quint16 own) {
        g.z[size_t(y) * W + x] = v;
        g.owner[size_t(y) * W + x] = own;
    };
    set(22, 18, 50, 3);
    set(18, 20, 50, 2); // the same depth, a later row
    set(20, 21, 50, 1);
    set(21, 20, 30, 0x8001); // shallower, with the owner's high bit
    const std::vector<float> z = zMap();
    const std::vector<quint16> owner = ownerMap();
    const std::vector<float> got = applied(z, owner, *bit, Board::BitApply, 0);
    // Saved now because the sweep below loads and changes the owner map again.
    std::vector<quint16> gotOwner = ownerMap();
    EnvGuard sweep("HB_FAST_FIT", "0");
    EXPECT_EQ(applied(z, owner, *bit, Board::BitApply, 0), got);
    EXPECT_EQ(ownerMap(), gotOwner);
    EXPECT_EQ(got[size_t(20) * W + 20], 50);
    EXPECT_EQ(gotOwner[size_t(20) * W + 20], 3); // reached by all three, row 18 first
    // The cell (18, 22) is also within reach of the third cell at (20, 21), about 2.2 cells away.
    // The second lies in row 20 and so comes first.
    EXPECT_EQ(gotOwner[size_t(22) * W + 18], 2); // out of the first's reach
    // The third cell is exactly 3 cells above, still inside the bit, while the second is about 4.5
    // cells away.
    EXPECT_EQ(gotOwner[size_t(24) * W + 20], 1); // only the third reaches it
    // Its depth rises from 30 to 50, and the owner is replaced as a whole: the high bit it had
    // before does not remain.
    EXPECT_EQ(gotOwner[size_t(20) * W + 21], 3); // the shallow cell deepened
}

TEST_F(BitApplyTest, AFlatBitLowersACellToTheShallowestDepthWithinItsRadius)
{
    auto bit = makeBit({"flat r2", Bit::Straight, 2, 0});
    FaceGrid& g = grid();
    // Every cell belongs to the carving at level 100 and is deep enough to be worked, so the two
    // high spots alone limit the bit.
    for (size_t i = 0; i < cells(); ++i) {
        g.z[i] = 100;
        g.owner[i] = 3;
    }
    // Two high spots; the flat bit reaches offsets closer than 2.5 cells.
    g.z[size_t(20) * W + 20] = 40;
    g.z[size_t(21) * W + 24] = 60;
    EXPECT_TRUE(BitApplication::applyBit(*board, 0, 0, 0, W, H, bit.get(), Board::BitFit, nullptr, 0));
    auto at = [&](int x, int y) { return g.z[size_t(y) * W + x]; };
    // Its value is 1 everywhere inside its circle: ceil(1 + 40) - 1.
    EXPECT_EQ(at(20, 20), 40);
    EXPECT_EQ(at(21, 20), 40);
    // The distances are about 2.2 to the first spot and 2 to the second, so the limit is the
    // smaller of 40 and 60.
    EXPECT_EQ(at(22, 21), 40); // both spots within reach: the shallower
    // The first spot is about 3.2 cells away and drops out. The second is the next cell.
    EXPECT_EQ(at(23, 21), 60);
    EXPECT_EQ(at(22, 22), 60); // the first spot is 2.8 cells away
    EXPECT_EQ(at(23, 20), 60);
    // Three cells from the first spot and about 4.5 from the second, so nothing limits the bit and
    // the depth stays.
    EXPECT_EQ(at(20, 23), 100);
}

TEST_F(BitApplyTest, ARadiusZeroBitKeepsWholeDepthsWithoutTheFastFit)
{
    auto bit = makeBit({"tiny", Bit::BallnoseType, 0, 0});
    randomRelief(4);
    const std::vector<float> z = zMap();
    LogCapture log;
    const std::vector<float> got = applied(z, ownerMap(), *bit, Board::BitFit, 0);
    EXPECT_FALSE(log.contains(QStringLiteral("fitBitFast")));
    for (size_t i = 0; i < z.size(); ++i) {
        // A fit works the unlisted index 4 too, so any owner other than 0 counts here.
        const bool worked = int(z[i]) > 0 && grid().owner[i] != 0;
        // The bit covers just the cell itself, so what remains is the loss of the fraction: 40.5
        // becomes 40, while 0 and -1 stay.
        EXPECT_EQ(got[i], worked ? float(int(z[i])) : z[i]) << i;
    }
}

TEST_F(BitApplyTest, AReliefCellNextToTheUntouchedSurfaceIsFittedFromIt)
{
    auto bit = makeBit({"ball r4", Bit::BallnoseType, 4, 0});
    int R = -1;
    const float* P = bit->getData(128, &R, 16);
    FaceGrid& g = grid();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A straight wall between columns 19 and 20. The 500 is far deeper than the limits the
            // untouched side sets, so those decide near the wall.
            g.z[size_t(y) * W + x] = x >= 20 ? 500 : 0;
            g.owner[size_t(y) * W + x] = x >= 20 ? 1 : 0;
        }
    EXPECT_TRUE(BitApplication::applyBit(*board, 0, 0, 0, W, H, bit.get(), Board::BitFit, nullptr, 0));
    for (int d = 1; d <= R; ++d) {
        // The cell d to the right of the wall: the nearest untouched cell is
        // d cells away along the row.
        float best = 1e9f;
        // From column 19 + d the untouched cells start d columns to the left, so the offsets from
        // -R to -d are the ones that meet them. For d = 4 and R = 4 that is the single column -4.
        for (int dx = -R; dx <= -d; ++dx)
            for (int dy = -R; dy <= R; ++dy)
                if (P[size_t(dy + R) * (2 * R + 1) + dx + R] != 0)
                    best = std::min(best, P[size_t(dy + R) * (2 * R + 1) + dx + R]);
        // The surface is at 0, so the limit ceil(p + 0) - 1 depends on the cross-section alone.
        // Row 30 is far enough from the top and bottom edges for the whole bit to lie on the face.
        EXPECT_EQ(g.z[size_t(30) * W + 19 + d], std::ceil(best) - 1) << d;
    }
    // One column further than the bit reaches. No untouched cell is covered and the full depth
    // remains.
    EXPECT_EQ(g.z[size_t(30) * W + 20 + R], 500);
}

TEST_F(BitApplyTest, FactorTwoUsesEverySecondCellWithTheSampledCrossSection)
{
    board->setResolutionSubsampleFactor(2, false);
    // The rest makes no sense at another factor, as the reference takes its step M from this
    // value.
    ASSERT_EQ(board->subsampleFactor, 2);
    RecordingScript script;
    // A compile, so that the last check of the loop means something: even then no sweep is kept at
    // this resolution.
    board->setScript(&script);
    for (const BitCase& bc :
         {BitCase{"ball r5", Bit::BallnoseType, 5, 0}, BitCase{"v90 r4", Bit::VGroove, 4, 90}}) {
        auto bit = makeBit(bc);
        randomRelief(11);
        const std::vector<float> z = zMap();
        const std::vector<quint16> owner = ownerMap();
        for (const Board::BitMode mode : {Board::BitApply, Board::BitOptimize, Board::BitFit}) {
            SCOPED_TRACE(std::string(bc.label) + " mode " + std::to_string(int(mode)));
            // Must come before reference(), because the previous mode has left its result in the
            // grid.
            setMaps(z, owner);
            const std::vector<float> want = reference(*bit, BitApplication::optTable(*board, 0, mode), 3)
                                                .run(mode, 0, 0, grid().columns(), grid().rows());
            LogCapture log;
            EnvGuard bands("HB_BIT_BANDS", "4");
            const std::vector<float> got = applied(z, owner, *bit, mode, 3);
            EXPECT_EQ(got, want) << firstDifference(got, want, grid().columns()).toStdString();
            // At factor 2 the fit goes through the sweep, split here into bands.
            EXPECT_FALSE(log.contains(QStringLiteral("fitBitFast")));
            EXPECT_FALSE(log.contains(QStringLiteral("kept the")));
        }
    }
    board->setScript(nullptr);
}

TEST_F(BitApplyTest, BandsFollowTheRowsTheRadiusAndTheHaloCap)
{
    // The numbers follow from the rows a bit spans, 2R + 1. For R = 10 that is 21, so a band has
    // at least 42 rows and a split needs 84. For R = 64 a halo of 100000 x 129 floats takes about
    // 52 million bytes; five of them fit in 256 MiB and a sixth does not, and five halos separate
    // six bands.
    struct Case {
        int rows, width, R, bands, expected;
        const char* label;
    } cases[] = {
        {100, 500, 10, 16, 2, "100 rows >= 84, 100 / 42 = 2"},
        {80, 500, 10, 16, 1, "80 rows < 84: not split"},
        {1000, 500, 10, 16, 16, "as many bands as threads"},
        {1000, 500, 10, 1, 1, "one thread"},
        {1000, 0, 10, 16, 1, "an empty range"},
        {20000, 100000, 64, 16, 6, "the halos stay within 256 MiB: 5 x 100000 x 129 floats"},
        {20000, 2000000, 64, 16, 1, "not even one halo fits"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitApplication::splitBands(c.rows, c.width, c.R, c.bands), c.expected) << c.label;
}

TEST_F(BitApplyTest, TheBandCountComesFromTheEnvironmentWithinOneTo64)
{
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"1", 1}, {"7", 7}, {"64", 64}, {"1000", 64}, {"0", 1}, {"-3", 1}, {"99999999999999", 64}};
    // Values outside the range go to its nearest end. That includes one far too large for an int,
    // which must not wrap round or fall back to 1.
    for (const auto& c : cases) {
        EnvGuard env("HB_BIT_BANDS", c.value);
        EXPECT_EQ(BitApplication::bandCount(), c.expected) << c.value;
    }
    // Without the variable the count depends on the machine, so just its bounds can be tested.
    EnvGuard unset("HB_BIT_BANDS", nullptr);
    EXPECT_GE(BitApplication::bandCount(), 1);
    EXPECT_LE(BitApplication::bandCount(), 16);
}

TEST_F(BitApplyTest, ACompileKeepsASweepAndReusesItOnce)
{
    auto bit = makeBit({"ball r3", Bit::BallnoseType, 3, 0});
    randomRelief(5);
    const std::vector<float> z = zMap();
    const std::vector<quint16> owner = ownerMap();
    RecordingScript script;
    board->setScript(&script);
    // The lambda gives the log its own scope, so the message of the first sweep is not seen by the
    // later checks. The rectangle from (4, 6) to (40, 50) is the 36x44 of the message.
    const std::vector<float> first = [&] {
        LogCapture log;
        const std::vector<float> out = applied(z, owner, *bit, Board::BitFit, 0, 4, 6, 40, 50);
        EXPECT_TRUE(log.contains(QStringLiteral("applyBit: kept the BitFit sweep (36x44, 0 MB)")));
        return out;
    }();
    // Cuts out the columns 4 to 39 of the rows 6 to 49, the part that a kept sweep covers.
    auto rectangle = [](const std::vector<float>& m) {
        std::vector<float> out;
        for (int y = 6; y < 50; ++y)
            out.insert(out.end(), m.begin() + y * W + 4, m.begin() + y * W + 40);
        return out;
    };
    {
        // The kept rows come back; the margin stays as the render left it.
        LogCapture log;
        // applied() has loaded the starting relief again, so the fitted rows seen here must have
        // been written back from the kept sweep.
        const std::vector<float> again = applied(z, owner, *bit, Board::BitFit, 0, 4, 6, 40, 50);
        EXPECT_EQ(rectangle(again), rectangle(first));
        EXPECT_EQ(again[0], z[0]);
        EXPECT_TRUE(log.contains(
            QStringLiteral("applyBit: reused the kept sweep (BitFit, 36x44) -- no second sweep")));
    }
    {
        // Another surface z is another sweep; so is a changed relief.
        LogCapture log;
        applied(z, owner, *bit, Board::BitFit, 2, 4, 6, 40, 50);
        std::vector<float> changed = z;
        // A single changed depth inside the rectangle is enough to make the kept sweep unusable.
        changed[size_t(20) * W + 20] += 16;
        applied(changed, owner, *bit, Board::BitFit, 0, 4, 6, 40, 50);
        EXPECT_FALSE(log.contains(QStringLiteral("reused the kept sweep")));
    }
    {
        // With the cache off the second call has the same input as the first and still sweeps
        // anew, and neither leaves anything behind.
        EnvGuard off("HB_SWEEP_CACHE", "0");
        LogCapture log;
        applied(z, owner, *bit, Board::BitFit, 0, 4, 6, 40, 50);
        applied(z, owner, *bit, Board::BitFit, 0, 4, 6, 40, 50);
        EXPECT_FALSE(log.contains(QStringLiteral("reused the kept sweep")));
        EXPECT_FALSE(log.contains(QStringLiteral("kept the")));
    }
    board->setScript(nullptr);
    {
        // A preview never reuses a compile's sweep.
        LogCapture log;
        applied(z, owner, *bit, Board::BitFit, 0, 4, 6, 40, 50);
        EXPECT_FALSE(log.contains(QStringLiteral("reused the kept sweep")));
    }
    // The preview has not thrown away what the compile kept. Clearing drops both the mark and the
    // stored rows.
    EXPECT_TRUE(BitApplication::keptSweep(*board, 0).valid);
    BitApplication::clearSweepCache(*board);
    EXPECT_FALSE(BitApplication::keptSweep(*board, 0).valid);
    EXPECT_TRUE(BitApplication::keptSweep(*board, 0).z.empty());
}

TEST_F(BitApplyTest, ACancelledTaskStopsAtTheNextRowAndKeepsNothing)
{
    // With one band and no fast fit the rows are worked from top to bottom on one path, which
    // makes the state at the moment of cancelling predictable.
    EnvGuard sweep("HB_FAST_FIT", "0");
    EnvGuard oneBand("HB_BIT_BANDS", "1");
    auto bit = makeBit({"ball r3", Bit::BallnoseType, 3, 0});
    randomRelief(6);
    const std::vector<float> z = zMap();
    const std::vector<quint16> owner = ownerMap();
    // The complete result for comparison, made before the script and the hook are set.
    const std::vector<float> full = applied(z, owner, *bit, Board::BitFit, 0);
    setMaps(z, owner);
    RecordingScript script;
    board->setScript(&script);
    ApplyBitTask task(nullptr, board.get(), Board::Face0, 0, 0, W, H, bit.get(), Board::BitFit);
    // Set by hand, as the task is not run here but just passed along for its state and its row
    // counter.
    task.state = OfflineTask::Running;
    // Cancels during row 20. The state is looked at between rows, so row 20 is still finished and
    // row 21 is not begun.
    BitApplication::setRowHook([](OfflineTask* t, int row) {
        if (row == 20)
            t->state = OfflineTask::Cancelling;
    });
    LogCapture log;
    // A cancelled application is not a failed one and returns true.
    EXPECT_TRUE(BitApplication::applyBit(*board, 0, 0, 0, W, H, bit.get(), Board::BitFit, &task, 0));
    const std::vector<float> got = zMap();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(got[size_t(y) * W + x], y <= 20 ? full[size_t(y) * W + x] : z[size_t(y) * W + x])
                << x << "," << y;
    EXPECT_EQ(task.currentRow.load(), 20);
    EXPECT_FALSE(log.contains(QStringLiteral("kept the")));
    // A half-made sweep must not be kept, or a later compile would reuse rows that were not
    // worked.
    EXPECT_FALSE(BitApplication::keptSweep(*board, 0).valid);
    board->setScript(nullptr);
    task.state = OfflineTask::Cancelled;
}

// A band that runs out of memory stops; the others finish, and the call
// (and a task around it) fails with the band's rows as rendered.
TEST_F(BitApplyTest, ABandOutOfMemoryFailsTheCallAndLeavesItsRows)
{
    EnvGuard sweep("HB_FAST_FIT", "0");
    // The 64 rows are enough for four bands at radius 3, where a band needs 14. They start at rows
    // 0, 16, 32 and 48, which is what the hook below counts on.
    EnvGuard bands("HB_BIT_BANDS", "4");
    auto bit = makeBit({"ball r3", Bit::BallnoseType, 3, 0});
    randomRelief(8);
    const std::vector<float> z = zMap();
    const std::vector<quint16> owner = ownerMap();
    const std::vector<float> full = applied(z, owner, *bit, Board::BitOptimize, 0);
    setMaps(z, owner);
    // Makes the second band fail. The hook tests the pointer before using it, so it also copes
    // with a call that names no band.
    BitApplication::setAllocationHook(
        [](const BitApplication::BitBand* band) { return band && band->firstRow == 16; });
    EXPECT_FALSE(BitApplication::applyBit(*board, 0, 0, 0, W, H, bit.get(), Board::BitOptimize, nullptr, 0));
    const std::vector<float> got = zMap();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(got[size_t(y) * W + x],
                      y >= 16 && y < 32 ? z[size_t(y) * W + x] : full[size_t(y) * W + x])
                << x << "," << y;

    setMaps(z, owner);
    ApplyBitTask task(nullptr, board.get(), Board::Face0, 0, 0, W, H, bit.get(), Board::BitOptimize);
    task.state = OfflineTask::Running;
    // The hook is still set, so the same failure now has to come back through the task.
    EXPECT_FALSE(task.run());
    task.state = OfflineTask::Failed;
}

TEST_F(BitApplyTest, OwnersOutsideTheTableAreCountedAndReported)
{
    auto bit = makeBit({"ball r2", Bit::BallnoseType, 2, 0});
    randomRelief(9);
    // The table has five entries, so 77 lies outside it. The cell is deep enough to be worked
    // otherwise.
    grid().owner[size_t(10) * W + 10] = 77;
    grid().z[size_t(10) * W + 10] = 123;
    for (const char* fastFit : {"1", "0"}) {
        EnvGuard env("HB_FAST_FIT", fastFit);
        // The counter belongs to the process and other tests may have raised it, so the difference
        // is checked and not the value.
        const int before = BitApplication::outOfRangeReads();
        EXPECT_TRUE(BitApplication::applyBit(*board, 0, 0, 0, W, H, bit.get(), Board::BitFit, nullptr, 0));
        EXPECT_EQ(BitApplication::outOfRangeReads(), before + 1) << fastFit;
        // A cell without an entry is left alone, so the second path finds it unchanged and counts
        // it again.
        EXPECT_EQ(grid().z[size_t(10) * W + 10], 123);
    }
    EXPECT_TRUE(BitApplication::applyBitStats().endsWith(
        QStringLiteral("\n  opt[] OUT OF RANGE reads: %1   <-- compile cannot be reproducible")
            .arg(BitApplication::outOfRangeReads())));
}

TEST_F(BitApplyTest, AnEmptyBitIsReportedAndLeavesTheWholeDepth)
{
    // A user form bit without a form cuts nothing.
    Bit bit(QStringLiteral("hollow"), Bit::Custom, 5.0f / 128, 0, 0);
    bit.description.id = 0x40000000 | 1000;
    bit.description.toolType = Bit::Form;
    bit.description.formType = Bit::FormNone;
    int R = -1;
    const float* data = bit.getData(128, &R, 16);
    ASSERT_NE(data, nullptr);
    // Makes sure that the bit really is empty. If its cross-section held a value, the message
    // checked below would not be the right outcome.
    ASSERT_TRUE(std::all_of(data, data + (2 * R + 1) * (2 * R + 1), [](float v) { return v == 0; }));
    FaceGrid& g = grid();
    g.z[size_t(5) * W + 5] = 77.5f;
    g.owner[size_t(5) * W + 5] = 2;
    LogCapture log;
    EXPECT_TRUE(BitApplication::applyBit(*board, 0, 0, 0, W, H, &bit, Board::BitOptimize, nullptr, 0));
    EXPECT_TRUE(log.contains(QStringLiteral("ApplyBit: Bit 'hollow' is empty (good+bad == 0)!")));
    // Without a covered cell there is nothing to weigh, and the cell is left with its depth cut to
    // a whole number, 77 from 77.5.
    EXPECT_EQ(g.z[size_t(5) * W + 5], 77);
}

TEST_F(BitApplyTest, TheStatisticsReportLinesUpItsColumns)
{
    auto bit = makeBit({"ball r2", Bit::BallnoseType, 2, 0});
    randomRelief(10);
    // The figures add up over the process, so those of earlier tests have to go first.
    BitApplication::applyBitStatsReset();
    EXPECT_TRUE(BitApplication::applyBitStats().startsWith(
        QStringLiteral("  TOTAL                          0.00 s")));
    BitApplication::applyBit(*board, 0, 0, 0, W, H, bit.get(), Board::BitApply, nullptr, 0);
    BitApplication::applyBit(*board, 0, 0, 0, W, H, bit.get(), Board::BitFit, nullptr, 0);
    BitApplication::applyBit(*board, 0, 0, 0, W, H, bit.get(), Board::BitFit, nullptr, 0);
    // One line for each mode that was used and then the total. BitOptimize has no calls here and
    // therefore no line. A call covers 3072 cells, which rounds to 0.0 million.
    const QStringList lines = BitApplication::applyBitStats().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^  BitApply         1 calls  [ 0-9]{5}\.\d\d s  \([ 0-9]{3}\.\d%%\)  )"
                                   R"(     0\.0 Mcells$)"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^  BitFit           2 calls  [ 0-9]{5}\.\d\d s  \([ 0-9]{3}\.\d%%\)  )"
                                   R"(     0\.0 Mcells$)"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^  TOTAL                      [ 0-9]{5}\.\d\d s$)"))
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();
    // The cells count the rectangle at the working resolution: 48 x 64.
    BitApplication::applyBitStatsReset();
    // A call without a bit changes nothing but is still counted with its cells: 400 x 3072 =
    // 1228800, shown as 1.2.
    for (int i = 0; i < 400; ++i)
        BitApplication::applyBit(*board, 0, 0, 0, W, H, nullptr, Board::BitApply, nullptr, 0);
    EXPECT_TRUE(BitApplication::applyBitStats().contains(QStringLiteral("  BitApply       400 calls")));
    EXPECT_TRUE(BitApplication::applyBitStats().contains(QStringLiteral("      1.2 Mcells\n")));
}

// A coarse fit works the lattice cells exactly and fills the cells between
// them from the lattice cells around them.
TEST_F(BitApplyTest, ACoarseFitWorksTheLatticeAndFillsBetween)
{
    EnvGuard sweep("HB_FAST_FIT", "0");
    auto bit = makeBit({"ball r4", Bit::BallnoseType, 4, 0});
    randomRelief(12);
    const std::vector<float> z = zMap();
    const std::vector<quint16> owner = ownerMap();
    // The exact fit is made before the coarse setting exists. It supplies both the values at the
    // lattice cells and the corners for the cells between them.
    const std::vector<float> exact = applied(z, owner, *bit, Board::BitFit, 0);
    EnvGuard coarse("HB_ROUGH_COARSE", "3");
    LogCapture log;
    const std::vector<float> got = applied(z, owner, *bit, Board::BitFit, 0);
    EXPECT_TRUE(
        log.contains(QStringLiteral("applyBit: roughing fit sampled on a 3-cell lattice (radius 4)")));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t at = size_t(y) * W + x;
            if (y % 3 == 0 && x % 3 == 0) {
                EXPECT_EQ(got[at], exact[at]) << x << "," << y;
                continue;
            }
            // Cells that a fit does not work are not filled in either: untouched ones, those cut
            // through and those without an owner.
            if (!(z[at] > 0) || owner[at] == 0) {
                EXPECT_EQ(got[at], z[at]) << x << "," << y;
                continue;
            }
            // The smallest of the cell and the positive lattice fits around it.
            float want = z[at];
            // The lattice cell above and to the left. For x = 7 the corners are columns 6 and 9.
            // For x = 47 the next column would be 48, outside the face, so column 45 is used
            // twice.
            const int y0 = y - y % 3, x0 = x - x % 3;
            for (const int ly : {y0, y0 + 3 < H ? y0 + 3 : y0})
                for (const int lx : {x0, x0 + 3 < W ? x0 + 3 : x0}) {
                    const float q = exact[size_t(ly) * W + lx];
                    // Corners at 0 or -1 are untouched or cut through and hold no fitted depth.
                    // Taking them as the minimum would wipe out the relief beside them.
                    if (q > 0 && q < want)
                        want = q;
                }
            EXPECT_EQ(got[at], want) << x << "," << y;
        }
}

TEST_F(BitApplyTest, OptimiseAtLevelZeroKeepsDepthsAndAtLevel100Fits)
{
    auto bit = makeBit({"v90 r4", Bit::VGroove, 4, 90});
    randomRelief(13);
    std::vector<float> z = zMap();
    for (float& v : z)
        v = std::max(v, 1.0f); // no untouched cells: only the carving's own cells are damaged
    for (const quint16 carving : {quint16(1), quint16(3)}) {
        // One owner for the whole face, so a single level applies to every cell, damaged ones
        // included.
        const std::vector<quint16> owner(cells(), carving);
        const std::vector<float> optimised = applied(z, owner, *bit, Board::BitOptimize, 0);
        // Level 0 accepts any share of damage, so the first depth tried, the cell's own whole
        // depth, is taken. Level 100 accepts none, which is the condition a fit works by.
        if (carving == 1) {
            for (size_t i = 0; i < z.size(); ++i)
                EXPECT_EQ(optimised[i], std::trunc(z[i])) << i;
        } else {
            EXPECT_EQ(optimised, applied(z, owner, *bit, Board::BitFit, 0));
        }
    }
}

// Rectangles reaching past the face are clipped to it; empty or reversed
// ones and faces that do not exist change nothing.
TEST_F(BitApplyTest, RectanglesAreClippedToTheFace)
{
    auto bit = makeBit({"ball r3", Bit::BallnoseType, 3, 0});
    randomRelief(14);
    const std::vector<float> z = zMap();
    const std::vector<quint16> owner = ownerMap();
    for (const Board::BitMode mode : {Board::BitApply, Board::BitOptimize, Board::BitFit}) {
        SCOPED_TRACE(int(mode));
        const std::vector<float> whole = applied(z, owner, *bit, mode, 0);
        // Here the rectangle runs from (-20, -7) to (78, 73), past the face on all four sides.
        EXPECT_EQ(applied(z, owner, *bit, mode, 0, -20, -7, W + 30, H + 9), whole);
        // Reversed in both directions, and in the next line empty in its width. The maps come back
        // as they were loaded.
        EXPECT_EQ(applied(z, owner, *bit, mode, 0, 30, 20, 10, 5), z);
        EXPECT_EQ(applied(z, owner, *bit, mode, 0, 10, 10, 10, 40), z);
        setMaps(z, owner);
        // Nothing to do counts as success, so a face that is not there or a missing bit returns
        // true. The maps are loaded once for the three calls, and a write by any of them would
        // show in the comparison.
        EXPECT_TRUE(BitApplication::applyBit(*board, 6, 0, 0, W, H, bit.get(), mode, nullptr, 0));
        EXPECT_TRUE(BitApplication::applyBit(*board, -1, 0, 0, W, H, bit.get(), mode, nullptr, 0));
        EXPECT_TRUE(BitApplication::applyBit(*board, 0, 0, 0, W, H, nullptr, mode, nullptr, 0));
        EXPECT_EQ(zMap(), z);
    }
}

} // namespace

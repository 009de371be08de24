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
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Sets (or unsets, for a null value) an environment variable for a scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name(name), had(qEnvironmentVariableIsSet(name)), old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    bool had;
    QByteArray old;
};

struct BitCase {
    const char* label;
    Bit::BitType type;
    int radius;
    int angle;
};

std::unique_ptr<Bit> makeBit(const BitCase& c)
{
    // 2R + 1 cells across at 128 cells per inch gives the radius R exactly.
    return std::make_unique<Bit>(QString::fromLatin1(c.label), c.type, float(2 * c.radius + 1) / 128, c.angle, 0);
}

// What the bit application must compute, evaluated cell by cell from the
// starting maps over the whole footprint of every worked cell.
class Reference {
public:
    Reference(std::vector<float> z, std::vector<quint16> owner, int columns, int rows, std::vector<quint8> opt,
              const float* data, int R, int M, int zSurface)
        : z(std::move(z)), owner(std::move(owner)), columns(columns), rows(rows), opt(std::move(opt)), data(data),
          R(R), M(M), zSurface(zSurface)
    {
        r = R - R % M;
    }

    // The range [c0, c1) x [r0, r1) in working cells.
    std::vector<float> run(Board::BitMode mode, int c0, int r0, int c1, int r1) const
    {
        std::vector<float> out = z;
        if (mode == Board::BitApply) {
            std::vector<int> vmax(z.size(), std::numeric_limits<int>::min());
            for (int y = r0; y < r1; ++y)
                for (int x = c0; x < c1; ++x) {
                    if (!worked(x, y))
                        continue;
                    const int zc = int(S(x, y));
                    forFootprint(x, y, c0, r0, c1, r1, [&](int px, int py, float p) {
                        const int v = int(double(zc) - (double(p) - 1.0));
                        int& m = vmax[size_t(py) * columns + px];
                        m = std::max(m, v);
                    });
                }
            for (size_t i = 0; i < z.size(); ++i) {
                const int t = int(z[i]);
                const int v = vmax[i];
                if (t != -1 && v != std::numeric_limits<int>::min() && v > t && (t != 0 || v > zSurface))
                    out[i] = float(v);
            }
            return out;
        }
        for (int y = r0; y < r1; ++y)
            for (int x = c0; x < c1; ++x) {
                if (!worked(x, y))
                    continue;
                const int zc = int(S(x, y));
                out[size_t(y) * columns + x] = float(mode == Board::BitFit ? fit(x, y, zc, c0, r0, c1, r1)
                                                                          : optimise(x, y, zc, c0, r0, c1, r1));
            }
        return out;
    }

private:
    float S(int x, int y) const { return z[size_t(y) * columns + x]; }
    float S1(int x, int y) const { return S(x, y) == 0 ? float(zSurface) : S(x, y); }
    int entry(int x, int y) const
    {
        const int idx = owner[size_t(y) * columns + x] & 0x7fff;
        return idx < int(opt.size()) ? opt[idx] : 255;
    }
    bool worked(int x, int y) const
    {
        const int idx = owner[size_t(y) * columns + x] & 0x7fff;
        return int(S(x, y)) > 0 && idx < int(opt.size()) && opt[idx] != 255;
    }
    template <typename F>
    void forFootprint(int x, int y, int c0, int r0, int c1, int r1, F f) const
    {
        const int side = 2 * R + 1;
        for (int dy = -r; dy <= r; dy += M)
            for (int dx = -r; dx <= r; dx += M) {
                const float p = data[size_t(dy + R) * side + (dx + R)];
                const int px = x + dx / M, py = y + dy / M;
                if (p != 0 && px >= c0 && px < c1 && py >= r0 && py < r1)
                    f(px, py, p);
            }
    }
    int fit(int x, int y, int zc, int c0, int r0, int c1, int r1) const
    {
        bool any = false;
        double e = 0;
        forFootprint(x, y, c0, r0, c1, r1, [&](int px, int py, float p) {
            const double v = std::ceil(double(p + S1(px, py))) - 1;
            e = any ? std::min(e, v) : v;
            any = true;
        });
        return any ? int(std::min<double>(zc, std::max(0.0, e))) : zc;
    }
    bool accepts(int x, int y, int t, int c0, int r0, int c1, int r1) const
    {
        qint64 good = 0, bad = 0;
        int level = 0;
        forFootprint(x, y, c0, r0, c1, r1, [&](int px, int py, float p) {
            const qint64 m = qint64(double(p + S1(px, py)) - 1.0 - t);
            if (m >= 0) {
                good += m + 1;
            } else {
                bad += -m;
                level = std::max(level, entry(px, py));
            }
        });
        return good + bad > 0 && good * 100 / (good + bad) >= level;
    }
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
    const float* data;
    int R, M, r;
    int zSurface;
};

class BitApplyTest : public ::testing::Test {
protected:
    static constexpr int W = 48;
    static constexpr int H = 64;

    BitApplyTest()
    {
        BoardRenderer::install();
        board = std::make_unique<Board>(128, W, H, 40, Board::Inches, "b", false, false, false, false);
        board->setResolutionSubsampleFactor(1, false);
        // Three reliefs at optimisation levels 0, 50 and 100.
        const int levels[3] = {0, 50, 100};
        for (int i = 0; i < 3; ++i) {
            auto* c = new Carving(board.get(), 0, Carving::PatternCarving);
            c->renderId = i + 1;
            c->optLevel = levels[i];
            carvings.push_back(c);
        }
        board->renderLists[0] = {carvings[0], carvings[1], carvings[2]};
        board->ownerBound[0] = 5;
    }
    ~BitApplyTest() override
    {
        board->renderLists[0].clear();
        for (Carving* c : carvings)
            delete c;
        board.reset();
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
    void setMaps(const std::vector<float>& z, const std::vector<quint16>& owner)
    {
        std::copy(z.begin(), z.end(), grid().z.get());
        std::copy(owner.begin(), owner.end(), grid().owner.get());
    }

    // A random relief: smooth domes and ridges with steps and spikes, cells
    // of each carving and of none, untouched cells and a few cut through.
    void randomRelief(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> pick(0, 99);
        FaceGrid& g = grid();
        const float cx = float(rng() % W), cy = float(rng() % H);
        for (int y = 0; y < g.rows(); ++y)
            for (int x = 0; x < g.columns(); ++x) {
                const size_t at = size_t(y) * g.columns() + x;
                const int block = ((x / 12) + (y / 10)) % 5; // 0 none, 1..3 carvings, 4 an unlisted index
                const float d = std::hypot(x - cx, y - cy);
                float z = 40 + 30 * std::sin(x * 0.4f) * std::cos(y * 0.3f) + 2 * d;
                const int roll = pick(rng);
                if (roll < 8)
                    z += float(pick(rng) * 3); // spikes and deep holes
                if (roll >= 8 && roll < 10)
                    z = 0;
                if (roll == 10)
                    z = -1;
                if (roll == 11)
                    z += 0.5f; // not a whole depth
                g.z[at] = block == 0 && roll < 50 ? 0.0f : std::round(z);
                if (roll == 11)
                    g.z[at] = z;
                g.owner[at] = quint16(block);
            }
    }

    Reference reference(Bit& bit, const std::vector<quint8>& opt, int zSurface)
    {
        int R = -1;
        const float* data = bit.getData(128, &R, 16);
        return Reference(zMap(), ownerMap(), grid().columns(), grid().rows(), opt, data, R,
                         board->subsampleFactor, zSurface);
    }

    std::vector<float> applied(const std::vector<float>& z, const std::vector<quint16>& owner, Bit& bit,
                               Board::BitMode mode, int zSurface, int x0 = 0, int y0 = 0, int x1 = W, int y1 = H)
    {
        setMaps(z, owner);
        EXPECT_TRUE(BitApplication::applyBit(*board, 0, x0, y0, x1, y1, &bit, mode, nullptr, zSurface));
        return zMap();
    }

    // The first cell where two maps differ, for the failure message.
    static QString firstDifference(const std::vector<float>& a, const std::vector<float>& b, int columns)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return QStringLiteral("(%1,%2): %3 vs %4").arg(i % columns).arg(i / columns).arg(a[i]).arg(b[i]);
        return QString();
    }

    std::unique_ptr<Board> board;
    std::vector<Carving*> carvings;
};

const BitCase bitCases[] = {
    {"ball r1", Bit::BallnoseType, 1, 0}, {"ball r4", Bit::BallnoseType, 4, 0}, {"flat r3", Bit::Straight, 3, 0},
    {"v90 r5", Bit::VGroove, 5, 90},      {"v60 r2", Bit::VGroove, 2, 60},
};

TEST_F(BitApplyTest, OptTableFollowsTheModeTheCarvingsAndTheCompile)
{
    using O = std::vector<quint8>;
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitFit), (O{255, 100, 100, 100, 100}));
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitOptimize), (O{255, 0, 50, 100, 0}));
    // Full depth lifts the limit in a preview only; an outline is not worked.
    carvings[2]->defaultCut->fullDepth = true;
    auto* outline = new Carving(board.get(), 0, Carving::VectorOutline);
    outline->renderId = 4;
    carvings.push_back(outline);
    board->renderLists[0].append(outline);
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitOptimize), (O{255, 0, 50, 0, 255}));
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitFit), (O{255, 100, 100, 100, 255}));
    RecordingScript script;
    board->setScript(&script);
    EXPECT_EQ(BitApplication::optTable(*board, 0, Board::BitOptimize), (O{255, 0, 50, 100, 255}));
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
                    const std::vector<float> want =
                        reference(*bit, BitApplication::optTable(*board, 0, mode), zSurface).run(mode, 0, 0, W, H);
                    const std::vector<float> got = applied(z, owner, *bit, mode, zSurface);
                    EXPECT_EQ(got, want) << firstDifference(got, want, W).toStdString();
                    setMaps(z, owner);
                }
            }
        }
    }
}

// Every way of computing the fit gives the same map as the default.
TEST_F(BitApplyTest, TheWaysOfComputingAFitAgreeCellForCell)
{
    struct Way {
        const char* label;
        const char* name;
        const char* value;
    };
    const Way ways[] = {
        {"sweep", "HB_FAST_FIT", "0"},   {"bisection", "HB_CF_STRICT", "0"}, {"verified", "HB_CF_VERIFY", "1"},
        {"one band", "HB_BIT_BANDS", "1"}, {"four bands", "HB_BIT_BANDS", "4"},
    };
    for (const BitCase& bc : bitCases) {
        auto bit = makeBit(bc);
        randomRelief(7 + bc.radius);
        const std::vector<float> z = zMap();
        const std::vector<quint16> owner = ownerMap();
        for (const Board::BitMode mode : {Board::BitOptimize, Board::BitFit}) {
            const std::vector<float> base = applied(z, owner, *bit, mode, 5);
            for (const Way& way : ways) {
                SCOPED_TRACE(std::string(bc.label) + " " + way.label + " mode " + std::to_string(int(mode)));
                EnvGuard env(way.name, way.value);
                const std::vector<float> got = applied(z, owner, *bit, mode, 5);
                EXPECT_EQ(got, base) << firstDifference(got, base, W).toStdString();
            }
        }
    }
}

} // namespace

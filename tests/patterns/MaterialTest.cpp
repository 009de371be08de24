// Material textures: the noise building blocks, generation, the large-grid
// cache, and the material record with its damaged values.
#include "RecordBytes.h"
#include "support/LogCapture.h"

#include "core/Fio.h"
#include "patterns/Material.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace materialtest {

namespace {

// Checks material textures from their noise up to their saved record. A second generator, written
// out here over whole lattice rows, serves as the reference that the sampled generation must equal
// bit for bit. Grids come back as raw float arrays owned by the caller and released with free,
// hence the owning pointer used throughout. The record tests build bytes by hand, in the order the
// material saves its fields, and damage them one field at a time.
struct FreeDeleter {
    void operator()(float* p) const { std::free(p); }
};
using Grid = std::unique_ptr<float, FreeDeleter>;

// The arguments are the two densities, octaves, smoothing, persistence, threshold, scale, blur and
// the cosine filter. The density 0.015625 is 1/64, exact in binary, so its decimal text in a
// record reads back equal.
Material standard()
{
    return Material(0.015625, 0.015625, 4, true, 0.25, 0, 20, 0, false);
}

// Copies the cells and leaves ownership with the caller. Widening w before the product keeps it
// from overflowing int.
std::vector<float> cellsOf(const float* grid, int w, int h)
{
    return std::vector<float>(grid, grid + static_cast<size_t>(w) * h);
}

// The two densities, persistence and threshold are stored as decimal text, while counts and flags
// take 32 bits each.
QByteArray standardRecord()
{
    RecordBytes r;
    r.u16(0x6D61).u16(1).u32(0);
    r.str("0.015625").str("0.015625").u32(4).u32(1).str("0.25").str("0").u32(20).u32(0).u32(0);
    return r.bytes;
}

// The texture computed over whole lattice rows, as generation did before it
// kept only the sampled columns: every cell must come out the same.
std::vector<float> wholeLatticeGrid(const Material& m, int W, int H)
{
    constexpr double pi = 3.14159265358979323846;
    // Eases the fractional part along a cosine: 0 gives 0, 0.5 gives 0.5, and values near 1
    // approach 1.
    auto weight = [](double t) { return (1.0 - std::cos((t - std::trunc(t)) * pi)) * 0.5; };
    // A lattice has at least one point a side, even at density 0: 40 cells at 0.015625 give 0.625,
    // rounded up to 1.
    auto side = [](double density, int cells) {
        return std::max(1LL, (long long)std::ceil(density * cells));
    };
    std::vector<float> g(static_cast<size_t>(W) * H, 0.0f);
    long long Lx = side(m.gridHDensity, W), Ly = side(m.gridVDensity, H);
    double amplitude = 1.0;
    for (int octave = 0; octave < m.octaves; ++octave) {
        const int lx = int(Lx), ly = int(Ly);
        // Four raw rows form a ring and the two smoothed rows alternate, so rows are overwritten
        // as the scan moves down.
        std::vector<std::vector<float>> raw(4, std::vector<float>(size_t(lx)));
        std::vector<std::vector<float>> smoothed(2, std::vector<float>(size_t(lx)));
        for (int x = 0; x < lx; ++x) {
            raw[0][size_t(x)] = float(Material::noise(x, 0));
            raw[1][size_t(x)] = float(Material::noise(x, 1));
        }
        if (m.useNoiseSmoothing) {
            Material::smooth(smoothed[0].data(), nullptr, raw[0].data(), raw[1].data(), lx);
            // Row 1 is smoothed here without the row below it. The first pass of the loop replaces
            // it with a full three-row result, except in a one-row lattice, where it stays.
            Material::smooth(smoothed[1].data(), raw[0].data(), raw[1].data(), nullptr, lx);
        }
        // Starting at -1 makes texture row 0 count as a new lattice row, so upper and lower are
        // set before use.
        long long lastRow = -1;
        int nextRaw = 2, smoothStart = 0, nextSmooth = 1, smoothPair = 0, rawPair = 0;
        const float* upper = raw[0].data();
        const float* lower = raw[1].data();
        for (int i = 0; i < H; ++i) {
            const double Y = double(i) * double(ly - 1) / double(H);
            const long long L = (long long)std::floor(Y);
            if (L > lastRow) {
                // Draws the row two below the current one, wrapped into the lattice; with a single
                // row the index is 0 each time.
                for (int x = 0; x < lx; ++x)
                    raw[size_t(nextRaw)][size_t(x)] = float(Material::noise(x, int((L + 2) % ly)));
                // Y stays below ly - 1 whenever ly is at least 2, so the second condition fails
                // only for a one-row lattice.
                if (m.useNoiseSmoothing && L < ly - 1) {
                    const int s = smoothStart;
                    Material::smooth(smoothed[size_t(nextSmooth)].data(), raw[size_t(s)].data(),
                                     raw[size_t((s + 1) % 4)].data(), raw[size_t((s + 2) % 4)].data(), lx);
                    nextSmooth = 1 - nextSmooth;
                    smoothStart = (s + 1) % 4;
                }
                if (m.useNoiseSmoothing) {
                    upper = smoothed[size_t(smoothPair)].data();
                    lower = smoothed[size_t(1 - smoothPair)].data();
                    smoothPair = 1 - smoothPair;
                } else {
                    // Unsmoothed rows step round the ring: raw rows 0 and 1 first, then 1 and 2, 2
                    // and 3, then 3 and 0.
                    upper = raw[size_t(rawPair)].data();
                    lower = raw[size_t((rawPair + 1) % 4)].data();
                    rawPair = (rawPair + 1) % 4;
                }
                nextRaw = (nextRaw + 1) % 4;
                lastRow = L;
            }
            const double fy = weight(Y);
            for (int j = 0; j < W; ++j) {
                const double X = double(j) * double(lx - 1) / double(W);
                const int x0 = int(std::trunc(X));
                // With one lattice column X is 0 and not below lx - 1 = 0, so both neighbours are
                // column 0 and no index runs past the row.
                const int x1 = X < lx - 1 ? x0 + 1 : 0;
                const double fx = weight(X);
                const double a = upper[x0], b = upper[x1], c = lower[x0], d = lower[x1];
                const double v = a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
                float& cell = g[size_t(i) * W + j];
                // The sum is formed in double and rounded to float once per octave. The comparison
                // is exact, so changing this rounding would change the expected cells.
                cell = float(double(cell) + v * amplitude);
            }
        }
        // Each octave doubles the lattice and scales its share: persistence 0.25 gives amplitudes
        // 1, 0.25, 0.0625 and so on.
        Lx *= 2;
        Ly *= 2;
        amplitude *= m.persistence;
    }
    const float lo = *std::min_element(g.begin(), g.end());
    const float hi = *std::max_element(g.begin(), g.end());
    const double range = double(hi) - double(lo);
    for (float& cell : g) {
        double v = 0;
        // A flat grid has range 0; its cells become 0 instead of dividing by zero.
        if (range > 0) {
            const double t = (double(cell) - double(lo)) / range;
            v = t >= m.threshold ? t * m.scale : 0.0;
        }
        if (v <= 0.999)
            v = v - std::floor(v);
        // Folds a value of any size into 0 to 1: 1 gives 1, 2 returns to 0 and 3 gives 1 again.
        if (m.useCosFilter)
            v = (1.0 - std::cos(v * pi)) * 0.5;
        cell = float(v);
    }
    for (int pass = 0; pass < m.blur; ++pass)
        for (int i = 0; i < H; ++i)
            for (int j = 0; j < W; ++j) {
                // The blur works in place, so the left and upper neighbours are already blurred in
                // this pass and the scan order is part of the result. Neighbours off the grid
                // count as the centre; the weights 4, 2 and 1 add up to 16, which keeps a constant
                // grid unchanged.
                const double c = g[size_t(i) * W + j];
                auto at = [&](int y, int x) -> double {
                    return y >= 0 && y < H && x >= 0 && x < W ? double(g[size_t(y) * W + x]) : c;
                };
                g[size_t(i) * W + j] =
                    float((4 * c + 2 * (at(i, j - 1) + at(i, j + 1) + at(i - 1, j) + at(i + 1, j)) +
                           at(i - 1, j - 1) + at(i - 1, j + 1) + at(i + 1, j - 1) + at(i + 1, j + 1)) /
                          16);
            }
    return g;
}

} // namespace

TEST(Material, NoiseAtTheOrigin)
{
    // 1376312589 / 1073741824 is about 1.28179, and 1 minus that gives the decimal checked next.
    EXPECT_NEAR(Material::noise(0, 0), 1.0 - 1376312589.0 / 1073741824.0, 1e-15);
    EXPECT_NEAR(Material::noise(0, 0), -0.28179098, 1e-8);
    // Any lattice point lies in (-1, 1].
    for (int x : {-100000, -1, 1, 57, 1 << 20})
        for (int y : {-3, 0, 9, 1 << 24}) {
            const double n = Material::noise(x, y);
            EXPECT_GT(n, -1.0);
            EXPECT_LE(n, 1.0);
        }
}

TEST(Material, SmoothAndInterpolateByHand)
{
    const float centre[3] = {1, 2, 3};
    float out[3];
    // Missing neighbours count as zero and the divisors stay: 1/4 + 2/8 = 0.5 at the left end, 2/4
    // + (1 + 3)/8 = 1 in the middle, 3/4 + 2/8 = 1 at the right.
    Material::smooth(out, nullptr, centre, nullptr, 3);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);

    const float above[3] = {16, 16, 16};
    Material::smooth(out, above, centre, nullptr, 3);
    // 2/4 + (1 + 3 + 16)/8 + (16 + 16)/16
    EXPECT_FLOAT_EQ(out[1], 0.5f + 2.5f + 2.0f);

    const float row0[2] = {0, 1};
    const float row1[2] = {2, 3};
    EXPECT_DOUBLE_EQ(Material::interpolate(row0, row1, 2, 0.5, 0.5), 1.5);
    EXPECT_DOUBLE_EQ(Material::interpolate(row0, row1, 2, 0.0, 0.0), 0.0);
    // At the last lattice column the right neighbour wraps to column 0.
    EXPECT_DOUBLE_EQ(Material::interpolate(row0, row1, 2, 1.0, 0.0), 1.0);
}

TEST(Material, GenerationIsDeterministicAndNormalised)
{
    Material m = standard();
    Grid a(m.generate(200, 120, nullptr));
    Grid b(m.generate(200, 120, nullptr));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(cellsOf(a.get(), 200, 120), cellsOf(b.get(), 200, 120));
    const std::vector<float> cells = cellsOf(a.get(), 200, 120);
    const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
    // Scale 20 without the cosine filter: the top is 20, nothing wraps.
    EXPECT_FLOAT_EQ(*hi, 20.0f);
    EXPECT_GE(*lo, 0.0f);

    // Scale 1 with the cosine filter keeps cells within 0 to 1, and the blur, a weighted mean,
    // cannot leave that range.
    Material smoothOff(0.05, 0.05, 3, false, 0.5, 0, 1, 2, true);
    Grid c(smoothOff.generate(64, 64, nullptr));
    ASSERT_TRUE(c);
    for (float v : cellsOf(c.get(), 64, 64)) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(Material, ThresholdClearsTheLowerValues)
{
    // The threshold applies to heights normalised to 0 to 1, so at scale 1 a cell is either 0 or
    // at least 0.5. Blur is off because it would mix the two groups into values between.
    Material m(0.1, 0.1, 2, false, 0.5, 0.5, 1, 0, false);
    Grid g(m.generate(50, 40, nullptr));
    ASSERT_TRUE(g);
    int zeros = 0;
    for (float v : cellsOf(g.get(), 50, 40)) {
        if (v == 0)
            ++zeros;
        else
            EXPECT_GE(v, 0.5f);
    }
    EXPECT_GT(zeros, 0);
}

TEST(Material, NoOctavesGiveZeros)
{
    // With nothing added the grid is flat, so scale, cosine filter and blur all act on zeros and
    // leave zeros.
    Material m(0.015625, 0.015625, 0, true, 0.25, 0, 20, 3, true);
    Grid g(m.generate(40, 30, nullptr));
    ASSERT_TRUE(g);
    for (float v : cellsOf(g.get(), 40, 30))
        EXPECT_EQ(v, 0.0f);
}

TEST(Material, ThinGridsAndSingleRowLattices)
{
    struct Case {
        int w, h;
        double density;
    };
    // Every case starts from a one-point lattice, 64 x 0.015625 being exactly 1, and grows to 2, 4
    // and 8 points in the later octaves.
    for (const Case c : {Case{1, 50, 0.015625}, Case{50, 1, 0.015625}, Case{1, 1, 0.5},
                         Case{64, 64, 0.015625}, Case{30, 30, 0.0}}) {
        Material m(c.density, c.density, 4, true, 0.5, 0, 3, 1, false);
        Grid g(m.generate(c.w, c.h, nullptr));
        ASSERT_TRUE(g) << c.w << " x " << c.h;
        for (float v : cellsOf(g.get(), c.w, c.h))
            EXPECT_TRUE(std::isfinite(v)) << c.w << " x " << c.h;
    }
}

TEST(Material, SampledColumnsGiveTheWholeLatticeResult)
{
    struct Case {
        int w, h;
        double hDensity, vDensity;
        int octaves;
        bool smoothing;
        int blur;
    };
    // Lattices coarser and finer than the texture, one-point and one-row
    // lattices, with and without smoothing and blur.
    for (const Case c :
         {Case{40, 30, 0.015625, 0.03125, 4, true, 1}, Case{40, 30, 0.015625, 0.03125, 4, false, 0},
          Case{8, 8, 3.0, 5.0, 6, true, 0}, Case{8, 8, 3.0, 5.0, 6, false, 2},
          Case{17, 5, 0.5, 64.0, 5, true, 1}, Case{1, 9, 7.0, 0.1, 3, true, 0},
          Case{9, 1, 0.0, 2.0, 8, true, 0}, Case{33, 21, 1.0, 1.0, 3, true, 0}}) {
        const Material m(c.hDensity, c.vDensity, c.octaves, c.smoothing, 0.5, 0.1, 3, c.blur, true);
        Material copy(m);
        Grid g(copy.generate(c.w, c.h, nullptr));
        ASSERT_TRUE(g);
        // Floats are compared exactly, so generation must keep the reference's order of operations
        // and roundings. The 8 x 8 cases go from a 24 x 40 lattice to 768 x 1280 in six octaves,
        // far more columns than are sampled.
        EXPECT_EQ(cellsOf(g.get(), c.w, c.h), wholeLatticeGrid(m, c.w, c.h))
            << c.w << " x " << c.h << " densities " << c.hDensity << ", " << c.vDensity;
    }
}

TEST(Material, SixteenOctavesOverASmallTextureAreQuick)
{
    // The finest lattice has 2^24 points a side; an 8 x 8 texture samples 16 of them.
    Material m(Material::maxDensity, Material::maxDensity, Material::maxOctaves, true, 0.5, 0, 1, 1, false);
    const auto started = std::chrono::steady_clock::now();
    Grid g(m.getMaterial(8, 8));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(g);
    for (float v : cellsOf(g.get(), 8, 8))
        EXPECT_TRUE(std::isfinite(v));
    // Filling whole rows of the finest lattice would take over a hundred million noise values in
    // the last octave alone, so the limit shows that only sampled columns are computed.
    EXPECT_LT(seconds, 1.0);
}

TEST(Material, RefusesSizesNoGridCanIndex)
{
    LogCapture log;
    Material m = standard();
    EXPECT_EQ(m.generate(0, 10, nullptr), nullptr);
    // The product is 65701 cells... past the largest int, 2147483647, so it must be formed in a
    // wider type to be refused and logged correctly.
    EXPECT_EQ(m.generate(65536, 32769, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Material::generate: refusing 65536 x 32769 (2147549184 cells)"));
    EXPECT_EQ(m.getMaterial(-1, 300), nullptr);
}

TEST(Material, LargeGridsAreCachedUntilAnEdit)
{
    Material m = standard();
    Grid small(m.getMaterial(256, 256));
    ASSERT_TRUE(small);
    EXPECT_EQ(m.cache, nullptr) << "grids up to 256 a side are generated afresh";
    EXPECT_TRUE(m.dirty);

    // One side over 256 is enough to use the cache, however short the other is.
    Grid first(m.getMaterial(257, 10));
    ASSERT_TRUE(first);
    const float* cached = m.cache;
    ASSERT_NE(cached, nullptr);
    EXPECT_FALSE(m.dirty);
    Grid second(m.getMaterial(257, 10));
    EXPECT_EQ(m.cache, cached) << "the same size and parameters reuse the cache";
    // The caller frees its grid while the material still holds the cache, so handing out the cache
    // itself would leave the material with a dangling pointer.
    EXPECT_NE(first.get(), cached) << "callers get copies";
    EXPECT_EQ(cellsOf(first.get(), 257, 10), cellsOf(second.get(), 257, 10));

    m.scale = 5;
    // Assigning a parameter field does not mark the material, so whoever edits one must set dirty
    // too or the old cached grid is served again.
    m.dirty = true;
    Grid third(m.getMaterial(257, 10));
    EXPECT_FALSE(m.dirty);
    const std::vector<float> edited = cellsOf(third.get(), 257, 10);
    EXPECT_FLOAT_EQ(*std::max_element(edited.begin(), edited.end()), 5.0f);
}

TEST(Material, EqualityIgnoresTheCache)
{
    Material a = standard();
    Material b = standard();
    // 300 a side is large enough to fill a's cache, so the comparison is between a material with a
    // cache and one without.
    Grid g(a.getMaterial(300, 300));
    EXPECT_TRUE(a == b);
    // A copy takes the parameters but starts with no cache and marked dirty, so the two never own
    // the same grid.
    Material c(a);
    EXPECT_TRUE(c == a);
    EXPECT_EQ(c.cache, nullptr);
    EXPECT_TRUE(c.dirty);
    c.threshold = 0.1;
    EXPECT_TRUE(c != a);
}

TEST(Material, RecordBytesByHandAndBack)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        Fio fio(buffer, Fio::Write);
        Material m = standard();
        ASSERT_TRUE(m.save(&fio));
        ASSERT_TRUE(m.save(&fio)) << "a second write is the head and the tag only";
        fio.close();
    }
    RecordBytes expected;
    expected.raw(standardRecord()).u16(0x6D61).u16(1).u32(0);
    EXPECT_EQ(bytes.toHex(' '), expected.bytes.toHex(' '));

    QBuffer in(&bytes);
    Fio fio(in, Fio::Read);
    // Starts as true so that the check for false below proves the load wrote it.
    bool shared = true;
    std::unique_ptr<Material> read(Material::load(&fio, &shared));
    ASSERT_TRUE(read) << qPrintable(fio.errorText);
    EXPECT_FALSE(shared);
    EXPECT_TRUE(*read == standard());
    EXPECT_TRUE(read->dirty);
    Material* again = Material::load(&fio, &shared);
    // The second record resolves to the object already read, so there is still one owner and the
    // result must not be deleted again.
    EXPECT_EQ(again, read.get());
    EXPECT_TRUE(shared);
}

TEST(Material, OutOfRangeParametersAreCorrupt)
{
    // Each case spoils one of these four fields; the rest of the record stays valid, so the
    // refusal can only come from that field. A nan needs care, since any ordered comparison with
    // it is false.
    struct Case {
        const char* what;
        QString hDensity;
        int octaves;
        QString persistence;
        int blur;
    };
    const Case cases[] = {
        {"zero density", "0", 4, "0.25", 0},           {"negative density", "-0.5", 4, "0.25", 0},
        {"density not a number", "nan", 4, "0.25", 0}, {"density past the limit", "100", 4, "0.25", 0},
        {"negative octaves", "0.1", -1, "0.25", 0},    {"too many octaves", "0.1", 17, "0.25", 0},
        {"infinite persistence", "0.1", 4, "inf", 0},  {"negative blur", "0.1", 4, "0.25", -1},
        {"too much blur", "0.1", 4, "0.25", 65},
    };
    for (const Case& c : cases) {
        RecordBytes r;
        r.u16(0x6D61).u16(1).u32(0);
        r.str(c.hDensity).str("0.015625").u32(unsigned(c.octaves)).u32(1).str(c.persistence).str("0").u32(20);
        // The cast stores -1 as 32 set bits, the pattern that reads back as a negative count.
        r.u32(unsigned(c.blur)).u32(0);
        QBuffer buffer(&r.bytes);
        Fio fio(buffer, Fio::Read);
        EXPECT_EQ(Material::load(&fio), nullptr) << c.what;
        EXPECT_EQ(fio.errorText, QString::fromLatin1(Fio::corruptedText())) << c.what;
    }
}

TEST(Material, DamagedRecordsFailTheRead)
{
    const QByteArray good = standardRecord();
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    QByteArray wrongMagic = good;
    wrongMagic[0] = 0x6C;
    QByteArray newer = good;
    // Bytes 2 and 3 hold the version, so this raises it above 1 and leaves the magic intact.
    newer[3] = 2;
    const Case cases[] = {
        {"wrong magic", wrongMagic, QString::fromLatin1(Fio::corruptedText())},
        {"newer version", newer, QString::fromLatin1(Fio::newerVersionText())},
        {"cut short", good.left(good.size() - 3), QString()},
    };
    // The short record lacks three bytes of its last 32-bit field, so every earlier field still
    // reads and only the end fails.
    for (const Case& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        EXPECT_EQ(Material::load(&fio), nullptr) << c.what;
        if (c.error.isEmpty())
            EXPECT_FALSE(fio.errorText.isEmpty()) << c.what; // the record layer's short-read text
        else
            EXPECT_EQ(fio.errorText, c.error) << c.what;
    }
}

} // namespace materialtest

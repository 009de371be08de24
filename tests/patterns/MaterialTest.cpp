// Material textures: the noise building blocks, generation, the large-grid
// cache, and the material record with its damaged values.
#include "RecordBytes.h"
#include "support/LogCapture.h"

#include "core/Fio.h"
#include "patterns/Material.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace materialtest {

namespace {

struct FreeDeleter {
    void operator()(float* p) const { std::free(p); }
};
using Grid = std::unique_ptr<float, FreeDeleter>;

Material standard()
{
    return Material(0.015625, 0.015625, 4, true, 0.25, 0, 20, 0, false);
}

std::vector<float> cellsOf(const float* grid, int w, int h)
{
    return std::vector<float>(grid, grid + static_cast<size_t>(w) * h);
}

QByteArray standardRecord()
{
    RecordBytes r;
    r.u16(0x6D61).u16(1).u32(0);
    r.str("0.015625").str("0.015625").u32(4).u32(1).str("0.25").str("0").u32(20).u32(0).u32(0);
    return r.bytes;
}

} // namespace

TEST(Material, NoiseAtTheOrigin)
{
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
    for (const Case c : {Case{1, 50, 0.015625}, Case{50, 1, 0.015625}, Case{1, 1, 0.5},
                         Case{64, 64, 0.015625}, Case{30, 30, 0.0}}) {
        Material m(c.density, c.density, 4, true, 0.5, 0, 3, 1, false);
        Grid g(m.generate(c.w, c.h, nullptr));
        ASSERT_TRUE(g) << c.w << " x " << c.h;
        for (float v : cellsOf(g.get(), c.w, c.h))
            EXPECT_TRUE(std::isfinite(v)) << c.w << " x " << c.h;
    }
}

TEST(Material, RefusesSizesNoGridCanIndex)
{
    LogCapture log;
    Material m = standard();
    EXPECT_EQ(m.generate(0, 10, nullptr), nullptr);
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

    Grid first(m.getMaterial(257, 10));
    ASSERT_TRUE(first);
    const float* cached = m.cache;
    ASSERT_NE(cached, nullptr);
    EXPECT_FALSE(m.dirty);
    Grid second(m.getMaterial(257, 10));
    EXPECT_EQ(m.cache, cached) << "the same size and parameters reuse the cache";
    EXPECT_NE(first.get(), cached) << "callers get copies";
    EXPECT_EQ(cellsOf(first.get(), 257, 10), cellsOf(second.get(), 257, 10));

    m.scale = 5;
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
    Grid g(a.getMaterial(300, 300));
    EXPECT_TRUE(a == b);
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
    bool shared = true;
    std::unique_ptr<Material> read(Material::load(&fio, &shared));
    ASSERT_TRUE(read) << qPrintable(fio.errorText);
    EXPECT_FALSE(shared);
    EXPECT_TRUE(*read == standard());
    EXPECT_TRUE(read->dirty);
    Material* again = Material::load(&fio, &shared);
    EXPECT_EQ(again, read.get());
    EXPECT_TRUE(shared);
}

TEST(Material, OutOfRangeParametersAreCorrupt)
{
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
    newer[3] = 2;
    const Case cases[] = {
        {"wrong magic", wrongMagic, QString::fromLatin1(Fio::corruptedText())},
        {"newer version", newer, QString::fromLatin1(Fio::newerVersionText())},
        {"cut short", good.left(good.size() - 3), QString()},
    };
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

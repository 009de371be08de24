// The relief pattern model: sharing, the sampler, expansion, normalising,
// allocation limits, thumbnails and normals.
#include "support/LogStreamCapture.h"

#include "patterns/BoardFaceSource.h"
#include "patterns/Pattern.h"
#include "patterns/PatternAlloc.h"

#include <limits>

#include <gtest/gtest.h>


#include <cmath>
#include <thread>
#include <vector>

namespace {

Pattern ramp(int w, int h)
{
    std::vector<float> v(size_t(w) * h);
    for (int k = 0; k < w * h; ++k)
        v[size_t(k)] = float(k + 1);
    return Pattern("ramp", w, h, v.data(), 0, 0, 0, 0, 0);
}

} // namespace

TEST(Pattern, CopySharesBodyUntilOneSideChanges)
{
    Pattern a = ramp(3, 2);
    Pattern b(a);
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(a.body->refCount, 2);
    EXPECT_TRUE(a == b);

    b.detach();
    EXPECT_NE(a.body, b.body);
    EXPECT_EQ(a.body->refCount, 1);
    EXPECT_EQ(b.body->refCount, 1);
    EXPECT_FALSE(a == b);
    b.body->grid[0] = 99;
    EXPECT_EQ(a.body->grid[0], 1.0f);
    EXPECT_EQ(b.body->grid[1], 2.0f);
    EXPECT_EQ(b.body->uuid, a.body->uuid);

    Pattern::Data* own = b.body;
    b.detach();
    EXPECT_EQ(b.body, own) << "a body held once is not copied";
}

TEST(Pattern, CopySurvivesTheOriginal)
{
    auto* a = new Pattern(ramp(4, 4));
    Pattern b;
    b = *a;
    delete a;
    ASSERT_NE(b.body, nullptr);
    EXPECT_EQ(b.body->refCount, 1);
    EXPECT_EQ(b.body->grid[15], 16.0f);
}

TEST(Pattern, DeepCopyAndDetachKeepReducedForm)
{
    std::vector<float> v = {5, 6, 7, 8};
    Pattern a = Pattern::makeProfiled("p", 8, 8, v.data(), 2, {0, 10}, 0, 10, 8);
    Pattern b(a, true);
    EXPECT_NE(a.body, b.body);
    EXPECT_EQ(b.body->reduceShift, 2);
    EXPECT_EQ(b.body->profile, a.body->profile);
    EXPECT_EQ(b.body->grid[3], 8.0f);
    EXPECT_EQ(b.body->depth, 8);
}

TEST(Pattern, CountsStayExactAcrossThreads)
{
    Pattern a = ramp(2, 2);
    auto work = [&a] {
        for (int k = 0; k < 20000; ++k) {
            Pattern c(a);
            Pattern d(c);
            d = a;
        }
    };
    // Joined standard threads: the join is the point after which the count
    // is read, and the thread sanitizer sees it (QThread::wait it does not).
    std::thread t1(work);
    std::thread t2(work);
    work();
    t1.join();
    t2.join();
    EXPECT_EQ(a.body->refCount, 1);
}

TEST(Pattern, WindowCopy)
{
    // A 4 x 2 source; the window starts two columns before it.
    const unsigned short src[] = {1, 2, 3, 4, 5, 6, 7, 8};
    Pattern p("w", 5, 2, src, 0, -2, 0, 4, 0);
    const std::vector<float> want = {0, 0, 1, 2, 3, 0, 0, 5, 6, 7};
    EXPECT_EQ(std::vector<float>(p.body->grid, p.body->grid + 10), want);
    EXPECT_EQ(p.body->depth, 7);

    // Elements at and beyond n stay 0.
    Pattern q("n", 4, 2, src, 0, 0, 0, 4, 5);
    const std::vector<float> wantN = {1, 2, 3, 4, 5, 0, 0, 0};
    EXPECT_EQ(std::vector<float>(q.body->grid, q.body->grid + 8), wantN);

    const float fsrc[] = {0.5f, 2.75f};
    Pattern f("f", 2, 1, fsrc, 1, 0, 0, 0, 0);
    EXPECT_EQ(f.body->depth, 2) << "the full-scale value takes the truncated float";

    Pattern z("z", 3, 3, static_cast<const float*>(nullptr), 0, 0, 0, 0, 0);
    EXPECT_EQ(z.body->grid[4], 0.0f);
    EXPECT_EQ(z.body->depth, 1);
}

TEST(Pattern, SamplerOnReducedBody)
{
    // 12 x 12 at shift 2: a 3 x 3 stored grid.
    std::vector<float> v = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    Pattern p = Pattern::makeReduced("r", 12, 12, v.data(), 2, 90);
    const Pattern::Data* d = p.body;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(d->sampleBicubic(i * 4, j * 4), v[size_t(i + 3 * j)]);
    // Between samples the value stays within its neighbours (no overshoot).
    const float mid = d->sampleBicubic(6, 6);
    EXPECT_GT(mid, 50.0f);
    EXPECT_LT(mid, 90.0f);
    // Beyond the edge the reduced cell is clamped to the grid.
    EXPECT_FLOAT_EQ(d->sampleBicubic(100, 100), 90.0f);
    EXPECT_FLOAT_EQ(d->sampleBicubic(-4, 0), 10.0f);
}

TEST(Pattern, SamplerHolesCountAsCentre)
{
    std::vector<float> v(25, 0.0f);
    v[12] = 7.0f;
    Pattern p = Pattern::makeReduced("h", 20, 20, v.data(), 2, 7);
    for (int y = 8; y < 12; ++y)
        for (int x = 8; x < 12; ++x)
            EXPECT_FLOAT_EQ(p.body->sampleBicubic(x, y), 7.0f) << x << "," << y;
    EXPECT_EQ(p.body->sampleBicubic(0, 0), 0.0f) << "a hole stays a hole";
}

TEST(Pattern, SamplerProfileMapping)
{
    std::vector<float> v = {0, 5, 10, 12};
    struct Case {
        QList<float> profile;
        float low, high;
        int x;
        float want;
    };
    const Case cases[] = {
        {{0, 100}, 0, 10, 0, 0},      // low maps to the first entry
        {{0, 100}, 0, 10, 2, 100},    // exactly high maps to the last entry
        {{0, 100}, 0, 10, 1, 50},     // linear in between
        {{0, 40, 100}, 0, 10, 1, 40}, // on an inner entry
        {{0, 100}, 0, 10, 3, 0},      // above high
        {{42}, 0, 10, 1, 0},          // one entry answers 0 everywhere
        {{0, 100}, 10, 10, 2, 0},     // an empty range answers 0
        {{0, 100}, -INFINITY, INFINITY, 1, 0}, // unbounded: no place in the profile
        {{0, 100}, 0, INFINITY, 1, 0},
    };
    for (const Case& c : cases) {
        Pattern p = Pattern::makeProfiled("p", 4, 1, v.data(), 0, c.profile, c.low, c.high, 1);
        EXPECT_FLOAT_EQ(p.body->sampleBicubic(c.x, 0), c.want) << c.profile.size() << " x=" << c.x;
    }
}

TEST(Pattern, EnsureFullResExpandsInPlace)
{
    std::vector<float> v = {10, 20, 30, 40};
    Pattern p = Pattern::makeReduced("r", 7, 5, v.data(), 2, 40);
    std::vector<float> want;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            want.push_back(p.body->sampleBicubic(x, y));
    const int serial = p.body->serial;
    p.body->ensureFullRes();
    EXPECT_EQ(p.body->reduceShift, 0);
    EXPECT_GT(p.body->serial, serial);
    EXPECT_EQ(std::vector<float>(p.body->grid, p.body->grid + 35), want);

    std::vector<float> q = {0, 10};
    Pattern prof = Pattern::makeProfiled("p", 2, 1, q.data(), 0, {0, 8}, 0, 10, 1);
    prof.body->ensureFullRes();
    EXPECT_TRUE(prof.body->profile.isEmpty());
    EXPECT_EQ(prof.body->grid[1], 8.0f);
    EXPECT_EQ(prof.body->profileHigh, 0.0f);
}

TEST(Pattern, EnsureFullResMatchesTheSamplerEverywhere)
{
    // Uneven sides, holes and a profile: the row-wise expansion must give
    // exactly what the sampler gives cell by cell.
    std::vector<float> v(375 * 350);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = (k % 7 == 3) ? 0.0f : float((k * 37) % 101);
    struct Case {
        int w, h, shift;
        QList<float> profile;
    };
    // The last is large enough to be expanded in bands on several threads.
    const Case cases[] = {{70, 45, 3, {}}, {33, 21, 2, {}}, {70, 45, 3, {0, 3, 1, 8}}, {1500, 1400, 2, {}}};
    for (const Case& c : cases) {
        Pattern p = c.profile.isEmpty()
                        ? Pattern::makeReduced("r", c.w, c.h, v.data(), c.shift, 100)
                        : Pattern::makeProfiled("r", c.w, c.h, v.data(), c.shift, c.profile, 5, 90, 100);
        std::vector<float> want;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                want.push_back(p.body->sampleBicubic(x, y));
        p.body->ensureFullRes();
        EXPECT_EQ(std::vector<float>(p.body->grid, p.body->grid + c.w * c.h), want) << c.w << "x" << c.h;
    }
}

TEST(Pattern, MakeReducedFromFullPointSamples)
{
    std::vector<float> full(5 * 3);
    for (int k = 0; k < 15; ++k)
        full[size_t(k)] = float(k);
    Pattern p = Pattern::makeReducedFromFull("f", 5, 3, full.data(), 1);
    ASSERT_EQ(p.body->storedWidth(), 3);
    ASSERT_EQ(p.body->storedHeight(), 2);
    // Rows 0 and 2 (clamped to h - 1 = 2), columns 0, 2, 4.
    const std::vector<float> want = {0, 2, 4, 10, 12, 14};
    EXPECT_EQ(std::vector<float>(p.body->grid, p.body->grid + 6), want);
    EXPECT_EQ(p.body->depth, 14);
}

TEST(Pattern, FixNormalises)
{
    std::vector<float> v = {0, 2, 4, 6};
    Pattern p("n", 4, 1, v.data(), 0, 0, 0, 0, 0);
    p.body->fix(false);
    const std::vector<float> want = {0, 1, 524288, 1048576};
    EXPECT_EQ(std::vector<float>(p.body->grid, p.body->grid + 4), want);
    EXPECT_EQ(p.body->depth, 1048576);

    Pattern q("i", 4, 1, v.data(), 0, 0, 0, 0, 0);
    q.body->fix(true);
    EXPECT_EQ(q.body->grid[3], 1.0f);
    EXPECT_EQ(q.body->grid[1], 1048576.0f);
    EXPECT_EQ(q.body->grid[0], 0.0f);

    std::vector<float> flat = {3, 0, 3};
    Pattern f("f", 3, 1, flat.data(), 0, 0, 0, 0, 0);
    f.body->fix(false);
    EXPECT_EQ(f.body->grid[0], 1.0f);
    EXPECT_EQ(f.body->grid[2], 1.0f);
}

// A grid large enough to be fixed on several threads: the range is the whole
// grid's (its lowest and highest cells lie in different bands), each cell
// rescaled as a one-thread pass would.
TEST(Pattern, FixNormalisesALargeGridAsOnePassWould)
{
    const int w = 2000, h = 1500;
    std::vector<float> v(size_t(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 7 == 0 ? 0.0f : float(5 + (i * 2654435761u) % 9973);
    v[17] = 3;                 // the lowest, in the first band
    v[v.size() - 3] = 20000;   // the highest, in the last
    Pattern p("big", w, h, v.data(), 0, 0, 0, 0, 0);
    p.body->fix(false);
    const double range = 20000.0 - 3.0;
    size_t differ = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const float want = v[i] == 0 ? 0.0f : v[i] > 3 ? float((double(v[i]) - 3) * 1048576.0 / range) : 1.0f;
        differ += p.body->grid[i] != want;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(p.body->grid[17], 1.0f);
    EXPECT_EQ(p.body->grid[v.size() - 3], 1048576.0f);
}

TEST(Pattern, AllocationRefusedPastIndex)
{
    LogStreamCapture log;
    EXPECT_EQ(allocPatternData(65536, 32768, "test"), nullptr);
    EXPECT_TRUE(log.text().contains(
        "test: 65536 x 32768 is 2147483648 cells -- more than a pattern can index; refused"))
        << log.text().toStdString();
    EXPECT_EQ(allocPatternData(0, 10, "test"), nullptr);
    EXPECT_EQ(allocPatternData(10, -1, "test"), nullptr);

    Pattern::Data big(65536, 32768, nullptr, true);
    EXPECT_EQ(big.grid, nullptr);
    EXPECT_EQ(big.width(), 0);
    EXPECT_EQ(big.height(), 0);
}

TEST(Pattern, ThumbnailFitsWideRelief)
{
    std::vector<float> v(100 * 50, 5.0f);
    Pattern p("t", 100, 50, v.data(), 0, 0, 0, 0, 0);
    QImage* image = p.thumbnail(false, false);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y) {
        const QRgb px = image->pixel(16, y);
        if (y >= 8 && y <= 23)
            EXPECT_EQ(qAlpha(px), 255) << y;
        else
            EXPECT_EQ(px, 0x00FFFFFFu) << y;
    }
    // The top of the relief is drawn three times as light as the base colour.
    EXPECT_EQ(image->pixel(16, 16), QColor(QRgb(0xFF452E16)).lighter(300).rgba());
    EXPECT_EQ(p.thumbnail(false, false), image) << "kept until a remake is asked for";
    EXPECT_EQ(Pattern("none").thumbnail(true, false), nullptr);
}

TEST(Pattern, ThumbnailOfHeightsThatAreNotFinite)
{
    // Heights read from a file can be any float: the thumbnail draws the
    // cells that are not finite as empty and shades the rest.
    std::vector<float> v(4 * 4, 2.0f);
    Pattern p("odd", 4, 4, v.data(), 0, 0, 0, 0, 0);
    ASSERT_NE(p.body, nullptr);
    p.body->grid[0] = std::numeric_limits<float>::infinity();
    p.body->grid[1] = -std::numeric_limits<float>::infinity();
    p.body->grid[2] = std::numeric_limits<float>::quiet_NaN();
    p.body->grid[3] = 1e30f;
    p.body->grid[4] = -1e30f;
    QImage* image = p.thumbnail(true, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(16, 0), 0x00FFFFFFu); // the NaN cell
    EXPECT_EQ(qAlpha(image->pixel(16, 16)), 255);
}

// The shading runs from the base colour up to the highest finite height, wherever that
// height lies (here in the last cell, past the whole blocks of eight the scan takes at
// once); an infinite or not-a-number cell does not stretch the range.
TEST(Pattern, ThumbnailShadesUpToTheHighestFiniteHeight)
{
    std::vector<float> v(9 * 9, 10.0f);
    v[0] = std::numeric_limits<float>::infinity();
    v[40] = std::numeric_limits<float>::quiet_NaN();
    v[80] = 20.0f;
    Pattern p("top", 9, 9, v.data(), 0, 0, 0, 0, 0);
    QImage* image = p.thumbnail(true, false);
    ASSERT_NE(image, nullptr);
    const QColor base(QRgb(0xFF452E16));
    EXPECT_EQ(image->pixel(27, 27), base.lighter(300).rgba()); // the cell of 20
    EXPECT_EQ(image->pixel(16, 12), base.lighter(200).rgba()); // a cell of 10
}

// A relief large enough for its top height to be found in bands of rows on
// several threads, with a width that puts band edges inside blocks of eight:
// the top, in the very last cell (never drawn), still sets the shading.
TEST(Pattern, ThumbnailOfALargeReliefFindsTheTopInTheLastBand)
{
    const int side = 2047;
    std::vector<float> v(size_t(side) * side, 10.0f);
    v[0] = std::numeric_limits<float>::infinity();
    v[v.size() / 2 + 3] = std::numeric_limits<float>::quiet_NaN();
    v.back() = 20.0f;
    Pattern p("bands", side, side, v.data(), 0, 0, 0, 0, 0);
    QImage* image = p.thumbnail(true, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(16, 16), QColor(QRgb(0xFF452E16)).lighter(200).rgba()); // a cell of 10
}

TEST(Pattern, NormalOfPlateauAndBorder)
{
    std::vector<float> v(5 * 5, 9.0f);
    Pattern p("n", 5, 5, v.data(), 0, 0, 0, 0, 0);
    EXPECT_EQ(p.getNormal(2, 2), QVector3D(0, 0, 1));
    EXPECT_EQ(p.getNormal(0, 2), QVector3D(0, 0, 0));
    EXPECT_EQ(p.getNormal(2, 4), QVector3D(0, 0, 0));

    // A slope rising to the east leans the normal west.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            p.body->grid[x + 5 * y] = float(3 * x + 1);
    const QVector3D n = p.getNormal(2, 2);
    EXPECT_NEAR(n.x(), -3.0f / std::sqrt(10.0f), 1e-6);
    EXPECT_NEAR(n.y(), 0.0f, 1e-6);
}

namespace {

class FakeBoard : public BoardFaceSource {
public:
    int faceWidth(int) const override { return 4; }
    int faceHeight(int) const override { return 2; }
    int faceThickness(int) const override { return 1; }
    float unitsPerInch() const override { return 100.4f; }
    int subsampleShift() const override { return 1; }
    // Stored at half size: 2 x 1 subsampled cells.
    float faceDepth(int, int, int column) const override { return column == 0 ? 4.0f : 20.0f; }
    uint16_t faceCoverage(int, int, int) const override { return 1; }
};

} // namespace

TEST(Pattern, BoardFaceCapture)
{
    FakeBoard board;
    // Depth 20 is beyond 16 x thickness: carved through, left out.
    Pattern skip(&board, 0, 0, 0, 0, 0, true);
    ASSERT_EQ(skip.width(), 4);
    EXPECT_EQ(skip.body->grid[0], 1.0f);
    EXPECT_EQ(skip.body->grid[2], 0.0f);
    EXPECT_EQ(skip.body->resolution, 100);

    Pattern all(&board, 0, 0, 0, 0, 0, false);
    // Largest 20, smallest 4: the deepest cut is 1, the shallowest full scale.
    EXPECT_EQ(all.body->grid[2], 1.0f);
    EXPECT_EQ(all.body->grid[0], 1048576.0f);
    EXPECT_EQ(all.body->depth, 1048575);
}

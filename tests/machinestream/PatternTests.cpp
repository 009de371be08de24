// The raster encodings: bytes worked out by hand, and decoding back through
// the interpolating sampler.
#include "machine/stream/DataAccessor.h"
#include "machine/stream/PatternOriginal.h"
#include "machine/stream/PatternRaw.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace patterntests {

using HB2::Pattern;
using HB2::Point;

namespace {

// Feeds a decoder from an array. Each decoder gets its own instance because pos moves with every
// read.
struct Bytes : DataAccessor {
    QByteArray bytes;
    int pos = 0;
    explicit Bytes(QByteArray b) : bytes(std::move(b)) {}
    int dataOffset() const override { return pos; }
    int setDataOffset(int o) override { return pos = o; }
    int readData(unsigned char* b, int n) override
    {
        // setDataOffset accepts any position, so fewer than zero bytes may be left. The lower
        // limit of 0 keeps a negative count from turning into a huge size_t in memcpy.
        n = std::max(0, std::min(n, int(bytes.size()) - pos));
        std::memcpy(b, bytes.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
    int writeData(const unsigned char*, int) override { return 0; }
};

QByteArray encode(RasterPatternEnum kind, Point<short> ppi, Point<float> size, std::vector<short> samples,
                  int base = 0)
{
    auto p = Pattern::create(kind);
    p->initEncode(ppi, size, base);
    // count is used in both directions: it goes in as the number of samples and comes back as the
    // number of encoded bytes.
    int count = int(samples.size());
    EXPECT_FALSE(bool(p->encode(samples.data(), count)));
    EXPECT_EQ(count, p->encodedSize());
    // The bytes are copied into the returned array, as the pattern that owns the encoded data is
    // destroyed on return.
    return QByteArray(reinterpret_cast<const char*>(p->getEncodedData()), count);
}

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// 8 rows along x, 4 samples per row along y, one sample per inch, 16 height
// steps per inch; row r stands r + 1 inches high.
std::vector<short> steps()
{
    // Row 0 holds 16 steps, one inch at 16 steps per inch, and row 7 holds 128, eight inches.
    // Equal samples within a row make the height depend on x alone.
    std::vector<short> s;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c)
            s.push_back(short((r + 1) * 16));
    return s;
}
const Point<short> kPpi(0, 1, 1, 16);
const Point<float> kSize(0, 8, 4, 8);

} // namespace

TEST(PatternOriginal, RowOfEqualSamples)
{
    // The header is three 16-bit numbers, high byte first: 8 columns, 1 row and a divisor of 0
    // when nothing is scaled. The first 5 is stored as a step up from 0, and 85 stands for the
    // seven repeats after it.
    const QByteArray b = encode(PATTERN_ORIGINAL, {0, 1, 8, 1}, {0, 1, 1, 1}, std::vector<short>(8, 5));
    EXPECT_EQ(b, hex("000800010000" "0585" "500a" "3f3f"));
}

TEST(PatternOriginal, CodeForms)
{
    // A repeat code 80 + n stands for n + 2 samples: 81 covers three, and bf, with n = 63, covers
    // 65. That is why 66 repeats need a further 00, a step of zero. Steps are seven-bit signed
    // numbers, so 7c is -4, and larger jumps take the two-byte form: 4000 = 0xFA0 becomes cf a0.
    struct Case {
        std::vector<short> row;
        const char* codes;
        const char* label;
    } cases[] = {
        {std::vector<short>(67, 3), "03bf00", "66 repeats after the first value"},
        {{0, 4000}, "00cfa0", "absolute after 0"},
        {{0, 0, 0}, "81", "leading zeros repeat the start value"},
        {{10, 6, 6}, "0a7c00", "negative delta then one repeat"},
    };
    for (const auto& c : cases) {
        const int cols = int(c.row.size());
        // One inch at cols samples per inch gives a single row of exactly cols samples. After the
        // six header bytes and the codes, four more bytes close the stream.
        const QByteArray b = encode(PATTERN_ORIGINAL, {0, 1, short(cols), 1}, {0, 1, 1, 1}, c.row);
        const QByteArray codes = hex(c.codes);
        EXPECT_EQ(b.mid(6, codes.size()), codes) << c.label;
        EXPECT_EQ(b.size(), 6 + codes.size() + 4) << c.label;
    }
}

TEST(PatternOriginal, LargeRangeIsScaled)
{
    auto p = Pattern::create(PATTERN_ORIGINAL);
    p->initEncode({0, 1, 2, 1}, {0, 1, 1, 1}, 0);
    std::vector<short> s = {8190, 1};
    int count = 2;
    ASSERT_FALSE(bool(p->encode(s.data(), count)));
    const QByteArray b(reinterpret_cast<const char*>(p->getEncodedData()), count);
    // zDiv 4096; 8190 × 4095/8190 = 4095 (CF FF); 1 × 0.5 rounds to 1 (delta).
    EXPECT_EQ(b.left(6), hex("000200011000"));
    EXPECT_EQ(b.mid(6, 2), hex("cfff"));
    // The drop from 4095 to 1 doesn't fit a seven-bit step, so this sample takes the two-byte form
    // as well, with 0 as its upper four bits.
    EXPECT_EQ(b.mid(8, 1), hex("c0"));
    // Decoded heights are multiplied by size.z / 4096.
    Bytes in(b);
    auto d = Pattern::create(PATTERN_ORIGINAL);
    // A size of 4096 along z cancels the division by 4096, so the decoded height is the stored
    // number itself.
    ASSERT_FALSE(bool(d->init(&in, {0, 1, 2, 1}, {0, 1, 2, 4096})));
    ASSERT_FALSE(bool(d->initMem(nullptr)));
    Point<float> pt(0, 0.0f, 0.0f, 0);
    d->getZ(pt);
    EXPECT_FLOAT_EQ(pt.z, 4095.0f);
}

TEST(PatternOriginal, SampleAtBaseAndJustAbove)
{
    // Base 100: 100 encodes as 0; 101 with a scale of 4095/40000 still as 1.
    const QByteArray b = encode(PATTERN_ORIGINAL, {0, 1, 3, 1}, {0, 1, 1, 1}, {100, 101, 30100}, 100);
    EXPECT_EQ(b.mid(4, 2), hex("1000"));
    // Scaled, the second sample is about 0.1 and would round to 0, the same as the base. It is
    // kept at 1 so that a height just above the base stays distinct from it.
    EXPECT_EQ(b.mid(6, 2), hex("0001"));
}

TEST(PatternRaw, ThreeByFourIs24Bytes)
{
    std::vector<short> s(12);
    for (int i = 0; i < 12; ++i)
        s[size_t(i)] = short(i * 300);
    const QByteArray b = encode(PATTERN_RAW, {0, 1, 1, 1}, {0, 3, 4, 1}, s);
    // Three by four samples at one per inch make 12 values of two bytes, with no header in front.
    // The second and third are 300 = 0x012C and 600 = 0x0258, low byte first.
    ASSERT_EQ(b.size(), 24);
    EXPECT_EQ(b.mid(2, 4), hex("2c015802"));
}

class PatternDecode : public ::testing::TestWithParam<RasterPatternEnum> {};

TEST_P(PatternDecode, InterpolatesAlongX)
{
    const QByteArray b = encode(GetParam(), kPpi, kSize, steps());
    Bytes in(b);
    auto d = Pattern::create(GetParam());
    ASSERT_FALSE(bool(d->init(&in, kPpi, kSize)));
    // 16 bytes are two rows of four 16-bit samples, the pair needed to interpolate along x.
    // initMem fills both, so currentRow stands at 2 before the first height is asked for.
    EXPECT_EQ(d->memRequired(), 16);
    std::vector<uint16_t> mem(8);
    ASSERT_FALSE(bool(d->initMem(reinterpret_cast<unsigned char*>(mem.data()))));
    EXPECT_EQ(d->currentRow(), 2);
    // Held rows trail the cell under x by one: the height rises through x - 1.
    for (float x : {2.5f, 3.0f, 5.25f}) {
        Point<float> p(0, x, 0.5f, 0);
        ASSERT_FALSE(bool(d->getZ(p))) << x;
        EXPECT_FLOAT_EQ(p.z, x - 1) << x;
    }
    // Far past the grid: bounded work, no height.
    const auto start = std::chrono::steady_clock::now();
    // The z of 3 passed in must be replaced by 0. At one row per inch this x lies a billion rows
    // away, so a decoder that stepped there row by row would exceed the second allowed below.
    Point<float> far(0, 1e9f, 0.5f, 3);
    ASSERT_FALSE(bool(d->getZ(far)));
    EXPECT_EQ(far.z, 0.0f);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_P(PatternDecode, NewDecoderDoesNotInheritTheLastX)
{
    const QByteArray b = encode(GetParam(), kPpi, kSize, steps());
    // The second round repeats the first with new objects. If the last x were kept outside the
    // decoder, it would already be 6.5 at the start of round two and the rows would not be
    // advanced to it.
    for (int round = 0; round < 2; ++round) {
        Bytes in(b);
        auto d = Pattern::create(GetParam());
        ASSERT_FALSE(bool(d->init(&in, kPpi, kSize)));
        ASSERT_FALSE(bool(d->initMem(nullptr)));
        Point<float> p(0, 6.5f, 1.5f, 0);
        ASSERT_FALSE(bool(d->getZ(p)));
        EXPECT_FLOAT_EQ(p.z, 5.5f) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, PatternDecode, ::testing::Values(PATTERN_ORIGINAL, PATTERN_RAW));

TEST(PatternDecode, SmallHeightsByEncoding)
{
    // Every sample 1 step of 1/256 inch.
    const Point<short> ppi(0, 1, 1, 256);
    const Point<float> size(0, 4, 4, 1);
    const std::vector<short> ones(16, 1);
    struct Case {
        RasterPatternEnum kind;
        float expected;
    } cases[] = {{PATTERN_ORIGINAL, 0.0f}, {PATTERN_RAW, 0.5f + 1.0f / 256}};
    // The point goes in with z = 0.5. The raw form adds its 1/256 inch to that, while the other
    // form answers 0 for the same samples.
    for (const auto& c : cases) {
        Bytes in(encode(c.kind, ppi, size, ones));
        auto d = Pattern::create(c.kind);
        ASSERT_FALSE(bool(d->init(&in, ppi, size)));
        ASSERT_FALSE(bool(d->initMem(nullptr)));
        Point<float> p(0, 0.5f, 0.5f, 0.5f);
        d->getZ(p);
        EXPECT_FLOAT_EQ(p.z, c.expected) << c.kind;
    }
}

TEST(PatternOriginal, DamagedStreams)
{
    const QByteArray good = encode(PATTERN_ORIGINAL, kPpi, kSize, steps());
    struct Case {
        QByteArray bytes;
        const char* label;
    } cases[] = {
        {[&] { QByteArray b = good; b[7] = char(b[7] ^ 0x01); return b; }(), "one changed byte fails the row check"},
        {hex("000400080000" "bf"), "a repeat past the row's end"},
        {hex("000400080000" "05bf"), "codes past the row's end"},
        {hex("000000080000"), "no columns"},
        {hex("000400000000"), "no rows"},
        {good.left(9), "cut off"},
    };
    for (const auto& c : cases) {
        Bytes in(c.bytes);
        auto d = Pattern::create(PATTERN_ORIGINAL);
        Error e = d->init(&in, kPpi, kSize);
        // Damage may be noticed while reading the header or while loading the first rows. Either
        // place will do, provided the code is 2.
        if (!e)
            e = d->initMem(nullptr);
        EXPECT_EQ(int(e), 2) << c.label;
    }
}

TEST(PatternRaw, ShortDataFails)
{
    Bytes in(QByteArray(10, '\0'));
    auto d = Pattern::create(PATTERN_RAW);
    // The raw form has no header to check, so init succeeds; the first two rows need 16 bytes and
    // only 10 exist, which initMem then reports.
    ASSERT_FALSE(bool(d->init(&in, kPpi, kSize)));
    EXPECT_EQ(int(d->initMem(nullptr)), 2);
}

TEST(PatternDecode, RandomBytesEndInBoundedTime)
{
    std::mt19937 rng(48);
    for (int i = 0; i < 300; ++i) {
        QByteArray b(int(rng() % 200), '\0');
        for (auto& c : b)
            c = char(rng());
        for (RasterPatternEnum kind : {PATTERN_ORIGINAL, PATTERN_RAW}) {
            Bytes in(b);
            auto d = Pattern::create(kind);
            // Densities from 0 to 19 are tried, so zero and one sample per inch are among them. A
            // refusal by init is a valid outcome.
            if (d->init(&in, {0, short(rng() % 20), short(rng() % 20), 16}, {0, 3, 3, 1}))
                continue;
            // The result is ignored on purpose: getZ is then called even after a failed load and
            // must still return.
            d->initMem(nullptr);
            for (float x = 0; x < 4; x += 0.5f) {
                Point<float> p(0, x, 1, 0);
                d->getZ(p);
            }
        }
    }
}

} // namespace patterntests

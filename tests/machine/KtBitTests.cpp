// The older-line bit model, the stock bits and the feed velocities.
#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Feeds.h"
#include "machine/firmware-kt/ProjectMenu.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cmath>
#include <limits>
#include <vector>

namespace ktbittests {

using namespace KT;

namespace {

// The tests write globals such as currBit, currQuality and bitChanges, so the emulator is
// initialised on both sides of each one. LoadingCountsChanges relies on this: it expects a count
// of 1 after its first load.
class KtBits : public ::testing::Test {
protected:
    void SetUp() override { emulator_init(); }
    void TearDown() override { emulator_init(); }
};

// Without a profile table the bit has the same radius at any depth, and with an optimal volume of
// 0 its passes are not shortened by volume. That leaves results simple enough to work out by hand.
Bit_t plainBit(uint8_t id, float radius, float length, float maxPass = 0.25f)
{
    return Bit_t(id, "plain", radius, 0, length, 0.06f, maxPass, 0, 0x0009, 0, 0, 273, 1, nullptr);
}

} // namespace

TEST_F(KtBits, StockTable)
{
    struct Row {
        const char* name;
        float radius, inner, length, minPass, maxPass, optVol;
        uint32_t mask;
        int depthSetting, spare, velCode, speedClass;
        std::vector<int> profile;
    };
    const Row rows[23] = {
        {"1/16\" Carving", 0.03125f, 0, 1, 0.06f, 0.25f, 0, 0x0009, 1, 2, 273, 1, {4, 64, 128, 192, 255}},
        {"1/8\" Carving", 0.0625f, 0, 1, 0.06f, 1, 0, 0x0009, 1, 1, 305, 1, {1, 255}},
        {"1/16\" Deep Carve", 0.03125f, 0, 2.125f, 0.06f, 0.25f, 0, 0x0009, 1, 2, 273, 1, {4, 64, 128, 192, 255}},
        {"1/8\" Deep Carve", 0.0625f, 0, 2.125f, 0.06f, 0.5f, 0, 0x0009, 1, 1, 273, 1, {1, 255}},
        {"3/16\" Carving", 0.09375f, 0, 1, 0.06f, 0.25f, 0, 0x0009, 1, 2, 273, 1, {4, 64, 128, 192, 255}},
        {"1/32\" Carving", 0.015625f, 0, 1, 0.06f, 0.25f, 0, 0x0009, 1, 2, 273, 1, {4, 64, 128, 192, 255}},
        {"1/8\" Cutting", 0.0625f, 0, 1.1f, 0.06f, 1.1f, 0, 0x2010, 1, 2, 2353, 3, {1, 255}},
        {"1/16\" Cutting", 0.03125f, 0, 0.25f, 0.06f, 0.125f, 0, 0x2010, 0, 1, 3078, 1, {1, 255}},
        {"60 Degree V", 0.25f, 0, 0.75f, 0.06f, 0.438f, 0, 0x0002, 0, 1, 273, 3, {6, 0, 53, 105, 158, 210, 255}},
        {"90 Degree V", 0.375f, 0, 0.75f, 0.075f, 0.375f, 0, 0x0004, 0, 1, 273, 3, {6, 0, 53, 105, 158, 210, 255}},
        {"1/4\" Slotting", 0.75f, 0, 1, 0.075f, 1, 0, 0x0200, 0, 0, 257, 3, {1, 255}},
        {"3/8\" Jointing", 0.19f, 0, 1.25f, 0.06f, 0.325f, 0, 0x2020, 1, 2, 257, 1, {1, 255}},
        {"1/8\" Ogee", 0.405f, 0.163f, 0.438f, 0.06f, 0.438f, 0.015f, 0x0400, 0, 2, 257, 3,
         {11, 98, 98, 98, 160, 170, 172, 183, 198, 255, 255, 255}},
        {"3/16\" Ogee", 0.5f, 0.19f, 0.5f, 0.06f, 0.26f, 0.015f, 0x0400, 0, 2, 513, 1,
         {13, 96, 96, 145, 162, 172, 174, 174, 174, 178, 182, 235, 255, 255}},
        {"3/8\" Classical", 0.375f, 0, 0.438f, 0.075f, 0.438f, 0.012f, 0x1000, 0, 1, 515, 3,
         {11, 42, 85, 94, 110, 170, 180, 200, 255, 255, 255, 255}},
        {"1/2\" Classical", 0.5f, 0, 0.625f, 0.075f, 0.29f, 0.017f, 0x1000, 0, 1, 257, 1,
         {13, 47, 90, 110, 115, 120, 128, 160, 165, 170, 180, 230, 255, 255}},
        {"1/4\" Roundover", 0.375f, 0.125f, 0.38f, 0.06f, 0.38f, 0.005f, 0x0800, 0, 2, 258, 3,
         {9, 85, 85, 85, 85, 85, 100, 140, 215, 255}},
        {"1/2\" Roundover", 0.69f, 0.19f, 0.75f, 0.075f, 0.4f, 0.01f, 0x0800, 0, 2, 257, 2,
         {11, 69, 69, 69, 69, 69, 80, 95, 120, 150, 205, 255}},
        {"1/4\" Ballnose", 0.125f, 0, 1.15f, 0.06f, 0.25f, 0, 0x0008, 0, 1, 257, 3, {6, 0, 222, 255, 255, 255, 255}},
        {"1/2\" Ballnose", 0.25f, 0, 0.625f, 0.075f, 0.245f, 0.01f, 0x0008, 0, 1, 773, 3,
         {6, 0, 222, 255, 255, 255, 255}},
        {"1/2\" Straight", 0.25f, 0, 0.875f, 0.075f, 0.245f, 0, 0x2000, 0, 1, 257, 1, {1, 255}},
        {"3/16\" Cutting", 0.09375f, 0, 1.1f, 0.06f, 1.1f, 0, 0x2010, 1, 2, 2359, 2, {1, 255}},
        {"Keyhole", 0.234375f, 0, 0.45f, 0.25f, 0.45f, 0, 0x4000, 0, 2, 257, 3, {1, 255}},
    };
    // Identifiers start at 1 while the rows start at 0; 0 and 24, just outside the table, must
    // answer null.
    for (unsigned id = 1; id <= 23; ++id) {
        const Row& r = rows[id - 1];
        const Bit_t* b = getDefaultBit(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->id, id);
        EXPECT_STREQ(b->name, r.name) << id;
        EXPECT_FLOAT_EQ(b->radius, r.radius) << id;
        EXPECT_FLOAT_EQ(b->innerRadius, r.inner) << id;
        EXPECT_FLOAT_EQ(b->profileLength, r.length) << id;
        EXPECT_FLOAT_EQ(b->minPass, r.minPass) << id;
        EXPECT_FLOAT_EQ(b->maxPass, r.maxPass) << id;
        EXPECT_FLOAT_EQ(b->optVol, r.optVol) << id;
        EXPECT_EQ(b->opMask, r.mask) << id;
        EXPECT_EQ(b->depthSetting, r.depthSetting) << id;
        EXPECT_EQ(b->spare, r.spare) << id;
        EXPECT_EQ(b->velCode, r.velCode) << id;
        EXPECT_EQ(b->speedClass, r.speedClass) << id;
        EXPECT_EQ(b->zSensorPos, 0);
        EXPECT_EQ(b->zSurfacePos, 0);
        ASSERT_NE(b->profile, nullptr);
        // The first byte of a profile is its sample count, so the copy takes that many plus one:
        // {4, 64, 128, 192, 255} is a count of 4 and four samples.
        std::vector<int> profile(b->profile, b->profile + b->profile[0] + 1);
        EXPECT_EQ(profile, r.profile) << id;
    }
    EXPECT_EQ(getDefaultBit(0), nullptr);
    EXPECT_EQ(getDefaultBit(24), nullptr);
}

TEST_F(KtBits, UseCodes)
{
    const uint32_t masks[12] = {0,      0x0001, 0x0010, 0x3C2E, 0x80003C2E, 0x0020,
                                0x0200, 0x0090, 0x0040, 0x0008, 0x0010,     0x4000};
    for (unsigned c = 0; c < 12; ++c)
        EXPECT_EQ(useMaskOfCode(c), masks[c]) << c;
    // A code past the twelve known ones gives an empty mask, which no bit matches.
    EXPECT_EQ(useMaskOfCode(12), 0u);
}

TEST_F(KtBits, RadiusAlongTheProfile)
{
    const Bit_t& vee = *getDefaultBit(9);
    // Six samples span the 0.75 inch profile in five steps, so depth 0.375 falls at 2.5, halfway
    // between 105 and 158. That is 131.5 / 256 of the 0.25 radius, or 0.1284.
    EXPECT_FLOAT_EQ(vee.radiusAtDepth(0.375f), 0.12841796875f);
    EXPECT_FLOAT_EQ(vee.radiusAtDepth(0.0f), 0.0f);
    // Outside the profile the end samples hold: no read before or past the table.
    EXPECT_FLOAT_EQ(vee.radiusAtDepth(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(vee.radiusAtDepth(-1000.0f), 0.0f);
    EXPECT_FLOAT_EQ(vee.radiusAtDepth(100.0f), 0.25f * 255 / 256);
    EXPECT_FLOAT_EQ(vee.radiusAtDepth(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Identifier 1 reads its profile in absolute tenths of an inch.
    EXPECT_FLOAT_EQ(getDefaultBit(1)->radiusAtDepth(0.0f), 64 * 0.1f / 256);
    // With no profile the full radius is returned.
    EXPECT_FLOAT_EQ(plainBit(40, 0.3f, 1).radiusAtDepth(0.7f), 0.3f);
}

TEST_F(KtBits, VolumesAndTheirCache)
{
    const Bit_t b = plainBit(41, 0.25f, 1.0f);
    EXPECT_NEAR(b.calcVolume(0.5f, true), 0.5 * 0.25 * 0.25, 1e-5);
    EXPECT_NEAR(b.calcVolume(0.505f, true), 0.5 * 0.25 * 0.25, 1e-5); // from the cache
    // A planted value shows which queries the cache answers.
    Bit_t::currBitVolumeTable[Bit_t::currBitVolumeTableIndex].volume = 99.0f;
    // The planted 99 answers for 0.509, close to the stored 0.5, but not for 0.52. A side cut at
    // 0.509 does not get it either, so an entry is good for one kind of cut only.
    EXPECT_EQ(b.calcVolume(0.509f, true), 99.0f);
    EXPECT_NE(b.calcVolume(0.509f, false), 99.0f);
    EXPECT_NE(b.calcVolume(0.52f, true), 99.0f);
    // Another identifier empties the cache.
    const Bit_t other = plainBit(42, 0.25f, 1.0f);
    EXPECT_NEAR(other.calcVolume(0.5f, true), 0.5 * 0.25 * 0.25, 1e-5);
    EXPECT_EQ(Bit_t::currBitVolumeID, 42);
    // A count of 1 shows that the old entries were discarded before the new one went in; otherwise
    // a volume for the wrong bit could be returned.
    EXPECT_EQ(Bit_t::currBitVolumeTableCount, 1);
    // Beyond the profile there is nothing to cut.
    EXPECT_EQ(b.calcVolume(1.01f, true), 0.0f);
    // A side cut does not count the inner radius.
    const Bit_t& ogee = *getDefaultBit(13);
    EXPECT_LT(ogee.calcVolume(0.3f, false), ogee.calcVolume(0.3f, true));
}

// The next depth is the current one plus the largest pass, held to the target and to the profile
// length. From 0.5 a pass of 0.25 would reach 0.75, so the target 0.6 wins; from 0.9 it would
// reach 1.15, so the length 1.0 wins. A NaN target is passed over and the plain 0.25 step remains.
TEST_F(KtBits, NextCut)
{
    const Bit_t b = plainBit(43, 0.0625f, 1.0f, 0.25f);
    EXPECT_FLOAT_EQ(b.getNextCut(0.0f, 0.6f, true), 0.25f);
    EXPECT_FLOAT_EQ(b.getNextCut(0.5f, 0.6f, true), 0.6f);
    EXPECT_FLOAT_EQ(b.getNextCut(0.9f, 3.0f, true), 1.0f); // held to the profile
    EXPECT_FLOAT_EQ(b.getNextCut(0.0f, std::numeric_limits<float>::quiet_NaN(), true), 0.25f);
    // A value other than 0 takes the place of the bit's own largest pass, here 0.1 for 0.25, and
    // leaves the smallest pass alone.
    Bit_t::_tempMaxPass = 0.1f;
    EXPECT_FLOAT_EQ(b.getNextCut(0.0f, 0.6f, true), 0.1f);
    EXPECT_FLOAT_EQ(b.getPassDepth(PASS_MAX), 0.1f);
    EXPECT_FLOAT_EQ(b.getPassDepth(PASS_MIN), 0.06f);
    // Zero switches the override off. Left at 0.1, it would keep the next bit's pass below 0.438
    // by itself and hide the volume limit being tested.
    Bit_t::_tempMaxPass = 0.0f;
    // With an optimal volume the pass is shortened to what one pass may remove.
    const Bit_t& ogee = *getDefaultBit(13);
    const float next = ogee.getNextCut(0.0f, 0.438f, true);
    EXPECT_GT(next, 0.0f);
    EXPECT_LT(next, 0.438f);
}

// One shared bit between the request and opMask is enough: 0x90 finds bit 7 through 0x10. For
// ballnose and jointing requests the radius is fixed by the use itself, so those rows match with
// both radius limits at 0.
TEST_F(KtBits, Matching)
{
    struct Case {
        unsigned id;
        uint32_t use;
        float minR, maxR, depth;
        bool match;
    };
    const Case cases[] = {
        {19, 8, 0, 0, 0, true},          // 1/4" ballnose by radius 0.125
        {20, 8, 0, 0, 0, false},         // 1/2" ballnose: wrong radius
        {12, 32, 0, 0, 0, true},         // jointing by radius 0.19
        {7, 16, 0.06f, 0.07f, 0, true},  // cutting bit within the radii
        {7, 16, 0.1f, 0.2f, 0, false},
        {7, 0x90, 0.06f, 0.07f, 0, true},
        {9, 0x3C2E, 0.2f, 0.3f, 0.5f, true},
        {9, 0x3C2E, 0.2f, 0.3f, 0.8f, false}, // deeper than the profile
        {2, 0x0001, 0.0f, 1.0f, 0.5f, true},
        {2, 0x0000, 0.0f, 1.0f, 0.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getDefaultBit(c.id)->match(c.use, c.minR, c.maxR, c.depth), c.match) << c.id << " " << c.use;
    Bit_t exclusive = plainBit(44, 0.1f, 1);
    exclusive.opMask = 0x80000001u;
    // Both masks hold bit 0, yet this fails: a bit whose mask has the top bit set is found only by
    // a request that has it too.
    EXPECT_FALSE(exclusive.match(1, 0, 1, 0));
    EXPECT_TRUE(exclusive.match(0x80000001u, 0, 1, 0));
    exclusive.opMask = 0;
    EXPECT_FALSE(exclusive.match(0x80000001u, 0, 1, 0));
}

// The count goes up when a different bit is taken, not on each call. Asking for the bit already
// loaded returns false and leaves the count at 1.
TEST_F(KtBits, LoadingCountsChanges)
{
    EXPECT_TRUE(loadBit(*getDefaultBit(2)));
    EXPECT_EQ(bitChanges, 1);
    EXPECT_FALSE(makeCurrent(*getDefaultBit(2)));
    EXPECT_EQ(bitChanges, 1);
    EXPECT_TRUE(makeCurrent(*getDefaultBit(4))); // same radius, longer profile
    EXPECT_EQ(bitChanges, 2);
    EXPECT_EQ(currBit.id, 4);
}

// The depth range counts, not just its size: 0 to 40 gives 1280 but 60 to 100 gives 512. Code
// 0x0800 halves the results of code 0, with fractions dropped: 1280 becomes 640 and 1191 becomes
// 595.
TEST_F(KtBits, RasterAndVectorFeeds)
{
    struct Case {
        uint16_t code;
        int quality;
        bool slow;
        int32_t from, to;
        int32_t velocity;
    };
    const Case raster[] = {
        {0, 2, false, 0, 40, 1280},      {0, 2, false, 50, 60, 1191},    {0, 2, false, 60, 100, 512},
        {0, 2, false, 160, 200, 384},    {0, 2, false, 0, 60, 192},      {0, 2, true, 0, 40, 128},
        {0, 4, false, 0, 40, 512},       {0, 3, false, 0, 40, 1024},     {0x1000, 1, false, 100, 128, 640},
        {0x1000, 1, false, 0, 64, 1024}, {0x1000, 1, false, 0, 100, 128}, {0x1000, 1, true, 0, 100, 76},
        {0x0800, 2, false, 0, 40, 640},  {0x0800, 2, false, 50, 60, 595}, {0x1800, 2, false, 0, 40, 1024},
    };
    for (const Case& c : raster) {
        // The feed functions take no bit or quality; they read these globals, which must be set
        // before each call.
        currBit.velCode = c.code;
        currQuality = int16_t(c.quality);
        EXPECT_EQ(bitRstrVel(c.slow, c.from, c.to), c.velocity)
            << std::hex << c.code << std::dec << " q" << c.quality << " " << c.from << "->" << c.to;
    }

    currQuality = 2;
    // A tiny volume gets the fast end of the range, 256 here and 128 for code 0x31. Code 0x01
    // lacks 0x10, so its velocity does not rise for a light cut and stays at 25.
    currBit.velCode = 0x11;
    EXPECT_EQ(bitVectVel(0.0001f), 256);
    currBit.velCode = 0x31;
    EXPECT_EQ(bitVectVel(0.0001f), 128);
    currBit.velCode = 0x01;
    EXPECT_EQ(bitVectVel(0.0001f), 25);
    currBit.velCode = 0x11;
    EXPECT_EQ(bitVectVel(2.0f), 25); // a whole inch of volume and more: the cut velocity
    // The exact value on the slope is left open; it just has to stay between the two ends.
    const int32_t between = bitVectVel(0.0015f);
    EXPECT_GE(between, 25);
    EXPECT_LE(between, 256);
}

// Values such as 0x000F and quality 7 must give these fixed answers instead of reading whatever
// lies behind a table.
TEST_F(KtBits, VelocityCodesPastTheTables)
{
    EXPECT_EQ(cutVelocity(0x000F), 48);
    EXPECT_EQ(cleanVelocity(0x0700), 0);
    EXPECT_EQ(cleanVelocity(0x0300), 102);
    EXPECT_EQ(variableVelocity(0x10, 7), 153);
    EXPECT_EQ(variableVelocity(0x0200, 2), 76); // without 0x10: the clean velocity
}

// The table depends on the bit, the floor and the cap. No computed entry can be below the floor,
// so a planted -1 tells whether the table was rebuilt: it survives an identical call and vanishes
// after a change.
TEST_F(KtBits, VelocityTableRebuiltOnlyOnChange)
{
    currQuality = 2;
    currBit = *getDefaultBit(2);
    currBit.velCode = 0x11;
    calcVelArray(16, 25, 200);
    EXPECT_EQ(velArray[0], 200); // no volume at the surface: the cap
    EXPECT_EQ(velArray[127], 25);
    const int64_t first = velArray[3];
    velArray[3] = -1;
    calcVelArray(16, 25, 200);
    EXPECT_EQ(velArray[3], -1); // same bit, floor and cap: untouched
    calcVelArray(16, 25, 199);
    // The new cap touches only entries above it, so this one is either its old value or 199.
    EXPECT_EQ(velArray[3], std::min<int64_t>(first, 199));
    velArray[3] = -1;
    calcVelArray(16, 24, 199);
    EXPECT_NE(velArray[3], -1);
    velArray[3] = -1;
    // Only the radius changes and the identifier stays 2, so comparing identifiers alone would
    // leave a stale table in use.
    currBit.radius = 0.07f;
    calcVelArray(16, 24, 199);
    EXPECT_NE(velArray[3], -1);
}

} // namespace ktbittests

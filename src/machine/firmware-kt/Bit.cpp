/*
 * Holds the stock router bits and the one current bit, and works out cut width, removed volume and
 * next pass depth for them. makeCurrent or loadBit copies a record into currBit; getNextCut asks
 * calcVolume, which sums slices whose radii come from the profile through radiusAtDepth. Volumes
 * pass through a ten-entry cache shared by the Bit_t objects, and lookupVolume has to run before
 * addVolume, because only the lookup ties the cache to a bit's id. _tempMaxPass is shared too and
 * stays in force when loadBit changes the bit.
 */
#include "machine/firmware-kt/Bit.h"

#include "machine/firmware-kt/Emulator.h"

#include <algorithm>
#include <cmath>

namespace KT {

Bit_t currBit;
float Bit_t::_tempMaxPass = 0.0f;
int16_t Bit_t::_zSurfaceDiff = 0;
Bit_t::VolumeEntry Bit_t::currBitVolumeTable[10];
uint8_t Bit_t::currBitVolumeTableCount = 0;
int8_t Bit_t::currBitVolumeTableIndex = 0;
uint8_t Bit_t::currBitVolumeID = 0;

// The record holds two pointers, so its size is checked only where a pointer takes 8 bytes.
static_assert(sizeof(void*) != 8 || sizeof(Bit_t) == 64, "the bit record is 64 bytes");

namespace {

// Volumes are integrated in slices of this height, inches.
constexpr float kSlice = 0.01f;

// The first byte must equal the number of samples after it, because radiusAtDepth uses it as the
// last valid index. Samples scale with the radius, so one table can serve bits of several sizes.
const uint8_t kTapered[] = {4, 64, 128, 192, 255};
const uint8_t kStraight[] = {1, 255};
const uint8_t kVee[] = {6, 0, 53, 105, 158, 210, 255};
const uint8_t kOgeeEighth[] = {11, 98, 98, 98, 160, 170, 172, 183, 198, 255, 255, 255};
const uint8_t kOgeeThreeSixteenths[] = {13, 96, 96, 145, 162, 172, 174, 174, 174, 178, 182, 235, 255, 255};
const uint8_t kClassicalThreeEighths[] = {11, 42, 85, 94, 110, 170, 180, 200, 255, 255, 255, 255};
const uint8_t kClassicalHalf[] = {13, 47, 90, 110, 115, 120, 128, 160, 165, 170, 180, 230, 255, 255};
const uint8_t kRoundoverQuarter[] = {9, 85, 85, 85, 85, 85, 100, 140, 215, 255};
const uint8_t kRoundoverHalf[] = {11, 69, 69, 69, 69, 69, 80, 95, 120, 150, 205, 255};
const uint8_t kBall[] = {6, 0, 222, 255, 255, 255, 255};

// Entries stay in identifier order without gaps: getDefaultBit finds identifier n at position n -
// 1.
const Bit_t kStock[23] = {
    Bit_t(1, "1/16\" Carving", 0.03125f, 0, 1, 0.06f, 0.25f, 0, 0x0009, 1, 2, 273, 1, kTapered),
    Bit_t(2, "1/8\" Carving", 0.0625f, 0, 1, 0.06f, 1, 0, 0x0009, 1, 1, 305, 1, kStraight),
    Bit_t(3, "1/16\" Deep Carve", 0.03125f, 0, 2.125f, 0.06f, 0.25f, 0, 0x0009, 1, 2, 273, 1, kTapered),
    Bit_t(4, "1/8\" Deep Carve", 0.0625f, 0, 2.125f, 0.06f, 0.5f, 0, 0x0009, 1, 1, 273, 1, kStraight),
    Bit_t(5, "3/16\" Carving", 0.09375f, 0, 1, 0.06f, 0.25f, 0, 0x0009, 1, 2, 273, 1, kTapered),
    Bit_t(6, "1/32\" Carving", 0.015625f, 0, 1, 0.06f, 0.25f, 0, 0x0009, 1, 2, 273, 1, kTapered),
    Bit_t(7, "1/8\" Cutting", 0.0625f, 0, 1.1f, 0.06f, 1.1f, 0, 0x2010, 1, 2, 2353, 3, kStraight),
    Bit_t(8, "1/16\" Cutting", 0.03125f, 0, 0.25f, 0.06f, 0.125f, 0, 0x2010, 0, 1, 3078, 1, kStraight),
    Bit_t(9, "60 Degree V", 0.25f, 0, 0.75f, 0.06f, 0.438f, 0, 0x0002, 0, 1, 273, 3, kVee),
    Bit_t(10, "90 Degree V", 0.375f, 0, 0.75f, 0.075f, 0.375f, 0, 0x0004, 0, 1, 273, 3, kVee),
    Bit_t(11, "1/4\" Slotting", 0.75f, 0, 1, 0.075f, 1, 0, 0x0200, 0, 0, 257, 3, kStraight),
    Bit_t(12, "3/8\" Jointing", 0.19f, 0, 1.25f, 0.06f, 0.325f, 0, 0x2020, 1, 2, 257, 1, kStraight),
    Bit_t(13, "1/8\" Ogee", 0.405f, 0.163f, 0.438f, 0.06f, 0.438f, 0.015f, 0x0400, 0, 2, 257, 3, kOgeeEighth),
    Bit_t(14, "3/16\" Ogee", 0.5f, 0.19f, 0.5f, 0.06f, 0.26f, 0.015f, 0x0400, 0, 2, 513, 1, kOgeeThreeSixteenths),
    Bit_t(15, "3/8\" Classical", 0.375f, 0, 0.438f, 0.075f, 0.438f, 0.012f, 0x1000, 0, 1, 515, 3,
          kClassicalThreeEighths),
    Bit_t(16, "1/2\" Classical", 0.5f, 0, 0.625f, 0.075f, 0.29f, 0.017f, 0x1000, 0, 1, 257, 1, kClassicalHalf),
    Bit_t(17, "1/4\" Roundover", 0.375f, 0.125f, 0.38f, 0.06f, 0.38f, 0.005f, 0x0800, 0, 2, 258, 3,
          kRoundoverQuarter),
    Bit_t(18, "1/2\" Roundover", 0.69f, 0.19f, 0.75f, 0.075f, 0.4f, 0.01f, 0x0800, 0, 2, 257, 2, kRoundoverHalf),
    Bit_t(19, "1/4\" Ballnose", 0.125f, 0, 1.15f, 0.06f, 0.25f, 0, 0x0008, 0, 1, 257, 3, kBall),
    Bit_t(20, "1/2\" Ballnose", 0.25f, 0, 0.625f, 0.075f, 0.245f, 0.01f, 0x0008, 0, 1, 773, 3, kBall),
    Bit_t(21, "1/2\" Straight", 0.25f, 0, 0.875f, 0.075f, 0.245f, 0, 0x2000, 0, 1, 257, 1, kStraight),
    Bit_t(22, "3/16\" Cutting", 0.09375f, 0, 1.1f, 0.06f, 1.1f, 0, 0x2010, 1, 2, 2359, 2, kStraight),
    Bit_t(23, "Keyhole", 0.234375f, 0, 0.45f, 0.25f, 0.45f, 0, 0x4000, 0, 2, 257, 3, kStraight),
};

bool between(float v, float lo, float hi) { return lo <= v && v <= hi; }

} // namespace

Bit_t::Bit_t(uint8_t identifier, const char* name_, float radius_, float innerRadius_, float profileLength_,
             float minPass_, float maxPass_, float optVol_, uint32_t opMask_, uint8_t depthSetting_, int32_t spare_,
             uint16_t velCode_, uint8_t speedClass_, const uint8_t* profile_)
    : profile(profile_), name(name_), radius(radius_), innerRadius(innerRadius_), profileLength(profileLength_),
      minPass(minPass_), maxPass(maxPass_), optVol(optVol_), opMask(opMask_), depthSetting(depthSetting_),
      spare(spare_), velCode(velCode_), speedClass(speedClass_), id(identifier)
{
}

// Interpolates linearly between the two samples around the depth, counted from the tip at 0. For
// the 60 degree V at depth 0.3, m = 0.3 * 5 / 0.75 = 2, so the third sample counts: 105 * 0.25 /
// 256, about 0.103 inch.
float Bit_t::radiusAtDepth(float depth) const
{
    const int n = profile ? profile[0] : 0;
    // The negated test also turns away a zero or NaN length before it becomes a divisor.
    if (n <= 1 || !(profileLength > 0.0f))
        return radius;
    // The position in the table is held to the profile: a depth above the
    // top or below the tip reads the end sample, never outside the table.
    float m = depth * float(n - 1) / profileLength;
    // Written as a negation so that NaN becomes 0 too; converting NaN to int below would be
    // undefined.
    if (!(m >= 0.0f))
        m = 0.0f;
    m = std::min(m, float(n - 1));
    const int i = int(m);
    // Identifier 1 scales by 0.1 inch instead of its radius, so its first sample, 64, reads as
    // 0.025 inch.
    const float s = id == 1 ? 0.1f : radius;
    const float e1 = float(profile[std::min(i + 1, n)]) * s / 256.0f;
    const float e2 = float(profile[std::min(i + 2, n)]) * s / 256.0f;
    return e1 + (m - float(i)) * (e2 - e1);
}

// Multiplies the mean of the squared radii at both faces by the thickness, without a factor of pi,
// so optVol must be in the same measure. A side cut counts half: radius 0.25 with no inner radius
// and thickness 0.01 gives 0.000625 full and 0.0003125 otherwise.
float Bit_t::calcVolumeSlice(float depth, float thickness, bool full) const
{
    float r1 = radiusAtDepth(depth);
    float r2 = radiusAtDepth(depth + thickness);
    if (full)
        return thickness * (r1 * r1 + r2 * r2) / 2.0f;
    // Without the floor at 0, a radius smaller than innerRadius would square to a positive volume.
    r1 = std::max(0.0f, r1 - innerRadius);
    r2 = std::max(0.0f, r2 - innerRadius);
    return thickness * (r1 * r1 + r2 * r2) / 4.0f;
}

void Bit_t::resetVolumeCache()
{
    for (auto& e : currBitVolumeTable)
        e = VolumeEntry{};
    currBitVolumeTableCount = 0;
    currBitVolumeTableIndex = 0;
    currBitVolumeID = 0;
}

// Changes the shared cache although it is const: the first question from a bit with another id
// empties the cache and claims it. A hit may lie up to one slice, 0.01 inch, from the depth asked
// for.
float Bit_t::lookupVolume(float depth, bool full) const
{
    if (currBitVolumeID != id) {
        currBitVolumeTableCount = 0;
        currBitVolumeID = id;
        return 0.0f;
    }
    int index = currBitVolumeTableIndex;
    for (int k = 0; k < currBitVolumeTableCount; ++k) {
        const VolumeEntry& e = currBitVolumeTable[index];
        if (e.full == (full ? 1 : 0) && std::fabs(e.depth - depth) <= kSlice)
            return e.volume; // a cached 0 means: compute it
        // Steps from newer to older entries, slot 9 following slot 0; the count keeps the walk off
        // slots not filled for this bit.
        index = index == 0 ? 9 : index - 1;
    }
    return 0.0f;
}

void Bit_t::addVolume(float depth, bool full, float volume) const
{
    if (currBitVolumeTableCount < 10)
        ++currBitVolumeTableCount;
    // The index moves before the write, so it points at the newest entry, where lookupVolume
    // starts. With ten entries held, this slot is the oldest one.
    currBitVolumeTableIndex = int8_t(currBitVolumeTableIndex == 9 ? 0 : currBitVolumeTableIndex + 1);
    currBitVolumeTable[currBitVolumeTableIndex] = VolumeEntry{uint8_t(full ? 1 : 0), depth, volume};
}

float Bit_t::calcVolume(float depth, bool full) const
{
    if (depth > profileLength)
        return 0.0f;
    const float cached = lookupVolume(depth, full);
    if (cached != 0.0f)
        return cached;
    float volume = 0.0f;
    // The last slice is trimmed to what is left: a depth of 0.025 is summed as 0.01, 0.01 and
    // 0.005.
    for (float z = 0.0f; z < depth; z += kSlice)
        volume += calcVolumeSlice(z, std::min(kSlice, depth - z), full);
    if (volume != 0.0f)
        addVolume(depth, full, volume);
    return volume;
}

float Bit_t::getPassDepth(passDepthEnum kind) const
{
    if (kind == PASS_MIN)
        return minPass;
    return _tempMaxPass != 0.0f ? _tempMaxPass : maxPass;
}

// Returns the depth to cut to, not the step. For the 1/2" ballnose, full, from 0.3 to 0.6, the
// volume is about 0.0186 against an optVol of 0.01. The walk passes 0.01 at its 17th slice, z =
// 0.43, so r = 0.14; twice that is less than the remaining 0.3, so the step becomes 0.15 and the
// result 0.45.
float Bit_t::getNextCut(float start, float target, bool full) const
{
    // A NaN target means the full profile length.
    const float end = std::isnan(target) ? profileLength : std::min(target, profileLength);
    const float remaining = end - start;
    const float most = _tempMaxPass != 0.0f ? _tempMaxPass : maxPass;
    float step = std::isnan(remaining) ? most : std::min(most, remaining);
    if (optVol != 0.0f) {
        float v = calcVolume(end, full);
        if (start != 0.0f && v != 0.0f)
            v -= calcVolume(start, full);
        if (v > optVol) {
            // Walk up from the end until the slices hold the volume one pass may take.
            float sum = 0.0f;
            float z = end;
            for (;;) {
                z -= kSlice;
                if (z <= start)
                    break;
                sum += calcVolumeSlice(z, kSlice, full);
                if (sum > optVol) {
                    // The slices below z + kSlice hold no more than optVol, so stopping there
                    // leaves a last pass within it. When that stop lies in the first half of the
                    // way, half the way is taken instead.
                    const float r = z + kSlice - start;
                    if (r < step) {
                        step = r;
                        if (2.0f * r < remaining)
                            step = remaining / 2.0f;
                    }
                    break;
                }
            }
            if (z < start)
                step = minPass;
        }
    }
    return start + step;
}

// The whole use mask picks the case, so 8 combined with another bit goes to the default. Uses 8
// and 32 ignore the radius range and want a fixed radius, 16 and 0x90 check the range, and only
// the default also checks depth.
bool Bit_t::match(uint32_t use, float minRadius, float maxRadius, float depth) const
{
    if (opMask == 0)
        return false;
    switch (use) {
    case 8:
        return (opMask & 8) && std::fabs(radius - 0.125f) <= 0.002f;
    case 32:
        return (opMask & 32) && std::fabs(radius - 0.19f) <= 0.002f;
    case 16:
        return (opMask & 16) && between(radius, minRadius, maxRadius);
    case 0x90:
        return (opMask & 0x90) && between(radius, minRadius, maxRadius);
    default:
        if ((opMask & 0x80000000u) && !(use & 0x80000000u))
            return false;
        return (use & opMask & 0x7FFFFFFFu) && between(radius, minRadius, maxRadius) && depth <= profileLength;
    }
}

const Bit_t* getDefaultBit(unsigned id)
{
    if (id < BIT_FIRST || id > BIT_LAST)
        return nullptr;
    return &kStock[id - 1];
}

bool loadBit(const Bit_t& bit, unsigned)
{
    // The copy shares the profile and name pointers with its source, so both must outlive currBit.
    currBit = bit;
    ++bitChanges;
    return true;
}

bool makeCurrent(const Bit_t& bit)
{
    // On a match currBit keeps its own id, pass depths and velocity code, and no bit change is
    // counted.
    if (currBit.sameCut(bit))
        return false;
    return loadBit(bit);
}

uint32_t useMaskOfCode(unsigned code)
{
    static const uint32_t masks[12] = {0,      0x0001, 0x0010, 0x3C2E, 0x80003C2Eu, 0x0020,
                                       0x0200, 0x0090, 0x0040, 0x0008, 0x0010,      0x4000};
    // A code past the table gives 0, which match refuses. Code 4 is code 3 plus bit 31, so it also
    // admits exclusive bits.
    return code < 12 ? masks[code] : 0;
}

void resetBits()
{
    currBit = Bit_t{};
    Bit_t::_tempMaxPass = 0.0f;
    Bit_t::_zSurfaceDiff = 0;
    Bit_t::resetVolumeCache();
}

} // namespace KT

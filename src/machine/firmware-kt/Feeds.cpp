/*
 * Works out feeds from the current bit's velocity code, the quality, and either depth or removed
 * volume. bitRstrVel handles raster moves on its own; bitVectVel blends between cutVelocity and
 * variableVelocity, and calcVelArray samples it over depth into velArray. currBit and currQuality
 * are read at the time of the call, so both have to be set first.
 */
#include "machine/firmware-kt/Feeds.h"

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/ProjectMenu.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace KT {

const int32_t cutVelTable[8] = {64, 25, 32, 38, 46, 76, 76, 48};
const int32_t cleanVelTable[6] = {64, 64, 76, 102, 76, 0};
const int32_t variableVelTable[5] = {256, 307, 256, 204, 153};
int64_t velArray[128] = {};

namespace {

// Raster tables of the second rule by quality 1 to 4.
const int32_t kRasterTop[4] = {1024, 1024, 1024, 512};
const int32_t kRasterMiddle[4] = {256, 384, 384, 307};
const int32_t kRasterLow[4] = {-51, -153, -102, -76};

// Volumes below this count as no cut.
constexpr float kNoVolume = 0.000244f;

struct VelArrayKey {
    Bit_t bit;
    long floor;
    long cap;
};
std::optional<VelArrayKey> s_built;

template <size_t N>
int32_t entry(const int32_t (&table)[N], unsigned index)
{
    // Codes can select more entries than a table has: cut index 12 takes entry 7, which is 48.
    return table[std::min<size_t>(index, N - 1)];
}

} // namespace

int32_t cutVelocity(uint16_t code) { return entry(cutVelTable, code & 15u); }

int32_t cleanVelocity(uint16_t code) { return entry(cleanVelTable, (code >> 8) & 7u); }

int32_t variableVelocity(uint16_t code, int quality)
{
    if (!(code & 0x10))
        return cleanVelocity(code);
    int32_t v = entry(variableVelTable, unsigned(quality) & 7u);
    if ((code & 0x30) == 0x30)
        v /= 2;
    return v;
}

int32_t bitRstrVel(bool slow, int32_t from, int32_t to)
{
    const uint16_t code = currBit.velCode;
    const int q = currQuality;
    const int32_t d = to;
    const int32_t delta = to - from;
    int32_t v;
    if (!(code & 0x1000)) {
        // The tests run in order, so a steep descent outranks depth. From depth 52 to 88 the feed
        // slopes down from base: quality 2 at depth 60 gives 1280 - 768 * 9 / 77 = 1191. The
        // product stays below 65536 there, so the modulo changes nothing.
        const int32_t base = q == 4 ? 512 : q == 3 ? 1024 : 1280;
        if (slow)
            v = 128;
        else if (delta > 0 && delta >= 52)
            v = 192;
        else if (d >= 128)
            v = 384;
        else if (d >= 89)
            v = 512;
        else if (d < 52)
            v = base;
        else
            v = base - int32_t(uint32_t((base - 512) * (d - 51)) % 65536u) / 77;
    } else {
        const bool known = q >= 1 && q <= 4;
        const int32_t top = known ? kRasterTop[q - 1] : 1024;
        const int32_t middle = known ? kRasterMiddle[q - 1] : 384;
        const int32_t low = known ? kRasterLow[q - 1] : -153;
        // Quality 2 at depth 128 gives 1024 - (640 * 64 >> 7) = 704.
        if (delta > 0 && delta >= 65)
            v = 128;
        else if (d < 65)
            v = top;
        else if (d < 192)
            v = top - ((((top - middle) * (d - 64)) >> 7) & ~1);
        else
            v = middle - ((((low + middle) * (d - 192)) & ~0xFF) / 371);
        if (slow) {
            // Halved but not below 76: the 128 of a steep descent becomes 64, then 76.
            v >>= 1;
            if (v < 77)
                v = 76;
        }
    }
    // True only with bit 0x1000 clear, so this halves results of the first rule alone.
    if ((code & 0x1800) == 0x800)
        v >>= 1;
    return v;
}

int32_t bitVectVel(float volume)
{
    const uint16_t code = currBit.velCode;
    const int32_t cut = cutVelocity(code);
    const int32_t variable = variableVelocity(code, currQuality);
    if (!(code & 0x10) || !(volume < 1.0f))
        return cut;
    // Also keeps zero away from the division below.
    if (volume < kNoVolume)
        return variable;
    const float c = (0.0010678f * volume - 1.7673e-7f) / (volume * volume) - 0.40778f;
    if (c > 1.0f)
        return variable;
    if (c < 0.0f)
        return cut;
    // c is the share of the variable feed. Volume 0.001 gives c about 0.483; with cut 64 and
    // variable 256 the result is 64 + (192 * 123 >> 8) = 156.
    return cut + (((variable - cut) * int32_t(c * 256.0f)) >> 8);
}

void calcVelArray(int stepsPerInch, long floor, long cap)
{
    if (s_built && s_built->bit == currBit && s_built->floor == floor && s_built->cap == cap)
        return;
    s_built = VelArrayKey{currBit, floor, cap};
    int i = 0;
    if (currBit.profileLength >= 0.0f && stepsPerInch > 0) {
        float z = 0.0f;
        for (; z <= currBit.profileLength && i < 128; ++i, z += 1.0f / float(stepsPerInch)) {
            const float v = currBit.calcVolume(z, true);
            velArray[i] = v < kNoVolume ? cap : std::min<long>(bitVectVel(v), cap);
            if (velArray[i] == floor)
                break;
        }
    }
    for (; i < 128; ++i)
        velArray[i] = floor;
}

void resetFeeds()
{
    // Without this, the next calcVelArray for the same bit, floor and cap would keep the zeros
    // written below.
    s_built.reset();
    std::fill(std::begin(velArray), std::end(velArray), 0);
}

} // namespace KT

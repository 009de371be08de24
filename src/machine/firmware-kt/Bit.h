// A router bit as the older-line firmware knows it: radius and profile, pass
// depths, the uses it suits and its velocity code, in one 64-byte record that
// is copied by value. Answers how wide the bit cuts at a depth, how much a cut
// removes, how deep the next pass may go, and whether it suits a use.
#pragma once

#include <cstdint>

namespace KT {

enum passDepthEnum { PASS_MIN = 0, PASS_MAX = 1 };

struct Bit_t {
    const uint8_t* profile = nullptr; // count n, then n radii (× radius / 256) over the profile length
    const char* name = "";
    float radius = 0.0f;      // largest cutting radius, inches
    float innerRadius = 0.0f; // part of the radius a side cut does not count
    uint16_t zSensorPos = 0;
    uint16_t zSurfacePos = 0; // 0 while not measured
    float profileLength = 0.0f; // also the deepest cut the bit makes
    float minPass = 0.0f;
    float maxPass = 0.0f;
    float optVol = 0.0f; // volume per pass the next-cut rule aims at; 0 switches it off
    uint32_t opMask = 0; // uses the bit suits; bit 31 makes it exclusive
    uint8_t depthSetting = 0;
    int32_t spare = 0;
    uint16_t velCode = 0;
    uint8_t speedClass = 0;
    uint8_t id = 0; // number in the stock table; 1 marks a profile in absolute units

    Bit_t() = default;
    Bit_t(uint8_t identifier, const char* name, float radius, float innerRadius, float profileLength, float minPass,
          float maxPass, float optVol, uint32_t opMask, uint8_t depthSetting, int32_t spare, uint16_t velCode,
          uint8_t speedClass, const uint8_t* profile);

    float radiusAtDepth(float depth) const;
    float calcVolumeSlice(float depth, float thickness, bool full) const;
    float calcVolume(float depth, bool full) const;
    float lookupVolume(float depth, bool full) const; // 0 when not cached
    void addVolume(float depth, bool full, float volume) const;
    float getOptVol() const { return optVol; }
    float getPassDepth(passDepthEnum kind) const;
    float getNextCut(float start, float target, bool full) const;
    bool match(uint32_t use, float minRadius, float maxRadius, float depth) const;
    // Same radius, profile length and uses: selecting one for the other changes nothing.
    bool sameCut(const Bit_t& other) const
    {
        return radius == other.radius && profileLength == other.profileLength && opMask == other.opMask;
    }
    friend bool operator==(const Bit_t&, const Bit_t&) = default;

    // When not 0, replaces every bit's maximum pass depth (a command's override).
    static float _tempMaxPass;
    static int16_t _zSurfaceDiff;

    struct VolumeEntry {
        uint8_t full = 0;
        float depth = 0.0f;
        float volume = 0.0f;
    };
    // Volumes of the current bit by depth, newest at the index; keyed by identifier.
    static VolumeEntry currBitVolumeTable[10];
    static uint8_t currBitVolumeTableCount;
    static int8_t currBitVolumeTableIndex;
    static uint8_t currBitVolumeID;
    static void resetVolumeCache();
};

enum bits_enum : uint8_t { BIT_NONE = 0, BIT_FIRST = 1, BIT_LAST = 23 };

extern Bit_t currBit;

// The stock bit of identifier 1 to 23, or null.
const Bit_t* getDefaultBit(unsigned id);
// Makes `bit` current and counts a bit change.
bool loadBit(const Bit_t& bit, unsigned unused = 0);
// Makes `bit` current unless the current bit already cuts the same; counts the change.
bool makeCurrent(const Bit_t& bit);
// The use mask of a bit entry's profile code (0 to 11).
uint32_t useMaskOfCode(unsigned code);

// Everything of the bit model back to power-up: current bit, cache, override.
void resetBits();

} // namespace KT

// A router bit as the machine program sees it: the plain record that a bit
// fills for the compiler and that the command-stream writer turns into a bit
// record. The machine side owns its use; the bits only fill it.
#pragma once

#include "bits/QualityEnum.h"

#include <cstdint>

class BitDefType {
public:
    struct VelType {
        float depth0 = 0, vel0 = 0, depth1 = 0, vel1 = 0, depth2 = 0, vel2 = 0;
    };

    enum Flag : uint8_t {
        TouchBoardSurface = 0x01,
        SearchExpanded = 0x02,
        RelativeVelocity = 0x04,
        SkipBitLoad = 0x08,
        LaserSurfaceOffset = 0x10,
    };

    BitDefType(int id, const char* name, float diameter, float maxDepth);

    // Index of a carve quality (Draft to Optimal) in the per-quality tables; any other
    // quality is a programming error.
    static int carveIndex(QualityEnum q);

    void setTouchBoardSurface(bool on) { setFlag(TouchBoardSurface, on); }
    void setSearchExpanded(bool on) { setFlag(SearchExpanded, on); }
    void setRelativeVelocity(bool on) { setFlag(RelativeVelocity, on); }
    void setSkipBitLoad(bool on) { setFlag(SkipBitLoad, on); }
    void setLaserSurfaceOffset(bool on) { setFlag(LaserSurfaceOffset, on); }

    void setPlungeVelocity(float v) { plungeVel = v; }
    void setCleanVelocity(float v) { cleanVel = v; }
    void setCleanDepth(float v) { cleanDepth = v; }
    void setMaxPass(float v) { maxPass = v; }
    void setFillet(float v) { fillet = v; }
    void setRPM(int v) { rpm = v; }

    // q must be Draft to Optimal (0 to 3); anything else is a caller's bug.
    void addCarveData(QualityEnum q, const VelType* vel, int stepover);
    void getCarveData(QualityEnum q, VelType* vel, int& stepover) const;
    void addVectorData(const VelType* vel);
    void getVectorData(VelType* vel) const;

    struct CarveEntry {
        int stepover = 0;
        VelType vel;
    };

    int id = 0;
    char name[32] = {};
    uint8_t flags = 0;
    float diameter = 0;
    float maxDepth = 0;
    float plungeVel = 0;
    float cleanVel = 0;
    float cleanDepth = 0;
    float maxPass = 0;
    float fillet = 0;
    int rpm = 0;
    CarveEntry carve[QUALITY_CARVE_COUNT];
    VelType vector;

private:
    void setFlag(Flag f, bool on) { flags = on ? uint8_t(flags | f) : uint8_t(flags & ~f); }
};

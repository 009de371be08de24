// Drilling, keyholes and edge routing of the older-line firmware: round holes
// plunged in passes and widened by a spiral, hanging slots cut with the
// keyhole bit, and the four board edges profiled side by side in passes.
#pragma once

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/Point.h"

#include <cstdint>

namespace KT {

// Sine and cosine of a 16-bit angle (65536 a full turn), times 2^22.
int32_t sin_f(uint16_t angle);
int32_t cos_f(uint16_t angle);

// The X and Y axes follow the planner; off while a plain hole is plunged.
extern bool xyAxesEnabled;

// Drills at machine (x, y) down to bottomZ: stepped plunges, each widened
// by a spiral when the hole is wider than the bit.
void drill(int x, int y, int bottomZ, float diameter, float minimumSize);

enum KeyDirEnum { KEY_PLUS_Y = 0, KEY_MINUS_Y = 1, KEY_MINUS_X = 2, KEY_PLUS_X = 3 };
enum KeyTypeEnum { KEY_RETURN = 0, KEY_STAY = 1 };

class Keyhole {
public:
    Keyhole(Point entry, float depth, KeyDirEnum dir, float length, KeyTypeEnum kind);
    int run();

    Point entry;
    KeyDirEnum dir;
    KeyTypeEnum kind;
    int32_t depth = 0;  // Z counts
    int32_t length = 0; // counts along the direction, signed

    static int _error;
    static int32_t _exit[2]; // X and Y of the way out
    static int32_t _exitZ;   // 0 while no keyhole is being cut
};

enum cutout_flags_e : uint8_t { CUTOUT_XMAX = 1, CUTOUT_XMIN = 2, CUTOUT_YMAX = 4, CUTOUT_YMIN = 8 };

class EdgeRoutPath {
public:
    EdgeRoutPath(unsigned short unitsPerInch, Point& origin, Point& size, float offset, bool flag1, bool flag2);
    // Steps the current depth on; true when it reached the full depth.
    bool gotoNextDepth(cutout_flags_e side);
    void doRoutPass(Point& position, cutout_flags_e side, bool clean);
    int carve(unsigned char* cutoutFlags, Bit_t* cuttingBit);

    uint16_t upi = 0;
    Point origin;
    int32_t sizeX = 0;
    int32_t sizeY = 0;
    int32_t depth = 0;
    bool flag1 = false;
    bool flag2 = false;
    float offset = 0.0f;
    Point a, b, c, d;
    int32_t current = 0; // Z counts below the origin
};

int CarveEdgeRout(unsigned short unitsPerInch, Point origin, Point size, float offset, unsigned char* cutoutFlags,
                  Bit_t* cuttingBit);

// Everything of drilling, keyholes and edge routing back to power-up.
void resetDrilling();

} // namespace KT

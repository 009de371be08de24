/*
 * Converts between values and the fields of the command stream: fixed text, byte-swapped floats
 * and tool-path points. The swapped floats all pass through truncToU32 and share its wrapping.
 * encodePoint and decodePoint must be given the same flags, from which floatsPerPoint tells the
 * floats a point takes.
 */
#include "machine/stream/StreamFormat.h"

#include <cmath>
#include <cstdlib>

namespace StreamFormat {

int opHeadSize(OperationsEnum kind)
{
    switch (kind) {
    case OP_GCODE:
        return GCODE_HEAD_SIZE;
    case OP_DISPLAY:
        return DISPLAY_HEAD_SIZE;
    case OP_RASTER:
        return RASTER_HEAD_SIZE;
    case OP_VECTOR:
        return VECTOR_HEAD_SIZE;
    case OP_DRILL:
        return DRILL_SIZE;
    case OP_EDGEROUT:
        return EDGEROUT_SIZE;
    case OP_KEYHOLE:
        return KEYHOLE_SIZE;
    default:
        return 0;
    }
}

// Null text gives an all-zero field.
void putText(unsigned char* field, int width, const char* text)
{
    int i = 0;
    if (text)
        for (; i < width && text[i]; ++i)
            field[i] = static_cast<unsigned char>(text[i]);
    for (; i < width; ++i)
        field[i] = 0;
}

uint32_t truncToU32(float v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(double(v));
    // Wrap modulo 2^32 like a two's complement integer would.
    const double m = std::fmod(t, 4294967296.0);
    // The remainder lies strictly within ±2^32, so it fits int64_t, and the unsigned cast then
    // wraps: -1.5 becomes -1, then 0xFFFFFFFF.
    const int64_t i = int64_t(m);
    return uint32_t(i);
}

static uint32_t reverse32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// 1 is stored as 0x01000000, that is 16777216. Rounding to float loses the low bits of large
// patterns: -1 gives 0xFFFFFFFF, is stored as 4294967296 and reads back as 0.
float toSwappedFloat(float v)
{
    return float(reverse32(truncToU32(v)));
}

float fromSwappedFloat(float stored)
{
    return float(reverse32(truncToU32(stored)));
}

// 300 is 0x012C and is stored as 0x2C01, that is 11265. A float holds each 16-bit value exactly,
// so nothing is rounded.
float toShortSwappedFloat(float v)
{
    const uint16_t s = uint16_t(truncToU32(v));
    return float(uint16_t((s >> 8) | (s << 8)));
}

float fromShortSwappedFloat(float stored)
{
    const uint16_t s = uint16_t(truncToU32(stored));
    return float(uint16_t((s >> 8) | (s << 8)));
}

int floatsPerPoint(uint16_t flags)
{
    if (!(flags & GCODE_POINT_FORMAT_V2))
        return 4;
    return 4 + ((flags & GCODE_USES_W_AXIS) ? 1 : 0) + ((flags & GCODE_USES_LASER) ? 1 : 0);
}

GCodePoint decodePoint(const float* f, uint16_t flags)
{
    GCodePoint p;
    const bool w = flags & GCODE_USES_W_AXIS;
    const bool laser = flags & GCODE_USES_LASER;
    if (flags & GCODE_POINT_FORMAT_V2) {
        int i = 0;
        if (w)
            p.w = f[i++];
        p.x = f[i++];
        p.y = f[i++];
        p.z = f[i++];
        if (laser)
            p.power = f[i++];
        p.velocity = f[i];
        return p;
    }
    p.x = f[0];
    (w ? p.w : p.y) = f[1];
    if (laser) {
        if (f[2] >= 0) {
            p.power = f[2];
            p.z = 0.001f;
        }
    } else {
        p.z = f[2];
    }
    p.velocity = f[3];
    return p;
}

int encodePoint(const GCodePoint& p, uint16_t flags, float* out)
{
    const bool w = flags & GCODE_USES_W_AXIS;
    const bool laser = flags & GCODE_USES_LASER;
    if (flags & GCODE_POINT_FORMAT_V2) {
        int i = 0;
        if (w)
            out[i++] = p.w;
        out[i++] = p.x;
        out[i++] = p.y;
        out[i++] = p.z;
        if (laser)
            out[i++] = p.power;
        out[i++] = p.velocity;
        return i;
    }
    out[0] = p.x;
    out[1] = w ? p.w : p.y;
    // With the laser, z is not stored, so decodePoint cannot give it back.
    out[2] = laser ? p.power : p.z;
    out[3] = p.velocity;
    return 4;
}

bool pointFormatV2Switch()
{
    static const bool on = std::getenv("HB_POINT_FORMAT_V2") != nullptr;
    return on;
}

bool usePointFormatV2(MachinesEnum machine, bool usesWAxis, bool usesLaser)
{
    // Without W axis and laser both formats hold the same four floats: x, y, z, velocity.
    return pointFormatV2Switch() && machine == MACHINE_TARVISH2 && (usesWAxis || usesLaser);
}

} // namespace StreamFormat

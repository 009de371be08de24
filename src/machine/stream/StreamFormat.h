// The byte format of the newer machine line's command stream: magic, record
// tags, kinds and sizes, the enumerations stored in records, the big- and
// little-endian field helpers, the vector operation's swapped floats and the
// point layouts of G-code operations.
//
// A stream is the magic "HBM\x01", then records back to back (each starting
// with its big-endian 16-bit tag), then a big-endian CRC-32 of every byte
// before it. Record order: one project record; per piece (board) a piece
// record and its faces; per face its bit sections; per bit section a bit
// record and the operation records carved with it; one end record.
#pragma once

#include <cstdint>
#include <cstring>

// The machine a stream is compiled for.
enum MachinesEnum : uint16_t {
    MACHINE_NONE = 0,
    MACHINE_TARVISH = 1,  // first newer-line model: 96-byte piece records
    MACHINE_TARVISH2 = 2, // second model: 100-byte piece records with zMax
};

// Piece record flags. Bits 0 to 2 are the board kind.
enum BoardFlagsEnum : uint16_t {
    BOARD_FLAT = 0,
    BOARD_CO2 = 1,
    BOARD_ROTARY = 2,
    BOARD_FITJIG = 3,
    BOARD_CAL = 4,
    BOARD_KIND_MASK = 0x07,
    BOARD_KEEP_UNDER_ROLLERS = 0x10, // margins from xMin/xMax, depth limit from zMax
    BOARD_TOUCH_PROBE = 0x20,
    BOARD_MANUAL_PLACEMENT = 0x40,
    BOARD_USES_W_AXIS = 0x80,
};

// The face a face record carves; the compiler writes Front for the top face
// and Back for the opposite one.
enum FaceEnum : uint16_t {
    FACE_ANY = 0,
    FACE_FRONT = 1,
    FACE_BACK = 2,
    FACE_LEFT = 3,
    FACE_RIGHT = 4,
    FACE_NONE = 5,
};

// The operation kind of an operation record.
enum OperationsEnum : uint16_t {
    OP_NONE = 0,
    OP_GCODE = 1,
    OP_DISPLAY = 2,
    OP_RASTER = 3,
    OP_VECTOR = 4,
    OP_DRILL = 5,
    OP_EDGEROUT = 6,
    OP_KEYHOLE = 7,
};

// The encoding of a raster operation's height grid (flag bits 13 to 15).
enum RasterPatternEnum : uint8_t {
    PATTERN_ORIGINAL = 0, // compressed rows
    PATTERN_RAW = 1,      // plain 16-bit heights
};

// What a G-code operation carves (its kind byte).
enum GCodeKindEnum : uint8_t {
    GCODE_RASTER = 1,
    GCODE_VECTOR = 2, // also cut-throughs
    GCODE_DRILL = 3,
    GCODE_EDGEROUT = 4,
    GCODE_KEYHOLE = 5,
};

namespace StreamFormat {

constexpr unsigned char MAGIC[4] = {0x48, 0x42, 0x4D, 0x01};
constexpr int MAGIC_SIZE = 4;
constexpr int TRAILER_SIZE = 4;

enum TagEnum : uint16_t {
    TAG_PROJECT = 0x3883,
    TAG_PIECE = 0x3223,
    TAG_FACE = 0x3443,
    TAG_BIT = 0x3553,
    TAG_OP = 0x3EE3,
    TAG_END = 0x3FF3,
    TAG_OLD_VERSION = 0x3113, // a stream of an older format: refused as unsupported
};

// The kind code a record reports as its type().
enum KindEnum : int {
    KIND_PROJECT = 0,
    KIND_PIECE = 1,
    KIND_FACE = 3,
    KIND_BIT = 4,
    KIND_OP = 5,
    KIND_END = 6,
};

constexpr int PROJECT_SIZE = 66;
constexpr int PIECE_SIZE = 100;        // machine code 2
constexpr int PIECE_COMPACT_SIZE = 96; // any other machine code: no zMax
constexpr int FACE_SIZE = 12;
constexpr int BIT_SIZE = 90;
constexpr int OP_HEAD_SIZE = 12;
constexpr int END_SIZE = 2;
constexpr int LARGEST_RECORD = PIECE_SIZE;

constexpr uint16_t VERSION_MAJOR = 2;
constexpr uint16_t VERSION_MINOR = 0;
constexpr uint8_t BIT_VERSION = 1;

// Operation payload heads, by kind.
constexpr int GCODE_HEAD_SIZE = 12;
constexpr int DISPLAY_HEAD_SIZE = 8;
constexpr int RASTER_HEAD_SIZE = 48;
constexpr int VECTOR_HEAD_SIZE = 38;
constexpr int DRILL_SIZE = 28;
constexpr int EDGEROUT_SIZE = 16;
constexpr int KEYHOLE_SIZE = 24;
constexpr int LARGEST_OP_HEAD = RASTER_HEAD_SIZE;

// Payload head size of an operation kind; 0 for an unknown kind.
int opHeadSize(OperationsEnum kind);

// Bit record scaling: lengths in 1/64 inch, velocities in 1/32 inch per
// second, spindle speed in units of 128 rpm rounded up. A byte holds up to
// 255/64 inch and 255/32 inch per second.
constexpr float LENGTH_SCALE = 64.0f;
constexpr float VELOCITY_SCALE = 32.0f;
constexpr int RPM_UNIT = 128;
constexpr float BIT_MAX_Z = 3.98f;

// Field readers and writers over raw bytes.
inline uint16_t getU16BE(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t getU24BE(const unsigned char* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }
inline uint32_t getU32BE(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint16_t getU16LE(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getU32LE(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void putU16BE(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void putU32BE(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void putU16LE(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putU32LE(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline float bitsToFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline uint32_t floatToBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}
inline float getF32BE(const unsigned char* p) { return bitsToFloat(getU32BE(p)); }
inline float getF32LE(const unsigned char* p) { return bitsToFloat(getU32LE(p)); }
inline void putF32BE(unsigned char* p, float v) { putU32BE(p, floatToBits(v)); }
inline void putF32LE(unsigned char* p, float v) { putU32LE(p, floatToBits(v)); }

// Copies text into a fixed field like a bounded string copy: the text, then
// zero bytes up to the width (a text as long as the field has no zero).
void putText(unsigned char* field, int width, const char* text);

// Truncation toward zero into 32 (or 16) bits, with the negative and too
// large values wrapping as a 32-bit two's complement would.
uint32_t truncToU32(float v);

// The vector operation's float fields: v truncated to 32 bits, its four bytes
// reversed, stored as the nearest float. Only whole values from 0 to 2^24
// survive the round trip.
float toSwappedFloat(float v);
float fromSwappedFloat(float stored);
// The same with the low 16 bits and their two bytes exchanged (tab height).
float toShortSwappedFloat(float v);
float fromShortSwappedFloat(float stored);

// G-code operation flags.
enum GCodeFlagsEnum : uint16_t {
    GCODE_CHAIN_BEGIN = 0x01,
    GCODE_CHAIN_END = 0x02,
    GCODE_USES_W_AXIS = 0x04,
    GCODE_USES_LASER = 0x08,
    GCODE_POINT_FORMAT_V2 = 0x10,
};

// One tool-path point of a G-code operation, inches and inches per second.
struct GCodePoint {
    float w = 0, x = 0, y = 0, z = 0, power = 0, velocity = 0;
};

// Floats per point: 4 in the first format; 4 + W axis + laser in the second.
int floatsPerPoint(uint16_t flags);

// Decodes one point from floatsPerPoint(flags) floats. In the first format a
// laser point has no z: it is 0.001 when the stored power is 0 or above, and
// 0 with power 0 when it is negative.
GCodePoint decodePoint(const float* f, uint16_t flags);
// Encodes one point; returns the floats written (floatsPerPoint(flags)).
int encodePoint(const GCodePoint& p, uint16_t flags, float* out);

// Whether the environment switch HB_POINT_FORMAT_V2 is set (any value);
// read once per process.
bool pointFormatV2Switch();
// The writer's choice: the second format only when the switch is set, the
// target is the second model and the operation uses the W axis or the laser.
bool usePointFormatV2(MachinesEnum machine, bool usesWAxis, bool usesLaser);

} // namespace StreamFormat

// CRC-32, error values and the shared byte-format helpers.
#include "machine/stream/Crc32.h"
#include "machine/stream/Error.h"
#include "machine/stream/StreamFormat.h"
#include "support/Absent.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <vector>

namespace formattests {

using namespace StreamFormat;

TEST(Crc32, MatchesZlibOnRandomBuffers)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The sizes
    // include the empty buffer, for which both ways of feeding must leave the value at 0.
    std::mt19937 rng(47);
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(512), size_t(4099)}) {
        std::vector<unsigned char> bytes(n);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng());
        // One object takes the buffer byte by byte and the other as a block; both are held against
        // zlib, so a mistake common to the two forms would still be noticed.
        HB2::Crc32 single;
        for (unsigned char b : bytes)
            single.update(b);
        HB2::Crc32 block;
        block.update(bytes.data(), bytes.size());
        const uint32_t expected = uint32_t(crc32(0, bytes.data(), uInt(n)));
        EXPECT_EQ(single.getCrc32(), expected) << n;
        EXPECT_EQ(block.getCrc32(), expected) << n;
    }
}

TEST(Crc32, CheckValueAndInit)
{
    HB2::Crc32 crc;
    // The std::string leaves out the literal's closing zero; looping over the literal itself would
    // feed a tenth byte and change the result. 0xCBF43926 is the published check value of CRC-32
    // for these nine digits.
    for (char c : std::string("123456789"))
        crc.update(static_cast<unsigned char>(c));
    EXPECT_EQ(crc.getCrc32(), 0xCBF43926u);
    crc.init();
    EXPECT_EQ(crc.getCrc32(), 0u);
}

TEST(Crc32, WideUpdatesFeedMostSignificantByteFirst)
{
    HB2::Crc32 wide, bytes;
    wide.update(0x12345678u);
    // The cast selects the two-byte overload, as a bare 0xABCD is an int. Together the two calls
    // must equal the bytes 12 34 56 78 AB CD in that order, whatever the byte order of the host.
    wide.update(static_cast<unsigned short>(0xABCD));
    for (unsigned char b : {0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD})
        bytes.update(b);
    EXPECT_EQ(wide.getCrc32(), bytes.getCrc32());
}

TEST(Crc32, ObjectsKeepTheirOwnRunningValue)
{
    HB2::Crc32 a, b;
    a.update(static_cast<unsigned char>('1'));
    // The update of b falls in the middle of a's digits: if the running value were shared, the 'x'
    // would spoil a's check value.
    b.update(static_cast<unsigned char>('x'));
    for (char c : std::string("23456789"))
        a.update(static_cast<unsigned char>(c));
    EXPECT_EQ(a.getCrc32(), 0xCBF43926u);
}

class ErrorTest : public ::testing::Test {
protected:
    // The abort flag belongs to the class and not to one object, so it outlasts a test. Clearing
    // it here also covers a test that stops early; otherwise later tests would read each error
    // value as aborted.
    void TearDown() override { Error::abort(false); }
};

TEST_F(ErrorTest, OrKeepsTheFirstFailure)
{
    Error e(ERR_NONE);
    e |= ERR_INVALID_PROJECT;
    EXPECT_EQ(int(e), 20);
    // The value already holds 20, so the second failure is dropped. Code that gathers several
    // results with |= therefore reports the first thing that went wrong.
    e |= ERR_FATAL;
    EXPECT_EQ(int(e), 20);
    EXPECT_TRUE(bool(e));
    EXPECT_FALSE(bool(Error()));
}

TEST_F(ErrorTest, AbortFlagMakesEveryValueReadAsAborted)
{
    Error e(ERR_NONE);
    // The flag is raised after e was made, yet e reads as 1: the flag is consulted when the value
    // is read. The stored value is untouched, which is why e is no error again once the flag is
    // cleared.
    Error::abort(true);
    EXPECT_TRUE(bool(e));
    EXPECT_EQ(int(e), 1);
    EXPECT_EQ(ErrEnum(e), ERR_ABORTED);
    EXPECT_TRUE(e == ERR_ABORTED);
    EXPECT_FALSE(e == ERR_FATAL);
    Error::abort(false);
    EXPECT_FALSE(bool(e));
}

TEST_F(ErrorTest, EveryCodeHasItsText)
{
    // The index in this table is the error code, so the order matters and codes without a text of
    // their own (16, 48 and 65) need their "Error undefined" entry. The loop below runs from 0 to
    // 65 and needs exactly 66 entries.
    const char* expected[] = {
        "No error", "Aborted", "Fatal error", "BOARD_NOT_MEASURED", "BOARD_NOT_LOADED", "INVALID_ORIGIN",
        "ERROR_BOARD_SIZE", "Surface not found", "BIT_NOT_MEASURED", "BIT_NOT_LOADED", "BIT_NOT_FOUND",
        "INVALID_BIT_TYPE", "INVALID_BIT_DATA", "Directory is empty", "Unable to read directory", "Invalid File",
        "Error undefined", "VECTOR_INVALID_CHECKSUM", "VECTOR_CORRUPT", "INVALID_UPI", "INVALID_PROJECT",
        "UNSUPPORTED_VERSION", "INVALID_PARAMETERS", "ERROR SCAN CREATE", "ERROR SCAN WRITE",
        "ERROR SCAN MOTION", "ERROR SCAN USB REMOVED", "ERROR SCAN ABORT", "NO_MEMORY", "DRIVER_UNAVAILABLE",
        "NOT_HOMED", "Motion Failure", "Edge not found", "Invalid edge state", "Edge delta missed",
        "Edge probe fault", "Roller stuck", "ERROR_BACKLASH", "CUTMOTOR_DISABLED", "CUTMOTOR_STALLED",
        "CUTMOTOR_UNRESPONSIVE", "ROLLERS_UNRESPONSIVE", "Weight Sensor Unresponsive",
        "ERROR_KEYPAD_UNRESPONSIVE", "ERROR_ENCODERS_UNRESPONSIVE", "ERROR_SETTINGS_CORRUPT",
        "ERROR_SETTINGS_OUT_OF_RANGE", "ERROR_TIME_CORRUPT", "Error undefined", "Keypad Failure",
        "Weight Failure", "Probe Failure", "Homing Sensor Failure", "Invalid Parameter Failure",
        "X Motor Failure", "Y Motor Failure", "Z Motor Failure", "Aux Sensor Failure", "Cut Motor Failure",
        "Negative Y Backlash Failure", "X Search Range Exceeded", "Y Search Range Exceeded",
        "Surface Find Failure", "Unexpected Probe Contact", "Calibration out of range", "Error undefined",
    };
    for (int code = 0; code <= 65; ++code)
        EXPECT_STREQ(Error(ErrEnum(code)).message(), expected[code]) << code;
    EXPECT_STREQ(static_cast<const char*>(Error(ERR_NOT_HOMED)), "NOT_HOMED");
}

TEST(StreamFormat, SwappedFloatsKeepWholeValues)
{
    // The fraction is cut off before the bytes are swapped: 12.7 becomes 12 = 0x0000000C, is
    // stored as the float of 0x0C000000, and comes back as 12.
    EXPECT_EQ(fromSwappedFloat(toSwappedFloat(12.7f)), 12.0f);
    EXPECT_EQ(fromSwappedFloat(toSwappedFloat(1000.0f)), 1000.0f);
    EXPECT_EQ(fromSwappedFloat(toSwappedFloat(16777216.0f)), 16777216.0f);
    // 1000 = 0x000003E8, stored as the float of 0xE8030000.
    EXPECT_EQ(toSwappedFloat(1000.0f), 3892510720.0f);
    EXPECT_EQ(fromShortSwappedFloat(toShortSwappedFloat(300.0f)), 300.0f);
    EXPECT_EQ(toShortSwappedFloat(1.0f), 256.0f);
    // The short form has 16 bits, so larger values wrap: 70000 - 65536 = 4464. A value above 65535
    // can't survive this round trip.
    EXPECT_EQ(fromShortSwappedFloat(toShortSwappedFloat(70000.0f)), 4464.0f);
}

TEST(StreamFormat, FieldHelpersByteOrder)
{
    unsigned char b[4];
    putU32BE(b, 0x01020304);
    EXPECT_EQ(b[0], 1);
    // Written high byte first and read low byte first, 01 02 03 04 turns into 0x04030201; a helper
    // that used the host's order would fail one of the two directions.
    EXPECT_EQ(getU32LE(b), 0x04030201u);
    putU16LE(b, 0x3553);
    EXPECT_EQ(getU16BE(b), 0x5335);
    putF32LE(b, 1.0f); // 0x3F800000
    EXPECT_EQ(b[3], 0x3F);
    unsigned char t[4];
    // A text that fills the field is stored without a closing zero, so readers must not treat the
    // four bytes as a C string. The shorter text afterwards has to overwrite the old 'c' and 'd'
    // with zeros.
    putText(t, 4, "abcdef");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t), 4), "abcd");
    putText(t, 4, "ab");
    EXPECT_EQ(t[2], 0);
    EXPECT_EQ(t[3], 0);
}

// stored is the float sequence in the stream, expected the decoded point in the order w, x, y, z,
// power, velocity. The size of stored also serves as the expected number of floats per point.
struct PointCase {
    uint16_t flags;
    std::vector<float> stored;
    GCodePoint expected;
    const char* label;
};

TEST(StreamFormat, PointLayouts)
{
    const uint16_t W = GCODE_USES_W_AXIS, L = GCODE_USES_LASER, V2 = GCODE_POINT_FORMAT_V2;
    // In the first format a point always has four floats and the flags change their meaning: with
    // the W axis the second float is w instead of y, with the laser the third is power instead of
    // z. A positive power then gets a z of 0.001, and -1 gives 0 for both. The second format adds
    // a float for each of the two, so 4, 5, 5 and 6.
    const PointCase cases[] = {
        {0, {1, 2, 3, 4}, {0, 1, 2, 3, 0, 4}, "first, plain"},
        {W, {1, 2, 3, 4}, {2, 1, 0, 3, 0, 4}, "first, W axis"},
        {L, {1, 2, 0.5f, 4}, {0, 1, 2, 0.001f, 0.5f, 4}, "first, laser on"},
        {L, {1, 2, -1, 4}, {0, 1, 2, 0, 0, 4}, "first, laser off"},
        {W | L, {1, 2, 0.25f, 4}, {2, 1, 0, 0.001f, 0.25f, 4}, "first, W axis and laser"},
        {V2, {1, 2, 3, 4}, {0, 1, 2, 3, 0, 4}, "second, neither"},
        {V2 | W, {9, 1, 2, 3, 4}, {9, 1, 2, 3, 0, 4}, "second, W axis"},
        {V2 | L, {1, 2, 3, 0.5f, 4}, {0, 1, 2, 3, 0.5f, 4}, "second, laser"},
        {V2 | W | L, {9, 1, 2, 3, 0.5f, 4}, {9, 1, 2, 3, 0.5f, 4}, "second, both"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(floatsPerPoint(c.flags), int(c.stored.size())) << c.label;
        const GCodePoint p = decodePoint(c.stored.data(), c.flags);
        EXPECT_EQ(p.w, c.expected.w) << c.label;
        EXPECT_EQ(p.x, c.expected.x) << c.label;
        EXPECT_EQ(p.y, c.expected.y) << c.label;
        EXPECT_EQ(p.z, c.expected.z) << c.label;
        EXPECT_EQ(p.power, c.expected.power) << c.label;
        EXPECT_EQ(p.velocity, c.expected.velocity) << c.label;
        // Only the laser-off row has a negative third float. Decoding turns its -1 into zero power
        // and zero z, so the stored number is no longer in the point and the way back is not
        // compared.
        if (c.stored[2] >= 0) {
            float out[6];
            ASSERT_EQ(encodePoint(p, c.flags, out), int(c.stored.size())) << c.label;
            for (size_t i = 0; i < c.stored.size(); ++i)
                EXPECT_EQ(out[i], c.stored[i]) << c.label << " float " << i;
        }
    }
}

TEST(StreamFormat, SecondPointFormatNeedsSwitchModelAndAxis)
{
    // The switch is read once per process; this test process does not set it.
    if (pointFormatV2Switch())
        HB_ABSENT("HB_POINT_FORMAT_V2 is set in this environment");
    // Machine and both flags are given their permitting values, so the unset switch alone has to
    // hold the second format back.
    EXPECT_FALSE(usePointFormatV2(MACHINE_TARVISH2, true, true));
}

} // namespace formattests

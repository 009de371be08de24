/*
 * Runs a 32-bit and a 64-bit shift register side by side on the same bytes. Each cryptByte call
 * XORs its byte with eight keystream bits and moves the register on, so two objects stay in step
 * only from equal seeds and after equally many bytes.
 */
#include "core/Lfsr.h"
#include "core/Lfsr64.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Lfsr, RestoresWithTheSameSeed)
{
    std::vector<unsigned char> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    // One object scrambles and its twin restores: XOR with the same keystream undoes itself,
    // provided the bytes come back in the same order.
    Lfsr a(0x12345678), b(0x12345678);
    Lfsr64 a64(0x0123456789ABCDEFULL), b64(0x0123456789ABCDEFULL);
    std::vector<unsigned char> scrambled, scrambled64;
    for (unsigned char c : data) {
        scrambled.push_back(a.cryptByte(c));
        scrambled64.push_back(a64.cryptByte(c));
    }
    EXPECT_NE(scrambled, data);
    EXPECT_NE(scrambled64, data);
    for (size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(b.cryptByte(scrambled[i]), data[i]);
        EXPECT_EQ(b64.cryptByte(scrambled64[i]), data[i]);
    }
}

TEST(Lfsr, KeystreamIsRegisterBitsOneToEight)
{
    // Bit 1 leaves first and lands in the key's top bit, bit 8 in its lowest. 0x0AA has bits 1, 3,
    // 5 and 7 set, giving 0x80 + 0x20 + 0x08 + 0x02 = 0xAA.
    struct Case {
        unsigned long long reg;
        unsigned char key;
    } cases[] = {
        {1ULL << 1, 0x80}, {1ULL << 8, 0x01}, {1ULL << 0, 0x00},
        {1ULL << 9, 0x00}, {0x1FEULL, 0xFF},  {0x0AAULL, 0xAA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        Lfsr l(static_cast<unsigned int>(c.reg));
        Lfsr64 l64(c.reg);
        // A zero byte returns the bare key.
        EXPECT_EQ(l.cryptByte(0), c.key);
        EXPECT_EQ(l64.cryptByte(0), c.key);
        Lfsr m(static_cast<unsigned int>(c.reg));
        EXPECT_EQ(m.cryptByte(0xFF), static_cast<unsigned char>(~c.key));
    }
}

TEST(Lfsr, RegisterShiftsByEightPerByte)
{
    const unsigned int seed = 0xDEADBEEF;
    Lfsr l(seed);
    l.cryptByte(0);
    // The mask drops the top byte, which holds feedback; the rest must be 0x00DEADBE.
    EXPECT_EQ(l.state() & 0x00FFFFFFu, seed >> 8);
    const unsigned long long seed64 = 0xFEEDFACECAFEBEEFULL;
    Lfsr64 l64(seed64);
    l64.cryptByte(0);
    EXPECT_EQ(l64.state() & 0x00FFFFFFFFFFFFFFULL, seed64 >> 8);
    // The feedback fills the top byte one parity bit per step; from the
    // register 1 the eight parities are 1,1,0,1,1,0,1,1 with the taps
    // 0, 10, 30 and 31.
    Lfsr one(1);
    one.cryptByte(0);
    EXPECT_EQ(one.state(), 0xDB000000u);
}

TEST(Lfsr, ZeroSeedLeavesBytesUnchanged)
{
    Lfsr l(0);
    Lfsr64 l64(0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(l.cryptByte(static_cast<unsigned char>(i)), i);
        EXPECT_EQ(l64.cryptByte(static_cast<unsigned char>(i)), i);
    }
}

TEST(Lfsr, RandomSeedsAreNeverZeroOrOne)
{
    // Seed 0 would change nothing, and seed 1 gives a first key byte of 0.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_GT(Lfsr::generateRandomSeed(), 1u);
        EXPECT_GT(Lfsr64::generateRandomSeed(), 1ULL);
    }
}

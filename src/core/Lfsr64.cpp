/*
 * XORs each byte with eight bits of a 64-bit register and then steps it eight times, so a byte's
 * result depends on its position in the stream.
 */
#include "core/Lfsr64.h"

#include <bit>
#include <cstdlib>
#include <ctime>

unsigned char Lfsr64::cryptByte(unsigned char byte)
{
    // Register bits 1 to 8, bit 1 as the most significant bit of the keystream byte.
    unsigned char key = 0;
    // A register of 2 has only bit 1 set and gives the key byte 0x80.
    for (int i = 1; i <= 8; ++i)
        key = static_cast<unsigned char>(key << 1 | ((reg >> i) & 1u));
    for (int step = 0; step < 8; ++step) {
        const unsigned long long parity = unsigned(std::popcount(reg & taps)) & 1u;
        reg = reg >> 1 | parity << 63;
    }
    return static_cast<unsigned char>(byte ^ key);
}

unsigned long long Lfsr64::generateRandomSeed()
{
    static bool seeded = false;
    if (!seeded) {
        std::srand(static_cast<unsigned int>(std::time(nullptr)));
        seeded = true;
    }
    // Two separate statements fix which rand() value becomes the upper half; within one expression
    // the order of the calls would be open.
    const unsigned long long high = static_cast<unsigned int>(std::rand());
    const unsigned long long low = static_cast<unsigned int>(std::rand());
    const unsigned long long seed = high << 32 | low;
    return seed <= 1 ? fallbackSeed : seed;
}

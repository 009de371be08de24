/*
 * XORs each byte with eight register bits, then steps the register eight times. Restoring
 * therefore needs the same seed and the bytes in the same order.
 */
#include "core/Lfsr.h"

#include <bit>
#include <cstdlib>
#include <ctime>

unsigned char Lfsr::cryptByte(unsigned char byte)
{
    // Register bits 1 to 8, bit 1 as the most significant bit of the keystream byte.
    unsigned char key = 0;
    for (int i = 1; i <= 8; ++i)
        key = static_cast<unsigned char>(key << 1 | ((reg >> i) & 1u));
    for (int step = 0; step < 8; ++step) {
        const unsigned int parity = unsigned(std::popcount(reg & taps)) & 1u;
        reg = reg >> 1 | parity << 31;
    }
    return static_cast<unsigned char>(byte ^ key);
}

unsigned int Lfsr::generateRandomSeed()
{
    static bool seeded = false;
    if (!seeded) {
        std::srand(static_cast<unsigned int>(std::time(nullptr)));
        seeded = true;
    }
    const unsigned int seed = static_cast<unsigned int>(std::rand());
    // A register of 0 would stay 0, and with 1 the first byte would come out unchanged, as bits 1
    // to 8 are clear.
    return seed <= 1 ? fallbackSeed : seed;
}

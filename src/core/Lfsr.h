// A byte scrambler on a 32-bit linear-feedback shift register; the account
// services keep some stored values unreadable with it.
#pragma once

class Lfsr {
public:
    explicit Lfsr(unsigned int seed) : reg(seed) {}

    // The byte combined with the next keystream byte; scrambles and restores alike.
    unsigned char cryptByte(unsigned char byte);

    // A seed from the C library's generator, never 0 or 1.
    static unsigned int generateRandomSeed();

    unsigned int state() const { return reg; }

    // Stored values can only be restored with the taps that scrambled them.
    static constexpr unsigned int taps = 0xC0000401u; // x^32 + x^22 + x^2 + x + 1
    static constexpr unsigned int fallbackSeed = 0x6B8B4567u;

private:
    unsigned int reg;
};

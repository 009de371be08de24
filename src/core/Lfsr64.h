// A byte scrambler on a 64-bit linear-feedback shift register; the pattern
// exchange stream scrambles its height values with it.
#pragma once

class Lfsr64 {
public:
    explicit Lfsr64(unsigned long long seed) : reg(seed) {}

    // The byte combined with the next keystream byte; scrambles and restores alike.
    unsigned char cryptByte(unsigned char byte);

    // A seed from two values of the C library's generator, never 0 or 1.
    static unsigned long long generateRandomSeed();

    unsigned long long state() const { return reg; }

    // The exchange stream's peer must use the same taps to restore the bytes.
    static constexpr unsigned long long taps = 0x1BULL; // x^64 + x^63 + x^61 + x^60 + 1
    static constexpr unsigned long long fallbackSeed = 0x2545F4914F6CDD1DULL;

private:
    unsigned long long reg;
};

// The CRC-32 of the command stream's trailer: reflected polynomial 0xEDB88320,
// initial value 0xFFFFFFFF, result complemented (the checksum zlib computes).
#pragma once

#include <cstddef>
#include <cstdint>

namespace HB2 {

// Each object keeps its own running value, so a compile writing a trailer and
// an estimate checking a program on another thread cannot disturb each other.
class Crc32 {
public:
    Crc32() { init(); }

    void init() { _value = 0xFFFFFFFFu; }
    void update(unsigned char byte) { _value = (_value >> 8) ^ table()[(_value ^ byte) & 0xFFu]; }
    // High byte first.
    void update(unsigned short value);
    // Most significant byte first.
    void update(unsigned int value);
    // A block of bytes, the same as feeding them one at a time.
    void update(const void* data, size_t count);
    // The checksum of the bytes fed since init(): 0 right after it.
    uint32_t getCrc32() const { return ~_value; }

    // Entry n is n shifted right eight times, each time XORed with the
    // polynomial when the bit shifted out was 1.
    static const uint32_t* table();

private:
    uint32_t _value;
};

} // namespace HB2

// The MD5 digest behind record trailers, pattern change keys and package
// archives. It places the bit count one byte earlier than RFC 1321 does; stored
// trailers and archives depend on that, so it must stay.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class Md5 {
public:
    Md5();

    void reset();
    void addByte(unsigned char byte);
    void addBlock(const unsigned char* data, unsigned int count);
    // Pads and ends the digest: 32 lower-case hexadecimal digits.
    QString finish();
    // The RFC 1321 compression of one 64-byte block into the state.
    void processChunk(const unsigned char* block);
    // The same over count blocks that follow one another.
    void processBlocks(const unsigned char* data, size_t count);

private:
    uint32_t h[4];
    uint32_t countLow;  // bits fed so far, low half
    uint32_t countHigh; // high half, counting the carries of the low one
    unsigned char buffer[64];
    uint32_t fill; // bytes in the buffer, 0 to 63 between calls
};

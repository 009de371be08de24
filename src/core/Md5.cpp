#include "core/Md5.h"

#include <cstring>

namespace {

// The integer part of 2^32 times |sin(i)| for i = 1 to 64 (RFC 1321).
constexpr uint32_t sineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

inline uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

inline uint32_t wordAt(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

Md5::Md5()
{
    reset();
}

void Md5::reset()
{
    h[0] = 0x67452301;
    h[1] = 0xefcdab89;
    h[2] = 0x98badcfe;
    h[3] = 0x10325476;
    countLow = 0;
    countHigh = 0;
    fill = 0;
    std::memset(buffer, 0, sizeof buffer);
}

void Md5::addByte(unsigned char byte)
{
    addBlock(&byte, 1);
}

void Md5::addBlock(const unsigned char* data, unsigned int count)
{
    const uint32_t bits = count << 3;
    countLow += bits;
    if (countLow < bits)
        ++countHigh;
    countHigh += count >> 29;

    if (fill > 0) {
        const unsigned int take = count < 64 - fill ? count : 64 - fill;
        std::memcpy(buffer + fill, data, take);
        fill += take;
        data += take;
        count -= take;
        if (fill < 64)
            return;
        processChunk(buffer);
        fill = 0;
    }
    // Whole blocks straight from the caller's bytes.
    if (count >= 64) {
        processBlocks(data, count / 64);
        data += count & ~63u;
        count &= 63;
    }
    if (count > 0) {
        std::memcpy(buffer, data, count);
        fill = count;
    }
}

QString Md5::finish()
{
    const unsigned int n = fill;
    buffer[n] = 0x80;
    std::memset(buffer + n + 1, 0, 63 - n);
    if (n >= 56) {
        processChunk(buffer);
        std::memset(buffer, 0, n); // positions n to 63 keep the padding
    }
    // The bit count goes into positions 55 to 62, least significant byte
    // first; position 63 keeps what the buffer holds.
    for (int i = 0; i < 4; ++i) {
        buffer[55 + i] = (unsigned char)(countLow >> (8 * i));
        buffer[59 + i] = (unsigned char)(countHigh >> (8 * i));
    }
    processChunk(buffer);
    fill = 0;

    static const char hex[] = "0123456789abcdef";
    char text[32];
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) {
            const unsigned v = (h[w] >> (8 * b)) & 0xff;
            text[w * 8 + b * 2] = hex[v >> 4];
            text[w * 8 + b * 2 + 1] = hex[v & 15];
        }
    return QString::fromLatin1(text, 32);
}

void Md5::processChunk(const unsigned char* block)
{
    processBlocks(block, 1);
}

void Md5::processBlocks(const unsigned char* data, size_t count)
{
    // The state stays in registers from one block to the next: written back
    // and read again for every block, it would put a store and a load on the
    // chain of dependent steps that sets the speed.
    uint32_t h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3];
    for (; count > 0; --count, data += 64) {
        uint32_t a = h0, b = h1, c = h2, d = h3;
        // Four rounds of sixteen steps, written out so that the compiler keeps
        // the state in registers. Each step waits on the one before it, so the
        // forms below put as much of a step as they can ahead of that wait:
        // the message word (read where it lies, not copied first) and sine
        // constant are added first, F needs one operation after b arrives once
        // c ^ d is known, and G adds its two disjoint halves so that the one
        // without b goes in early.
#define HB_MD5_F(a, b, c, d, k, s, i)                                                                        \
    a = b + rotl(a + wordAt(data + 4 * (k)) + sineTable[i] + ((((c) ^ (d)) & (b)) ^ (d)), s)
#define HB_MD5_G(a, b, c, d, k, s, i)                                                                        \
    a = b + rotl(a + wordAt(data + 4 * (k)) + sineTable[i] + ((c) & ~(d)) + ((b) & (d)), s)
#define HB_MD5_H(a, b, c, d, k, s, i)                                                                        \
    a = b + rotl(a + wordAt(data + 4 * (k)) + sineTable[i] + ((b) ^ (c) ^ (d)), s)
#define HB_MD5_I(a, b, c, d, k, s, i)                                                                        \
    a = b + rotl(a + wordAt(data + 4 * (k)) + sineTable[i] + ((c) ^ ((b) | ~(d))), s)
        HB_MD5_F(a, b, c, d, 0, 7, 0);
        HB_MD5_F(d, a, b, c, 1, 12, 1);
        HB_MD5_F(c, d, a, b, 2, 17, 2);
        HB_MD5_F(b, c, d, a, 3, 22, 3);
        HB_MD5_F(a, b, c, d, 4, 7, 4);
        HB_MD5_F(d, a, b, c, 5, 12, 5);
        HB_MD5_F(c, d, a, b, 6, 17, 6);
        HB_MD5_F(b, c, d, a, 7, 22, 7);
        HB_MD5_F(a, b, c, d, 8, 7, 8);
        HB_MD5_F(d, a, b, c, 9, 12, 9);
        HB_MD5_F(c, d, a, b, 10, 17, 10);
        HB_MD5_F(b, c, d, a, 11, 22, 11);
        HB_MD5_F(a, b, c, d, 12, 7, 12);
        HB_MD5_F(d, a, b, c, 13, 12, 13);
        HB_MD5_F(c, d, a, b, 14, 17, 14);
        HB_MD5_F(b, c, d, a, 15, 22, 15);
        HB_MD5_G(a, b, c, d, 1, 5, 16);
        HB_MD5_G(d, a, b, c, 6, 9, 17);
        HB_MD5_G(c, d, a, b, 11, 14, 18);
        HB_MD5_G(b, c, d, a, 0, 20, 19);
        HB_MD5_G(a, b, c, d, 5, 5, 20);
        HB_MD5_G(d, a, b, c, 10, 9, 21);
        HB_MD5_G(c, d, a, b, 15, 14, 22);
        HB_MD5_G(b, c, d, a, 4, 20, 23);
        HB_MD5_G(a, b, c, d, 9, 5, 24);
        HB_MD5_G(d, a, b, c, 14, 9, 25);
        HB_MD5_G(c, d, a, b, 3, 14, 26);
        HB_MD5_G(b, c, d, a, 8, 20, 27);
        HB_MD5_G(a, b, c, d, 13, 5, 28);
        HB_MD5_G(d, a, b, c, 2, 9, 29);
        HB_MD5_G(c, d, a, b, 7, 14, 30);
        HB_MD5_G(b, c, d, a, 12, 20, 31);
        HB_MD5_H(a, b, c, d, 5, 4, 32);
        HB_MD5_H(d, a, b, c, 8, 11, 33);
        HB_MD5_H(c, d, a, b, 11, 16, 34);
        HB_MD5_H(b, c, d, a, 14, 23, 35);
        HB_MD5_H(a, b, c, d, 1, 4, 36);
        HB_MD5_H(d, a, b, c, 4, 11, 37);
        HB_MD5_H(c, d, a, b, 7, 16, 38);
        HB_MD5_H(b, c, d, a, 10, 23, 39);
        HB_MD5_H(a, b, c, d, 13, 4, 40);
        HB_MD5_H(d, a, b, c, 0, 11, 41);
        HB_MD5_H(c, d, a, b, 3, 16, 42);
        HB_MD5_H(b, c, d, a, 6, 23, 43);
        HB_MD5_H(a, b, c, d, 9, 4, 44);
        HB_MD5_H(d, a, b, c, 12, 11, 45);
        HB_MD5_H(c, d, a, b, 15, 16, 46);
        HB_MD5_H(b, c, d, a, 2, 23, 47);
        HB_MD5_I(a, b, c, d, 0, 6, 48);
        HB_MD5_I(d, a, b, c, 7, 10, 49);
        HB_MD5_I(c, d, a, b, 14, 15, 50);
        HB_MD5_I(b, c, d, a, 5, 21, 51);
        HB_MD5_I(a, b, c, d, 12, 6, 52);
        HB_MD5_I(d, a, b, c, 3, 10, 53);
        HB_MD5_I(c, d, a, b, 10, 15, 54);
        HB_MD5_I(b, c, d, a, 1, 21, 55);
        HB_MD5_I(a, b, c, d, 8, 6, 56);
        HB_MD5_I(d, a, b, c, 15, 10, 57);
        HB_MD5_I(c, d, a, b, 6, 15, 58);
        HB_MD5_I(b, c, d, a, 13, 21, 59);
        HB_MD5_I(a, b, c, d, 4, 6, 60);
        HB_MD5_I(d, a, b, c, 11, 10, 61);
        HB_MD5_I(c, d, a, b, 2, 15, 62);
        HB_MD5_I(b, c, d, a, 9, 21, 63);
#undef HB_MD5_F
#undef HB_MD5_G
#undef HB_MD5_H
#undef HB_MD5_I
        h0 += a;
        h1 += b;
        h2 += c;
        h3 += d;
    }
    h[0] = h0;
    h[1] = h1;
    h[2] = h2;
    h[3] = h3;
}

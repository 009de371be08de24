// Big-endian 32-bit fields, the byte order of the card's blocks, the writer's
// packets and the firmware files.
#pragma once

#include <QtGlobal>

namespace LinkBytes {

inline quint32 be32(const unsigned char* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

inline quint32 be32(const char* p)
{
    return be32(reinterpret_cast<const unsigned char*>(p));
}

inline void putBe32(unsigned char* p, quint32 v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

} // namespace LinkBytes

#include "machine/stream/Crc32.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace HB2 {

namespace {
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[n] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kTable = makeTable();
} // namespace

const uint32_t* Crc32::table()
{
    return kTable.data();
}

void Crc32::update(unsigned short value)
{
    update(static_cast<unsigned char>(value >> 8));
    update(static_cast<unsigned char>(value));
}

void Crc32::update(unsigned int value)
{
    update(static_cast<unsigned char>(value >> 24));
    update(static_cast<unsigned char>(value >> 16));
    update(static_cast<unsigned char>(value >> 8));
    update(static_cast<unsigned char>(value));
}

// zlib keeps the complemented value between calls; ours is the raw register.
void Crc32::update(const void* data, size_t count)
{
    auto bytes = static_cast<const unsigned char*>(data);
    while (count > 0) {
        const uInt n = count > UINT_MAX ? UINT_MAX : uInt(count);
        _value = ~uint32_t(::crc32(~_value, bytes, n));
        bytes += n;
        count -= n;
    }
}

} // namespace HB2

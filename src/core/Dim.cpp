/*
 * Compares lengths and stores them behind a 16-bit marker that tells load which of two forms
 * follows.
 */
#include "core/Dim.h"

#include "core/Fio.h"

#include <cmath>

namespace {

constexpr unsigned short currentFormMarker = 0x7FFF;

} // namespace

bool Dim::isEqual(const Dim& other) const
{
    return std::fabs(v - other.v) < 0.01;
}

bool Dim::save(Fio* fio) const
{
    return fio->writeShort(static_cast<short>(currentFormMarker)) && fio->writeFloat(v);
}

bool Dim::load(Fio* fio)
{
    unsigned short marker;
    if (!fio->readShort(&marker))
        return false;
    if (marker >= currentFormMarker)
        return fio->readFloat(&v);
    // The older form: a divisor below 0x7FFF and a signed numerator.
    int numerator;
    if (!fio->readInt(&numerator))
        return false;
    // The numerator is converted before dividing, so 5 with divisor 2 gives 2.5, not 2.
    v = double(numerator) / double(marker);
    return true;
}

/*
 * Parses digest text into a Base32 value, falling back to zero.
 */
#include "core/Checksum.h"

Checksum::Checksum(const QString& text)
{
    if (value.fromString(text) != 0)
        value.fromUInt(0);
}

Base32 Checksum::getField32(unsigned int index) const
{
    return index == 0 ? value : Base32();
}

// The bit library as the targets that read bits use it: records may carry a
// bit, which the library then holds, and stock bits are found in it by name.
#pragma once

#include "bits/Bit.h"
#include "bits/BitManager.h"

#include <QDir>
#include <QSet>

namespace FuzzBits {

// The bits the library holds before any input; the first call loads the
// stock library (read from the working folder).
inline const QSet<const Bit*>& libraryBits()
{
    static const QSet<const Bit*> held = [] {
        QDir::setCurrent(QStringLiteral(HB_BITS_DIR));
        BitManager* manager = BitManager::getInstance();
        QSet<const Bit*> bits;
        for (const Bit* bit : manager->getBitList())
            if (manager->holds(bit))
                bits.insert(bit);
        return bits;
    }();
    return held;
}

// Bits the input brought into the library leave it again, also those of a
// record that failed after its bit was read (the caller never saw them):
// left there, the library grows with every input and each bit lookup walks
// all of them.
inline void dropReadBits()
{
    BitManager* manager = BitManager::getInstance();
    const QSet<const Bit*>& before = libraryBits();
    for (Bit* bit : manager->getBitList())
        if (!before.contains(bit) && manager->holds(bit) && !bit->isStockBit())
            manager->deleteBit(bit);
}

} // namespace FuzzBits

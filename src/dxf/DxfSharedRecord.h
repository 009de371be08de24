// A workspace record that several places refer to (the workspace, its history, an entity list)
// is written once and named by its tag everywhere else: a reader reads its head and tag, and
// its body only the first time.
#pragma once

#include "core/Fio.h"

namespace DxfSharedRecord {

// The object read before under the record's tag, or the one readBody() makes from the body
// that follows (null on failure); *fresh, when asked, tells whether it is new.
template <class T, class ReadBody>
T* load(Fio* fio, unsigned short magic, unsigned short version, bool* fresh, ReadBody readBody)
{
    if (fresh)
        *fresh = false;
    if (!fio->readVerifyMagic(magic, version))
        return nullptr;
    void* previous = nullptr;
    if (!fio->readTag(magic, &previous))
        return nullptr;
    if (previous)
        return static_cast<T*>(previous);
    T* made = readBody();
    if (made && fresh)
        *fresh = true;
    return made;
}

} // namespace DxfSharedRecord

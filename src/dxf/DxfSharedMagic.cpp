#include "dxf/DxfSharedMagic.h"

#include "core/Fio.h"

#include <QHash>

#include <memory>

namespace {

using Kinds = QHash<const void*, bool>;

// The notes live in the stream as one of its tag objects, so that they end with its tags (at
// the next open or the stream's end); a note taken later for the same address replaces them.
thread_local QHash<const Fio*, std::weak_ptr<Kinds>> s_kinds;

std::shared_ptr<Kinds> kindsOf(Fio* fio, bool create)
{
    std::shared_ptr<Kinds> kinds = s_kinds.value(fio).lock();
    if (!kinds && create) {
        // Streams that have ended leave expired notes behind.
        if (s_kinds.size() > 64)
            s_kinds.removeIf([](const auto& entry) { return entry.value().expired(); });
        kinds = std::make_shared<Kinds>();
        fio->keepTagObject(kinds);
        s_kinds.insert(fio, kinds);
    }
    return kinds;
}

} // namespace

void DxfSharedMagic::note(Fio* fio, const void* object, bool isList)
{
    kindsOf(fio, true)->insert(object, isList);
}

bool DxfSharedMagic::isList(Fio* fio, const void* object)
{
    const std::shared_ptr<Kinds> kinds = kindsOf(fio, false);
    return kinds && kinds->value(object, false);
}

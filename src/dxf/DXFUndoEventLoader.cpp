/*
 * Turns an event record into an object: the class magic picks an empty event, the tag decides
 * between a new object and one read earlier, and the event then loads its own body. The event is
 * registered before its body is read, so a failure has to unregister it before deleting it. A
 * caller that later discards a loaded event uses forget to remove the registration.
 */
#include "dxf/DXFUndoEventLoader.h"

#include "core/Fio.h"
#include "dxf/DXFEditEvents.h"
#include "dxf/DXFDummyEvent.h"

#include <QtGlobal>

namespace {

// A new event class needs a case here and an entry in s_magics; without the latter, forget would
// leave its tag pointing at a destroyed event.
DXFUndoEvent* makeEmpty(unsigned short magic)
{
    switch (magic) {
    case DXFMoveEvent::kMagic: return new DXFMoveEvent;
    case DXFFlipEvent::kMagic: return new DXFFlipEvent;
    case DXFRotateEvent::kMagic: return new DXFRotateEvent;
    case DXFCreateBoardEvent::kMagic: return new DXFCreateBoardEvent;
    case DXFDeleteBoardEvent::kMagic: return new DXFDeleteBoardEvent;
    case DXFResizeBoardEvent::kMagic: return new DXFResizeBoardEvent;
    case DXFReparentItemEvent::kMagic: return new DXFReparentItemEvent;
    case DXFCreateShapeEvent::kMagic: return new DXFCreateShapeEvent;
    case DXFDeleteShapeEvent::kMagic: return new DXFDeleteShapeEvent;
    case DXFCreateGroupEvent::kMagic: return new DXFCreateGroupEvent;
    case DXFDeleteGroupEvent::kMagic: return new DXFDeleteGroupEvent;
    case DXFScaleEvent::kMagic: return new DXFScaleEvent;
    case DXFChangeUnitsEvent::kMagic: return new DXFChangeUnitsEvent;
    case DXFSelectionEvent::kMagic: return new DXFSelectionEvent;
    case DXFDummyEvent::kMagic: return new DXFDummyEvent;
    default: return nullptr;
    }
}

// Each event's class magic is also the tag space of its events.
const unsigned short s_magics[] = {
    DXFMoveEvent::kMagic,         DXFFlipEvent::kMagic,        DXFRotateEvent::kMagic,
    DXFCreateBoardEvent::kMagic,  DXFDeleteBoardEvent::kMagic, DXFResizeBoardEvent::kMagic,
    DXFReparentItemEvent::kMagic, DXFCreateShapeEvent::kMagic, DXFDeleteShapeEvent::kMagic,
    DXFCreateGroupEvent::kMagic,  DXFDeleteGroupEvent::kMagic, DXFScaleEvent::kMagic,
    DXFChangeUnitsEvent::kMagic,  DXFSelectionEvent::kMagic,   DXFDummyEvent::kMagic,
};

} // namespace

DXFUndoEvent* DXFUndoEventLoader::load(Fio* fio, bool* fresh)
{
    if (fresh)
        *fresh = false;
    unsigned short magic = 0, version = 0;
    if (!fio->readMagic(&magic, &version))
        return nullptr;
    // The class first, so that a tag of another class's space never hands back a foreign object.
    DXFUndoEvent* event = makeEmpty(magic);
    if (!event) {
        qWarning("DXFUndoEventLoader::load() Unhandled magic %x", magic);
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    void* previous = nullptr;
    if (!fio->readTag(magic, &previous)) {
        delete event;
        return nullptr;
    }
    // The record holds no body in this case, so the empty event is surplus. The cast matches the
    // DXFUndoEvent pointer that setTag was given below.
    if (previous) {
        delete event;
        return static_cast<DXFUndoEvent*>(previous);
    }
    if (!fio->setTag(magic, event) || !event->load(fio)) {
        // Forgetting the tag keeps later records from resolving to freed memory, and releasing the
        // life item keeps the event's destruction from taking the item along.
        fio->forgetTag(magic, event);
        event->releaseLifeItem();
        delete event;
        return nullptr;
    }
    // Set only after a full read, so a failure and a repeated tag both leave it false; the null
    // result tells them apart.
    if (fresh)
        *fresh = true;
    return event;
}

void DXFUndoEventLoader::forget(Fio* fio, DXFUndoEvent* event)
{
    // The base class does not tell its magic, so the event is tried in the tag space of every
    // class.
    for (unsigned short magic : s_magics)
        fio->forgetTag(magic, event);
}

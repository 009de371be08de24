/*
 * Writes a record that consists of the event's head alone.
 */
#include "dxf/DXFDummyEvent.h"

bool DXFDummyEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already);
}

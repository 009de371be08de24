/*
 * Undo and redo make the same call on the model with the two units exchanged. The event holds just
 * the model and the unit pair, which is all it saves.
 */
#include "dxf/DXFChangeUnitsEvent.h"

#include "core/Fio.h"
#include "dxf/DXFModel.h"

DXFChangeUnitsEvent::DXFChangeUnitsEvent(DXFModel* model, int oldUnits, int newUnits, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _oldUnits(oldUnits), _newUnits(newUnits)
{}

void DXFChangeUnitsEvent::execUndo()
{
    _pModel->updateMeasurementUnits(_newUnits, _oldUnits, false);
}

void DXFChangeUnitsEvent::execRedo()
{
    _pModel->updateMeasurementUnits(_oldUnits, _newUnits, false);
}

bool DXFChangeUnitsEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pModel->save(fio) && fio->writeInt(_oldUnits) && fio->writeInt(_newUnits)));
}

bool DXFChangeUnitsEvent::load(Fio* fio)
{
    if (!_loadHead(fio, kMagic, kVersion) || !_readModel(fio, &_pModel) || !fio->readInt(&_oldUnits) ||
        !fio->readInt(&_newUnits))
        return false;
    // Inches, centimetres or millimetres.
    const auto known = [](int u) { return u >= 0 && u <= 2; };
    // Checked after reading, because a corrupt file can hold any integer: 0 to 2 pass, while 3 or
    // -1 makes the load fail.
    return (known(_oldUnits) && known(_newUnits)) || _refuse(fio);
}

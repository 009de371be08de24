#include "dxf/DXFScaleEvent.h"

#include "core/Fio.h"
#include "dxf/DXFModel.h"

DXFScaleEvent::DXFScaleEvent(DXFModel* model, double factor, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _factor(factor)
{}

void DXFScaleEvent::execUndo()
{
    _pModel->scale(1 / _factor, false);
}

void DXFScaleEvent::execRedo()
{
    _pModel->scale(_factor, false);
}

bool DXFScaleEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pModel->save(fio) && fio->writeFloat(_factor)));
}

bool DXFScaleEvent::load(Fio* fio)
{
    if (!_loadHead(fio, kMagic, kVersion) || !_readModel(fio, &_pModel) || !_readFinite(fio, &_factor))
        return false;
    // Undoing divides by the factor.
    return _factor != 0 || _refuse(fio);
}

#include "dxf/DXFUndoEvent.h"

#include "core/Fio.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFModelItemLoader.h"

#include <cmath>

bool DXFUndoEvent::save(Fio* fio, unsigned short magic, unsigned short version, bool* alreadyWritten) const
{
    if (!fio->writeMagic(magic, version) ||
        !fio->writeTag(magic, const_cast<DXFUndoEvent*>(this), alreadyWritten))
        return false;
    if (*alreadyWritten)
        return true;
    return fio->writeMagic(kMagic, kVersion) && fio->writeInt(_undone ? 1 : 0) &&
           fio->writeInt(_stepEnd ? 1 : 0) && fio->writeMagic(magic, version);
}

unsigned short DXFUndoEvent::_loadHead(Fio* fio, unsigned short magic, unsigned short newest)
{
    if (!fio->readVerifyMagic(kMagic, kVersion))
        return 0;
    int undone = 0, stepEnd = 0;
    if (!fio->readInt(&undone) || !fio->readInt(&stepEnd))
        return 0;
    _undone = undone != 0;
    _stepEnd = stepEnd != 0;
    return fio->readVerifyMagic(magic, newest);
}

bool DXFUndoEvent::refuse(Fio* fio)
{
    fio->setError(QString::fromLatin1(Fio::corruptedText()));
    return false;
}

bool DXFUndoEvent::readFinite(Fio* fio, double* value)
{
    if (!fio->readFloat(value))
        return false;
    return std::isfinite(*value) || refuse(fio);
}

bool DXFUndoEvent::readModel(Fio* fio, DXFModel** model)
{
    // An event refers to the workspace that holds it, read before its history: the head and
    // the tag only. A whole model here would have no owner.
    if (!fio->readVerifyMagic(DXFModel::kMagic, DXFModel::kVersion))
        return false;
    void* previous = nullptr;
    if (!fio->readTag(DXFModel::kMagic, &previous))
        return false;
    *model = static_cast<DXFModel*>(previous);
    return *model != nullptr || refuse(fio);
}

bool DXFUndoEvent::_readAnyItem(Fio* fio, DXFModelItem** item)
{
    if (DXFModelItemLoader::inBatch(fio)) {
        // Inside a workspace's record, whose reader checks who owns what was read.
        *item = DXFModelItemLoader::load(fio);
        return *item != nullptr;
    }
    // Read alone, an event can only refer to items read before: nothing would own a new one.
    DXFModelItemLoader::Batch batch(fio);
    *item = DXFModelItemLoader::load(fio);
    if (batch.made().empty())
        return *item != nullptr;
    *item = nullptr;
    batch.freeAll();
    return refuse(fio);
}

/*
 * Works on a list of raw entity pointers in which the same entity may appear more than once, as it
 * can when records share a tag. Nothing is freed when the list itself goes; deletion happens in
 * deleteEntities, for entities marked invalid, and for new entities of a failed read. Validation
 * has to run before invalid entities can be dropped, since the list only looks at the flag that it
 * sets.
 */
#include "dxf/DXFEntityList.h"

#include "core/Fio.h"
#include "dxf/DXFEntity.h"
#include "dxf/DXFEntityLoader.h"
#include "dxf/DxfSharedRecord.h"

#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <memory>

void DXFEntityList::numberEntities()
{
    // One counter per entity type value from 0 to 7. Numbers are appended to the current name, so
    // a second run turns "Line1" into "Line11".
    unsigned long counters[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (DXFEntity* e : _list) {
        const int kind = int(e->entityType());
        if (kind < 0 || kind > 7)
            continue;
        e->setName(QString::asprintf("%s%lu", e->name().toLatin1().constData(), counters[kind]));
        ++counters[kind];
    }
}

void DXFEntityList::deleteEntities()
{
    // Holds addresses for comparison only; an entity is not touched again once deleted.
    QSet<DXFEntity*> gone;
    for (DXFEntity* e : _list)
        if (!gone.contains(e)) {
            gone.insert(e);
            delete e;
        }
    _list.clear();
}

void DXFEntityList::flipAndTranslate()
{
    if (_list.isEmpty())
        return;
    for (DXFEntity* e : _list)
        e->flipY();
    // Measured after every flip, because mirroring moves the minimum corner. A box from y = 2 to 5
    // becomes -5 to -2, and moving it by 5 brings it to 0 to 3.
    const DoubleRect box = getBoundingBox();
    for (DXFEntity* e : _list)
        e->translate(-box.minX, -box.minY);
}

DoubleRect DXFEntityList::getBoundingBox() const
{
    if (_list.isEmpty())
        return DoubleRect();
    // Starting from a real entity's box keeps a default rectangle from stretching the result.
    DoubleRect r = _list.first()->getBoundingBox();
    for (DXFEntity* e : _list) {
        const DoubleRect b = e->getBoundingBox();
        r.minX = std::min(r.minX, b.minX);
        r.minY = std::min(r.minY, b.minY);
        r.maxX = std::max(r.maxX, b.maxX);
        r.maxY = std::max(r.maxY, b.maxY);
    }
    return r;
}

void DXFEntityList::removeInvalidEntities()
{
    QList<DXFEntity*> kept;
    // The order of the survivors is kept. Pointers held elsewhere to a dropped entity are dangling
    // afterwards.
    for (DXFEntity* e : _list) {
        if (e->isValid())
            kept.append(e);
        else
            delete e;
    }
    _list = kept;
}

bool DXFEntityList::save(Fio* fio) const
{
    bool already = false;
    if (!fio->writeMagic(kMagic, kVersion) || !fio->writeTag(kMagic, const_cast<DXFEntityList*>(this), &already))
        return false;
    if (already)
        return true;
    if (!fio->writeInt(int(_list.size())))
        return false;
    // An entity listed twice still counts twice, but its second record is just a head and a tag.
    for (DXFEntity* e : _list)
        if (!e->save(fio))
            return false;
    return true;
}

DXFEntityList* DXFEntityList::load(Fio* fio)
{
    return DxfSharedRecord::load<DXFEntityList>(fio, kMagic, kVersion, nullptr, [fio] { return _loadBody(fio); });
}

DXFEntityList* DXFEntityList::_loadBody(Fio* fio)
{
    int count = 0;
    if (!fio->readInt(&count))
        return nullptr;
    auto list = std::make_unique<DXFEntityList>();
    // Registered before the entities are read, matching save, which writes the list's tag ahead of
    // them.
    if (!fio->setTag(kMagic, list.get()))
        return nullptr;
    // Just the entities created by this call. A repeated one comes back as not new, so it is
    // entered, and on failure deleted, once.
    QList<DXFEntity*> fresh;
    bool ok = true;
    // The count is the record's: entities are read one at a time, so a false count ends at the
    // stream's end instead of reserving room for it.
    for (int i = 0; ok && i < count; ++i) {
        bool isNew = false;
        DXFEntity* e = DXFEntityLoader::load(fio, &isNew);
        if (!e) {
            ok = false;
            break;
        }
        if (isNew)
            fresh.append(e);
        list->append(e);
    }
    if (!ok) {
        // Entities this read made die with the list; those read before under their tags
        // belong to their first reader.
        for (DXFEntity* e : fresh) {
            // The tag goes before the object: forget reads the entity's type, and a tag left
            // behind would hand out a dead pointer.
            DXFEntityLoader::forget(fio, e);
            delete e;
        }
        // The unique_ptr destroys the list on return, so its tag must go first as well.
        fio->forgetTag(kMagic, list.get());
        return nullptr;
    }
    return list.release();
}

void DXFEntityList::_dump(QString title) const
{
    qDebug("\n################################");
    qDebug("Entity List - %s", qPrintable(title));
    qDebug("################################");
    QString text;
    QTextStream out(&text);
    for (DXFEntity* e : _list)
        e->_dump(&out);
    out.flush();
    qDebug("%s\n", qPrintable(text));
}

// Sharing, ownership and the record of spline item lists.
#include "curves/SplineList.h"

#include "core/Fio.h"
#include "curves/VSplineBase.h"
#include "curves/VSplineFactory.h"

SplineList::~SplineList()
{
    if (ownsItems)
        qDeleteAll(items);
}

void SplineList::release(SplineList* list)
{
    if (!list)
        return;
    // The holder that drops the last reference deletes: two letting go at
    // once never both see the count at zero.
    if (list->refCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete list;
}

void SplineList::append(VSplineBase* item)
{
    items.append(item);
    addSize(VSplineBase::RecordedSize);
}

bool SplineList::save(Fio* fio) const
{
    if (!fio->writeMagic(RecordMagic, RecordVersion))
        return false;
    bool written = false;
    if (!fio->writeTag(RecordMagic, const_cast<SplineList*>(this), &written))
        return false;
    if (written)
        return true;
    if (!fio->writeInt(int(items.size())))
        return false;
    for (const VSplineBase* item : items)
        if (!item->save(fio))
            return false;
    return true;
}

SplineList* SplineList::load(Fio* fio)
{
    if (!fio->readVerifyMagic(RecordMagic, RecordVersion))
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return nullptr;
    if (known) {
        SplineList* shared = static_cast<SplineList*>(known);
        shared->addRef();
        return shared;
    }
    auto* list = new SplineList();
    int count = 0;
    if (!fio->readInt(&count)) {
        delete list;
        return nullptr;
    }
    // Items are read one by one, so a count larger than the stream fails at
    // the first missing item without a large allocation up front.
    for (int i = 0; i < count; ++i) {
        VSplineBase* item = VSplineFactory::load(fio);
        if (!item) {
            delete list;
            return nullptr;
        }
        list->append(item);
    }
    if (!fio->setTag(RecordMagic, list)) {
        delete list;
        return nullptr;
    }
    return list;
}

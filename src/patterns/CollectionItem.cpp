// The library item base: type checks, copies, comparison and the write-through
// of category, name and description to the item's collection.
#include "patterns/CollectionItem.h"

#include "patterns/Collection.h"
#include "patterns/CollectionDB.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include <cstring>
#include <limits>

namespace {

// The local time now, as QDateTime::currentDateTime() gives it. A render makes an item for
// each outline it transforms, thousands in a millisecond, and every conversion to local time
// asks the C library to check the zone file again; within one millisecond the answer is
// the same, so each thread keeps its last one.
QDateTime localNow()
{
    thread_local qint64 lastMsecs = std::numeric_limits<qint64>::min();
    thread_local QDateTime last;
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    if (msecs != lastMsecs) {
        last = QDateTime::fromMSecsSinceEpoch(msecs);
        lastMsecs = msecs;
    }
    return last;
}

} // namespace

CollectionItem::CollectionItem() : dateCreated(localNow()) {}

CollectionItem::~CollectionItem() = default;

QImage CollectionItem::itemThumb() const
{
    return QImage();
}

bool CollectionItem::itemIsA(const char* type) const
{
    const char* own = itemType();
    return own && type && std::strcmp(own, type) == 0;
}

CollectionItem* CollectionItem::itemClone() const
{
    if (itemIsA("Pattern"))
        return new Pattern(static_cast<const Pattern&>(*this), false);
    if (isLibrarySurface())
        return new Surface(static_cast<const Surface&>(*this));
    return nullptr;
}

bool CollectionItem::operator==(const CollectionItem& other) const
{
    const char* a = itemType();
    const char* b = other.itemType();
    if (!a || !b || std::strcmp(a, b) != 0)
        return false;
    if (itemIsA("Pattern"))
        return static_cast<const Pattern&>(*this).body == static_cast<const Pattern&>(other).body;
    if (isLibrarySurface())
        return static_cast<const Surface&>(*this) == static_cast<const Surface&>(other);
    return false;
}

bool CollectionItem::isLibrarySurface() const
{
    return itemIsA("Contour") || itemIsA("Texture") || itemIsA("Material");
}

bool CollectionItem::itemLoadDetail()
{
    Collection* owner = collection;
    return owner && owner->loadDetail(this);
}

void CollectionItem::itemUnloadDetail()
{
    unloadDetail();
}

void CollectionItem::writeField(const char* column, const QString& value)
{
    Collection* owner = collection;
    if (!owner)
        return;
    if (CollectionDB* db = owner->database())
        db->setFieldByID(itemId, QStringLiteral("Item"), QString::fromLatin1(column), value);
}

void CollectionItem::setItemCat(int id)
{
    if (id == categoryId)
        return;
    categoryId = id;
    writeField("CategoryID", QString::number(id));
}

void CollectionItem::setItemName(const QString& name, bool write)
{
    if (name == itemName)
        return;
    itemName = name;
    if (write)
        writeField("Name", name);
}

void CollectionItem::setItemDesc(const QString& desc)
{
    if (desc == itemDesc)
        return;
    itemDesc = desc;
    writeField("Desc", desc);
}

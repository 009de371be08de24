// The base of everything the pattern library stores (relief patterns and
// surfaces): its row in the library's Item table and its header/detail blobs.
#pragma once

#include "patterns/CollectionRef.h"

#include <QDateTime>
#include <QImage>
#include <QString>

class Fio;

class CollectionItem {
public:
    CollectionItem();
    CollectionItem(const CollectionItem& other) = default;
    CollectionItem& operator=(const CollectionItem& other) = default;
    virtual ~CollectionItem();

    virtual const char* itemType() const = 0;
    virtual QImage itemThumb() const;
    // A null detail stream means one stream for both parts.
    virtual bool save(Fio* header, Fio* detail) const = 0;
    virtual bool loadHeader(Fio* fio) = 0;
    virtual bool loadDetail(Fio* fio) = 0;
    virtual bool unloadDetail() = 0;

    bool itemIsA(const char* type) const;
    // A new item of the same kind sharing this one's data; null for kinds
    // this library cannot copy. The caller owns it.
    CollectionItem* itemClone() const;
    bool operator==(const CollectionItem& other) const;
    bool operator!=(const CollectionItem& other) const { return !(*this == other); }

    bool itemLoadDetail();
    void itemUnloadDetail();

    void setItemCat(int id);
    void setItemName(const QString& name, bool write);
    void setItemDesc(const QString& desc);
    void setItemDateCreated(const QDateTime& date) { dateCreated = date; }
    void setItemDateChanged(const QDateTime& date) { dateChanged = date; }

    // Null until stored in or loaded from a collection, and again once that
    // collection is gone.
    CollectionRef collection;
    int itemId = 0;
    int categoryId = 0;
    QString itemName;
    QString itemDesc;
    QDateTime dateCreated;
    QDateTime dateChanged;
    bool readOnly = true;

private:
    // Contours, textures and materials: the surfaces a library holds.
    bool isLibrarySurface() const;
    void writeField(const char* column, const QString& value);
};

// The open pattern collection a library item belongs to, as the item sees it:
// where its detail blob is read from and where its table fields are written.
#pragma once

#include <memory>

class CollectionDB;
class CollectionItem;

class Collection {
public:
    Collection() : m_anchor(std::make_shared<Collection*>(this)) {}
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    virtual ~Collection() = default;

    // Reads the item's "Detail" blob and hands it to the item's loadDetail.
    virtual bool loadDetail(CollectionItem* item) = 0;

    // The collection's database; null when it has none open.
    virtual CollectionDB* database() = 0;

private:
    friend class CollectionRef;
    // Items hold weak references to this: they see null once the collection
    // is gone, even when a new collection later takes the same address.
    std::shared_ptr<Collection*> m_anchor;
};

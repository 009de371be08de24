// The open pattern collection a library item belongs to, as the item sees it:
// where its detail blob is read from and where its table fields are written.
#pragma once

class CollectionDB;
class CollectionItem;

class Collection {
public:
    virtual ~Collection() = default;

    // Reads the item's "Detail" blob and hands it to the item's loadDetail.
    virtual bool loadDetail(CollectionItem* item) = 0;

    // The collection's database; null when it has none open.
    virtual CollectionDB* database() = 0;
};

// A row of the library browser: a category or a pattern, named in column 0,
// perhaps with a thumbnail, and editable in place unless read-only. A
// category's identity is (library, id); a pattern's group is the library's
// complement, so that a negative group marks a pattern.
#pragma once

#include "library/dialogs/ListItem.h"

class CollectionItem;

class ColWidgetItem : public ListItem {
public:
    // A pattern of library `library` from its library item; its thumbnail
    // gets a red frame unless `plain` is set.
    ColWidgetItem(QTreeWidget* list, int library, const CollectionItem* item, bool readOnly, bool plain);
    ColWidgetItem(ListItem* parent, int library, const CollectionItem* item, bool readOnly, bool plain);
    // A row (group, key) under (group, parentKey).
    ColWidgetItem(QTreeWidget* list, int group, int key, int parentKey, const QString& name, bool readOnly,
                  bool unused);
    // A pattern of library `library` with the given thumbnail.
    ColWidgetItem(QTreeWidget* list, int library, int key, int parentKey, const QString& name,
                  const QImage& thumbnail, bool readOnly, bool unused);
    ColWidgetItem(ListItem* parent, int library, int key, int parentKey, const QString& name,
                  const QImage& thumbnail, bool readOnly, bool unused);
    ColWidgetItem(int columns, int library, int key, int parentKey, const QString& name,
                  const QImage& thumbnail, bool readOnly, bool unused);

    void changeReadOnly(bool flag);
    // "My Patterns" first, then categories before patterns; otherwise a fixed
    // but arbitrary order. The column plays no part.
    int compare(const ListItem* other, int column, bool ascending) const override;

    static ListId patternId(int library, int key) { return {~library, key}; }

    bool readOnly = false;

private:
    void _init(const QString& name, const QImage& thumbnail, bool readOnly, bool framed);
};

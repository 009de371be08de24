// Decides where the rows being dragged in a list may land; each list's owner
// supplies its own.
#pragma once

#include <QList>
#include <QObject>

class ListItem;
using ListItemVector = QList<ListItem*>;

class DragValidator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether `items` may be dropped as children of `parent` (none: the top
    // level) just after `after` (none: in the first place).
    virtual bool validate(const ListItemVector* items, ListItem* parent, ListItem* after) = 0;
};

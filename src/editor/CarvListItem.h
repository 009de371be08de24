// One row of the carving list: a node of the face tree with its name and
// icon, its merge and clip types, and its lock and visibility switches. The
// value stored in columns 1 to 4 is the type or flag (-1: the node has none);
// those cells show icons only.
#pragma once

#include "library/dialogs/ListItem.h"

class CarvingNode;
class CarvList;

class CarvListItem : public ListItem {
public:
    enum Column { NameColumn = 0, MergeColumn = 1, ClipColumn = 2, LockColumn = 3, HideColumn = 4 };

    // At the top level of the list, or under a parent row, after a row (none: first).
    CarvListItem(CarvList* list, QTreeWidgetItem* after);
    CarvListItem(CarvListItem* parent, QTreeWidgetItem* after);
    ~CarvListItem() override;

    void init(CarvList* list, CarvingNode* node);
    QString getText(int column) const override;
    // The value a click on the cell turns it into.
    QVariant editValue(int column) override;

    CarvList* list() const;
    CarvingNode* node = nullptr;
    // The node was a union when last refreshed (read once the node is going).
    bool isUnion = false;
    // The list whose row index holds this row (cleared when the list goes first).
    CarvList* owner = nullptr;
};

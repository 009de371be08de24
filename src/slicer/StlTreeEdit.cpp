/*
 * Moves items by child index, looked up afresh on each call because other moves shift the
 * positions.
 */
#include "slicer/StlTreeEdit.h"

#include <QTreeWidgetItem>

void StlTreeEdit::insertAfter(QTreeWidgetItem* parent, QTreeWidgetItem* item, QTreeWidgetItem* after)
{
    if (!parent || !item)
        return;
    const int at = after ? parent->indexOfChild(after) : -1;
    // With after at index 2 the item lands at 3.
    parent->insertChild(at >= 0 ? at + 1 : 0, item);
}

void StlTreeEdit::takeOut(QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    if (!parent || !item)
        return;
    const int at = parent->indexOfChild(item);
    if (at >= 0)
        parent->takeChild(at);
}

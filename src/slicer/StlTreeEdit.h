// Taking an item out of its parent and putting it back after a sibling: the
// moves the slice history's events replay.
#pragma once

class QTreeWidgetItem;

namespace StlTreeEdit {

// Inserts at the index of `after` plus one, or first when `after` is null or
// no longer a child of the parent.
void insertAfter(QTreeWidgetItem* parent, QTreeWidgetItem* item, QTreeWidgetItem* after);
// Takes the item out of the parent when it is a child of it; the item is not deleted.
void takeOut(QTreeWidgetItem* parent, QTreeWidgetItem* item);

} // namespace StlTreeEdit

// An entry of the slicing wizard's export list: one leaf piece of the slice
// tree, checked when it is written out, with its two-sided mark in column 1.
#pragma once

#include <QTreeWidgetItem>

class StlSliceItem;
class QTreeWidget;

class StlCheckListItem : public QTreeWidgetItem {
public:
    StlCheckListItem(QTreeWidget* list, StlSliceItem* slice);

    // The check box of column 0 is the piece's export flag.
    void setData(int column, int role, const QVariant& value) override;
    void setDoubleSided(bool on);
    void toggleDoubleSided();

    StlSliceItem* sliceItem = nullptr; // not owned
};

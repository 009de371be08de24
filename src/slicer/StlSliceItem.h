// An item of the slicing wizard's piece tree: it owns the piece's data and
// shows its name and thumbnail in column 0.
#pragma once

#include "slicer/StlSliceData.h"

#include <QTreeWidgetItem>

class STLWin;
class StlShape;
class QTreeWidget;

class StlSliceItem : public QTreeWidgetItem {
public:
    // A top-level item over a copy of the mesh; flags as Qt makes them.
    StlSliceItem(QTreeWidget* tree, StlShape* mesh, StlSliceData::Type type);
    // The parent's last child over a copy of the mesh, dragged and dropped on.
    StlSliceItem(StlSliceItem* parent, StlShape* mesh, StlSliceData::Type type);
    // The parent's last child over loaded data (owned from here); a divided
    // piece takes no drag or drop.
    StlSliceItem(StlSliceItem* parent, StlSliceData* data);
    // A top-level item over loaded data (owned from here).
    StlSliceItem(QTreeWidget* tree, StlSliceData* data);
    ~StlSliceItem() override;
    StlSliceItem(const StlSliceItem&) = delete;
    StlSliceItem& operator=(const StlSliceItem&) = delete;

    // The 32 x 32 thumbnail framed in the colour of the kind; nothing without a view or mesh.
    void updatePixmap(STLWin* view);
    void setName(const QString& name);
    // The frame colour of a kind's thumbnail.
    static Qt::GlobalColor frameColor(StlSliceData::Type type);

    StlSliceData* data = nullptr; // owned
};

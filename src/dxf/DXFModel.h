// The DXF workspace: the boards the user lays out, the unassigned and deleted lists, the groups
// and the selection. Every change of the workspace goes through it.
#pragma once

#include "curves/DoublePoint.h"
#include "curves/DoubleRect.h"
#include "dxf/DXFBoardList.h"
#include "dxf/DXFCommon.h"

#include <QObject>
#include <QString>

#include <map>

class DXFContainer;
class DXFEntityList;
class DXFGroup;
class DXFList;
class DXFModelItem;
class DXFShape;
class DXFUndo;

class DXFModel : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x4458; // "DX"
    static constexpr unsigned short kVersion = 1;

    // Every entity of the reader's list becomes a shape in the unassigned list.
    DXFModel(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE units, DXFEntityList* entities);
    ~DXFModel() override;

    bool addParserEntities(DXFEntityList* entities);
    // Every item of the full walk; the drawing extent and the boards stay. Recorded, it is a
    // step of its own.
    void scale(double factor, bool record);
    // No geometry is converted. Recorded, it is a step of its own.
    void updateMeasurementUnits(int oldUnits, int newUnits, bool record);
    void updateUndoState();
    void undo();
    void redo();
    DXFUndo* undoHistory() const { return _pUndo; }

    // Low-level tree changes; none records anything.
    void createShape(DXFShape* shape, DXFModelItem* parent);
    void createGroup(DXFGroup* group, DXFModelItem* parent);
    void removeShape(DXFShape* shape);
    void removeGroup(DXFGroup* group);
    void reparentItem(DXFModelItem* item, DXFContainer* oldContainer, DXFContainer* newContainer,
                      DXFModelItem* after);

    void selectAll(bool select);

    DoubleRect getSelectedItemsBoundingBox() const;
    DoubleRect getSelectedShapesBoundingBox() const;
    DoubleRect getAllItemsBoundingBox(bool withBoards) const;
    int getNumClosedSelectedItems() const;
    bool canGroupSelectedItems() const;
    bool canDeleteSelectedItems() const;
    bool canRestoreSelectedItems() const;
    bool canFlipRotateSelectedItems() const { return !_selectedItems.empty(); }
    bool selectedItemsAreAllShapesOrGroups() const;
    bool selectedItemsAreAllBoards() const { return false; }
    bool hasSelectedGroups() const;
    bool hasOneSelectedGroup() const;

    int units() const { return _units; }
    const DXFBoardList& boards() const { return _boards; }
    DXFList* unassignedList() const { return _pUnassignedList; }
    DXFList* deletedList() const { return _pDeletedList; }
    // The selection in the order the model gave its items.
    QList<DXFModelItem*> selectedItems() const;
    QList<DXFGroup*> groups() const;
    // The unassigned list, the deleted list, then the boards in board order.
    QList<DXFModelItem*> topLevelItems() const;

signals:
    void created(DXFModelItem* pItem);
    void updateAll();
    void removed(DXFModelItem* pItem);
    void selectionChanged();
    void hierarchyChanged();
    void boardSelectionChanged();
    void updateScale(double scaleFactor);
    void unitsChanged(int newUnits);

public slots:
    void updateSelection(DXFModelItem* item);

private:
    DXFModel();
    // Gives the item its place in the model's order and connects its selection.
    void _adopt(DXFModelItem* item);
    bool _underDeletedList(const DXFModelItem* item) const;
    DXFModelItem* _currentBoardItem() const;

    QString _modelName;
    int _units = 0;
    // The model owns its boards, as it owns the two lists.
    DXFBoardList _boards;
    DXFList* _pDeletedList = nullptr;
    DXFList* _pUnassignedList = nullptr;
    qint64 _nextBoardNumber = 1;
    qint64 _nextGroupNumber = 1;
    std::map<quint64, DXFModelItem*> _selectedItems;
    bool _bulkSelection = false;
    std::map<quint64, DXFGroup*> _groups;
    DXFUndo* _pUndo = nullptr;
    DoubleRect _extent;
    bool _extentPending = false;
    int _currentBoard = 0;
    quint64 _nextSerial = 1;
};

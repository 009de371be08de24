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
#include <memory_resource>
#include <utility>
#include <vector>

class DXFBoard;
class DXFContainer;
class DXFEntityList;
class DXFGroup;
class DXFList;
class DXFModelItem;
class DXFShape;
class DXFUndo;
class DxfProgress;
class Fio;

class DXFModel : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x4458; // "DX"
    static constexpr unsigned short kVersion = 1;

    // Every entity of the reader's list becomes a shape in the unassigned list.
    DXFModel(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE units, DXFEntityList* entities);
    ~DXFModel() override;

    bool addParserEntities(DXFEntityList* entities);

    // The model record: the head, the tag and, new to the stream, the fields, the boards, the two
    // lists and the history.
    bool save(Fio* fio) const;
    // A new model, the one read before under the same tag, or null. A read workspace is checked
    // as a whole before it is handed out: each item and entity has one owner (the tree, or the
    // one event that holds it), each child's parent is the container listing it, no cycle,
    // nesting within 256, events done before the stored position and undone from it, the
    // position within the count; a breach fails with the record layer's corrupted-record text
    // and frees each object read once. *fresh tells whether the model is new.
    static DXFModel* load(Fio* fio, bool* fresh = nullptr);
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
    // Does nothing (with a warning) unless the old container lists the item, the item is a shape
    // or group, and the new container is not the item or inside it.
    void reparentItem(DXFModelItem* item, DXFContainer* oldContainer, DXFContainer* newContainer,
                      DXFModelItem* after);

    // Moves an item to the end of a container's children; recorded, the groups it leaves empty
    // are dissolved.
    void reparentItem(DXFModelItem* item, DXFModelItem* target, bool record);
    // Moves a shape under the target into groups of the names of those that enclose it now,
    // made where missing.
    void reparentToClonedHierarchy(DXFModelItem* item, DXFModelItem* target);
    void reparentSelectedItems(DXFModelItem* target, bool cloneHierarchy);
    void moveToUnassignedList(DXFModelItem* item);
    void moveToDeletedList(DXFModelItem* item);
    // A shape belongs to the first board, in board order, whose rectangle holds its box, else to
    // the unassigned list; the deleted list keeps what it holds. Recorded, the step ends here.
    void updateItemHierarchy(bool record);
    void deleteSelectedItems();
    void restoreSelectedItems();
    void unassignSelectedItems();
    bool groupSelectedItems();
    bool removeSelectedGroups();

    // Drags: the view opens one, moves or turns the selection by steps, and closes it; the close
    // records one move or turn per selected active item as one step.
    void startTranslate();
    void translateSelectedItemsBy(double dx, double dy, bool update);
    void endTranslate();
    DoubleRect startRotate();
    void rotateSelectedItemsBy(double angle, bool update);
    void endRotate();
    // A quarter turn towards +y about the selection's centre.
    void rotateSelectedItems();
    // About the selection's vertical (axis 0) or horizontal centre line.
    void flipSelectedItems(DoublePoint::Axis axis);

    // Boards, in one column an inch to the right of the drawing.
    bool addBoard(DoublePoint boardSize, bool moveItems, double horizontalMargin, double verticalMargin);
    // At the index, or at the end when the index is past it; the board becomes current.
    void createBoard(DXFBoard* board, unsigned int index);
    // The board's children go to the unassigned list; the board is not destroyed.
    void removeBoard(DXFBoard* board);
    void deleteCurrentBoard();
    void resizeBoard(DXFBoard* board, double width, double height);
    void adjustBoardPositions();
    DXFBoard* selectBoard(int index);
    DXFBoard* currentBoard() const;
    int validateBoardIndex(int index) const;
    DoublePoint getNextBoardPosition() const;

    void selectAll(bool select);

    // Some selected shape is open.
    bool canAutoConnectSelectedItems() const;
    // Joins the open selected shapes whose ends lie within the threshold (workspace units) into
    // chains, and chains into closed outlines, as one undo step; nothing is recorded when
    // nothing joins. The progress may be null; its cancel ends the sweep, keeping the joins.
    void autoConnectSelectedItems(double threshold, DxfProgress* progress);

    // Cuts each selected active shape that crosses a board edge into its parts on each board
    // and the runs left over, as one undo step.
    void splitSelectedItemsAcrossBoards();
    void splitShapeAcrossBoards(DXFShape* shape);
    // Takes from the working shape the parts that lie on the board as new shapes; the working
    // shape keeps the rest.
    void splitShape(DXFShape* work, DXFBoard* board);
    // New shapes of the working shape's entities, one per run of consecutive entities that meet.
    void splitShape(DXFShape* work);
    // Replaces two shapes that share an end point by one "Composite" shape.
    void combineAdjacentShapes(DXFShape* first, DXFShape* second);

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
    const QString& modelName() const { return _modelName; }
    DoubleRect extent() const { return _extent; }
    bool extentPending() const { return _extentPending; }
    qint64 nextBoardNumber() const { return _nextBoardNumber; }
    qint64 nextGroupNumber() const { return _nextGroupNumber; }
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
    void updateBoardSelection(DXFModelItem* item);

private:
    DXFModel();
    // Gives the item its place in the model's order and connects its selection.
    void _adopt(DXFModelItem* item);
    bool _underDeletedList(const DXFModelItem* item) const;
    DXFModelItem* _currentBoardItem() const;
    void _setCurrentBoard(int index);
    DXFBoard* _firstBoardHolding(const DoubleRect& box) const;
    // The record after its head and tag.
    static DXFModel* _loadBody(Fio* fio);
    // The model's own checks of a read workspace (see load).
    bool _soundAfterLoad(const std::vector<DXFModelItem*>& made) const;
    // A shape that an operation takes out in bulk, with its parent and serial as read with it.
    struct RemovedShape {
        DXFShape* shape;
        DXFModelItem* parent;
        quint64 serial;
    };
    // removeShape of each, given in the model's order (by serial), the containers' lists
    // searched once.
    void _removeShapes(const std::vector<RemovedShape>& shapes);
    // Connects, selects, announces and records a shape that an operation made.
    void _finishNewShape(DXFShape* shape);

    QString _modelName;
    int _units = 0;
    // The model owns its boards, as it owns the two lists.
    DXFBoardList _boards;
    DXFList* _pDeletedList = nullptr;
    DXFList* _pUnassignedList = nullptr;
    qint64 _nextBoardNumber = 1;
    qint64 _nextGroupNumber = 1;
    // The selection's nodes come from the model's own pool: selecting thousands of shapes lays
    // them side by side, so that walks of the selection read memory in order, and taking them
    // out gives them back to the pool, not to the heap one by one.
    std::pmr::unsynchronized_pool_resource _selectionNodes;
    std::pmr::map<quint64, DXFModelItem*> _selectedItems{&_selectionNodes};
    bool _bulkSelection = false;
    std::map<quint64, DXFGroup*> _groups;
    DXFUndo* _pUndo = nullptr;
    bool _translating = false;
    DoublePoint _translation;
    bool _rotating = false;
    double _rotationAngle = 0;
    DoublePoint _rotationCentre;
    DoubleRect _extent;
    bool _extentPending = false;
    // Keyed by the item's serial: the item and the container it had before the drag first moved it.
    std::map<quint64, std::pair<DXFModelItem*, DXFContainer*>> _savedParents;
    int _currentBoard = 0;
    quint64 _nextSerial = 1;
};

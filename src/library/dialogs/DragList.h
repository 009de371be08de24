// The tree list the library browser, the library dialogs and the board
// editor's carving list are built on: columns set up in one call, editable
// columns with validators, sorting by header clicks, totals and a
// mark-and-delete refresh over the tree, rebuilding a tree from the rows'
// parent identities, and a drag and drop of its own rows in which a drop line
// shows where they would land. The list never moves dropped rows itself: it
// emits drop() and the owner carries it out.
#pragma once

#include "library/dialogs/DragValidator.h"
#include "library/dialogs/ListItem.h"

#include <QHeaderView>
#include <QPoint>
#include <QTreeWidget>

class DragItem;
class EditPopup;
class QDoubleValidator;
class QIntValidator;
class QRubberBand;
class QValidator;

class DragList : public QTreeWidget {
    Q_OBJECT
public:
    DragList(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~DragList() override;

    // The column titles are C strings ending with a null pointer.
    void setup(QAbstractItemView::SelectionMode selectionMode, bool allColumnsShowFocus,
               QHeaderView::ResizeMode resizeMode, const char* title, ...);
    void allowDrop(bool flag);
    void setColumnEditable(int column, bool flag);
    bool isColumnEditable(int column) const;
    void setColumnValidator(int column, QValidator* validator);
    QValidator* columnValidator(int column) const;
    QValidator* defaultValidator(int type) const;

    // -1: no sorting; -2: sorting by header clicks; else the sort column.
    virtual void setSorting(int column, bool ascending);
    void sortOnce(int column, bool ascending);
    int sortColumn() const;
    bool sortEnabled() const;

    int count() const;
    QVariant sum(int column, bool store);
    void setMarked(bool flag);
    void deleteMarked();
    ListItem* findItem(ListId id) const;
    ListItem* firstSelected() const;
    ListItem* firstItem() const;
    void reparent();
    void moveItem(ListItem* item, ListItem* parent, ListItem* after);
    void copyItem(ListItem* item, ListItem* parent, ListItem* after);
    virtual void appendItem(ListItem* item);
    virtual void insertItem(ListItem* item, ListItem* after);

    // The selected draggable rows as a new payload owned by the caller; null
    // when there are none.
    virtual DragItem* dragObject();

    // The emulated drag of macOS 13 and newer, where the list starts no
    // platform drag: the mouse handlers call these there.
    void emulatedMouseMove(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void emulatedMouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    // Where the dragged rows would land with the pointer at `pos` (viewport
    // pixels); shows or hides the drop line. True when there is a position.
    bool findDropPosition(const QPoint& pos);

    QPoint pressPos;
    int sortMode = -1;
    int lastSortColumn = -1;
    int lastSortOrder = 1;
    QRubberBand* dropLine = nullptr;
    QList<bool> columnEditable;
    QList<QValidator*> columnValidators;
    EditPopup* editor = nullptr;
    QIntValidator* intValidator = nullptr;
    QIntValidator* uintValidator = nullptr;
    QDoubleValidator* doubleValidator = nullptr;
    DragValidator* dragValidator = nullptr;
    ListItemVector dragged;
    ListItem* dropParent = nullptr;
    ListItem* dropAfter = nullptr;
    bool dropValid = false;
    bool emulatedDragSource = false;
    bool doubleClicked = false;

    // The payload of the emulated drag in progress, and whether its pointer is
    // over its own list: one emulated drag at a time in the process.
    static DragItem* pDragItem;
    static bool emulatedDragInside;

signals:
    void itemChanged(ListItem* item, int column);
    void drop(const ListItemVector* items, ListItem* parent, ListItem* after);
    void saveModifications();

public slots:
    void editItemClicked(QTreeWidgetItem* item, int column);
    void changeSort(int column);

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void _setDropPosition(ListItem* parent, ListItem* after);
    void _clearDropPosition();
    void _showDropLine(int top, int right);
    int _depth(const QTreeWidgetItem* item) const;
    bool _accepts(ListItem* parent, ListItem* after);
    bool _dragStarts(const QPointF& pos) const;

    // Serial numbers of the dragged rows, so that rows deleted during the drag
    // are not handed to the owner at the drop.
    QList<quint64> m_draggedSerials;
    quint64 m_dropParentSerial = 0;
    quint64 m_dropAfterSerial = 0;
};

// The carving list: the node tree of one face of one board (groups, vector
// groups and carvings) as a tree list beside the board view. It follows the
// board's signals to stay in step, and lets the user select, rename, reorder
// and regroup nodes and set their merge and clip types, lock and visibility.
#pragma once

#include "library/dialogs/DragList.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPointer>

class Board;
class BoardWin;
class CarvingNode;
class CarvListItem;
class QAction;
class QMenu;

class CarvList : public DragList {
    Q_OBJECT
public:
    // Drops land at the top level or inside a group that shows its children,
    // never in a dragged row itself or below it.
    class MyDragValidator : public DragValidator {
    public:
        using DragValidator::DragValidator;
        bool validate(const ListItemVector* items, ListItem* parent, ListItem* after) override;
    };

    explicit CarvList(QWidget* parent = nullptr);
    ~CarvList() override;

    // The main window's merge-type and clip-type actions (each action's data
    // is its type): the list copies their icons and offers them in its menus.
    void setTypeActions(const QList<QAction*>& merge, const QList<QAction*>& clip);

    void setBoardWin(BoardWin* view);
    BoardWin* boardWin() const;
    Board* listedBoard() const;
    int listedFace() const { return face; }
    CarvListItem* findItem(CarvingNode* node) const;
    // Notes a new row of a node, for findItem (every row is made through
    // CarvListItem::init, which calls this), and forgets a row going away.
    void noteRow(CarvListItem* row);
    void forgetRow(CarvListItem* row);
    CarvListItem* findItem(QTreeWidgetItem* subtree, CarvingNode* node) const;
    // Refreshes one row from its node.
    void refresh(CarvListItem* row);

    // Whether the node's cells of the merge and clip columns apply.
    static bool hasMergeType(CarvingNode* node);
    static bool hasClipType(CarvingNode* node);
    // Whether a group keeps its children out of the list (counterbores and countersinks).
    static bool keepsChildrenOut(CarvingNode* node);
    // The icon of a hidden carving: grey (11 r + 16 g + 5 b) / 32 at half alpha.
    static QImage greyed(const QImage& icon);

    QIcon mergeIcon(int type) const;
    QIcon clipIcon(int type) const;
    QIcon lockIcon(bool locked) const { return locked ? lockedIcon : unlockedIcon; }
    QIcon hideIcon(bool hidden) const { return hidden ? hiddenIcon : shownIcon; }

    // The merge or clip menu at the pointer with the checked action active;
    // the action chosen, or null. Tests answer it.
    virtual QAction* chooseFromMenu(QMenu* menu, QAction* active);
    // The context menu at a global point; the action chosen (and run), or
    // null. Tests answer it.
    virtual QAction* execContextMenu(QMenu* menu, const QPoint& globalPoint);

    QMenu* mergeMenu = nullptr;
    QMenu* clipMenu = nullptr;
    QList<QAction*> mergeActions;
    QList<QAction*> clipActions;
    CarvListItem* contextItem = nullptr;
    // Deferred view updates run so far.
    int deferredUpdates = 0;

signals:
    void editOperation(CarvingNode* node);

public slots:
    void setFace(Board* board, int face);
    void faceSelected(Board* board, int face);
    void winDestroyed();
    void boardDestroyed();
    void repopulate();
    void refresh();
    void refresh(CarvingNode* node);
    void nodeInserted(CarvingNode* node);
    void nodeRemoved(CarvingNode* node);
    void itemsSelected();
    void itemDoubleClicked(QTreeWidgetItem* row, int column);
    void contextMenu(const QPoint& point);
    void renameItem();
    void selectGroup();
    void installPattern();
    void itemRenamed(QTreeWidgetItem* row, int column);
    void valueChanged(ListItem* row, int column);
    void itemDrop(const ListItemVector* rows, ListItem* parent, ListItem* after);
    void expandOrCollapse(QTreeWidgetItem* row);
    void doUpdate();

private:
    void popList(const QList<CarvingNode*>& nodes, CarvListItem* parent);
    void connectBoard(Board* board, bool unique);
    void queueUpdate(int selectStateBefore);
    void refreshAll(QTreeWidgetItem* subtree);

    QPointer<BoardWin> view;
    QPointer<Board> board;
    int face = -1;
    Board* dyingBoard = nullptr;
    bool refreshing = false;
    // While the rows are rebuilt: the rows to select, selected together after
    // (one selection per row would cost the square of the rows).
    QList<QTreeWidgetItem*>* selecting = nullptr;
    // Each listed node's row (rows take themselves out as they are deleted):
    // a scan of the whole tree per lookup would cost the square of the rows
    // when an import adds thousands.
    QHash<const CarvingNode*, CarvListItem*> rowOf;
    bool updatePending = false;
    QMenu* menu = nullptr;
    QIcon mergeIcons[4];
    QIcon clipIcons[3];
    QIcon lockedIcon, unlockedIcon, hiddenIcon, shownIcon;
    MyDragValidator* validator = nullptr;
};

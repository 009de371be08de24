// A row of the carving list.
#include "editor/CarvListItem.h"
#include "editor/CarvList.h"

#include "carving/CarvingGroup.h"

#include <QAction>
#include <QMenu>

CarvListItem::CarvListItem(CarvList* list, QTreeWidgetItem* after) : ListItem(list, after, ListId::null, ListId::null)
{
}

CarvListItem::CarvListItem(CarvListItem* parent, QTreeWidgetItem* after)
    : ListItem(parent, after, ListId::null, ListId::null)
{
}

CarvListItem::~CarvListItem()
{
    // The index entry must go before the row does, or findItem could return a deleted row. A row
    // that never went through init, or whose list went first, has a null owner and skips this.
    if (owner)
        owner->forgetRow(this);
}

CarvList* CarvListItem::list() const
{
    // Null when the row is in no tree or in a tree of another class; editValue checks for that.
    return qobject_cast<CarvList*>(treeWidget());
}

void CarvListItem::init(CarvList* lister, CarvingNode* n)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    // Set before the calls below, because noteRow and refresh are handed only the row and reach
    // the node through it.
    node = n;
    if (n && n->type == CarvingNode::GroupNodeType)
        setExpanded(static_cast<CarvingGroup*>(n)->expanded);
    if (lister) {
        owner = lister;
        lister->noteRow(this);
        lister->refresh(this);
        // The window's type actions apply once there is something to apply them to.
        if (!parent())
            for (QAction* a : lister->mergeActions + lister->clipActions)
                a->setEnabled(true);
    }
}

QString CarvListItem::getText(int column) const
{
    // The stored type or flag is a bare number that would otherwise be drawn as text beside the
    // icon.
    if (column >= MergeColumn && column <= HideColumn)
        return {};
    return ListItem::getText(column);
}

QVariant CarvListItem::editValue(int column)
{
    const QVariant current = value(column);
    const int v = current.toInt();
    // A click flips the flag: 0 becomes 1, and 1 or more becomes 0. A negative value means the
    // node has no such flag, so it is returned unchanged.
    if (column == LockColumn || column == HideColumn)
        return v < 0 ? current : QVariant(v == 0 ? 1 : 0);
    if (column != MergeColumn && column != ClipColumn)
        return ListItem::editValue(column);
    CarvList* owner = list();
    if (v < 0 || !owner)
        return current;
    QMenu* menu = column == MergeColumn ? owner->mergeMenu : owner->clipMenu;
    const QList<QAction*>& actions = column == MergeColumn ? owner->mergeActions : owner->clipActions;
    // With no action checked this stays null, and the menu opens without an active entry.
    QAction* active = nullptr;
    for (QAction* a : actions)
        if (a->isChecked())
            active = a;
    QAction* chosen = owner->chooseFromMenu(menu, active);
    // A dismissed menu, or an action whose data is negative, keeps the present type.
    if (!chosen || chosen->data().toInt() < 0)
        return current;
    return chosen->data().toInt();
}

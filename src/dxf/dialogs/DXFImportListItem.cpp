// A row of the workspace tree list.
#include "dxf/dialogs/DXFImportListItem.h"

#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFModelItem.h"
#include "dxf/dialogs/DXFImportList.h"

DXFImportListItem::DXFImportListItem(QTreeWidgetItem* parent, DXFModelItem* item)
    : QObject(nullptr), QTreeWidgetItem(parent), _item(item)
{
    setText(0, item->name());
}

DXFImportListItem::DXFImportListItem(QTreeWidget* list, DXFModelItem* item)
    : QObject(nullptr), QTreeWidgetItem(list), _item(item)
{
    setText(0, item->name());
}

void DXFImportListItem::setSelected(bool selected)
{
    _item->setSelected(selected);
    QTreeWidgetItem::setSelected(_item->isSelected());
}

bool DXFImportListItem::operator<(const QTreeWidgetItem& other) const
{
    auto* list = qobject_cast<DXFImportList*>(treeWidget());
    if (list && list->model()) {
        DXFModelItem* deleted = list->model()->deletedList();
        if (_item == deleted)
            return false;
        const auto* row = dynamic_cast<const DXFImportListItem*>(&other);
        if (row && row->_item == deleted)
            return true;
    }
    return QTreeWidgetItem::operator<(other);
}

void DXFImportListItem::doUpdate()
{
    if (text(0) != _item->name())
        setText(0, _item->name());
    QTreeWidgetItem::setSelected(_item->isSelected());
    QTreeWidgetItem* parentRow = QTreeWidgetItem::parent();
    auto* list = qobject_cast<DXFImportList*>(treeWidget());
    if (!parentRow || !list)
        return;
    auto* current = dynamic_cast<DXFImportListItem*>(parentRow);
    if (current && current->item() == _item->parentItem())
        return;
    DXFImportListItem* target = list->rowOf(_item->parentItem());
    if (!target || target == this)
        return;
    const bool wasSelected = _item->isSelected();
    parentRow->removeChild(this);
    target->addChild(this);
    QTreeWidgetItem::setSelected(wasSelected);
}

void DXFImportListItem::updateSelection(DXFModelItem* item)
{
    if (item)
        QTreeWidgetItem::setSelected(item->isSelected());
}

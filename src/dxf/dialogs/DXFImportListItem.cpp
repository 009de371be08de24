// A row of the workspace tree list.
#include "dxf/dialogs/DXFImportListItem.h"

#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFModelItem.h"
#include "dxf/dialogs/DXFImportList.h"

namespace {

// Accepts ASCII digits alone. QChar::isDigit would also take digits of other scripts, whose code
// units do not compare by value against these.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Compares names as text, case-sensitively, except that each run of digits
// counts by its value: "Line2" before "Line10". The same in every locale.
int naturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Skips leading zeros but leaves the last digit of the run, so "000" becomes "0" and
            // still counts as a number.
            while (i < a.size() && a[i] == u'0' && i + 1 < a.size() && isDigit(a[i + 1]))
                ++i;
            while (j < b.size() && b[j] == u'0' && j + 1 < b.size() && isDigit(b[j + 1]))
                ++j;
            qsizetype endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // Without leading zeros the longer run is the larger number.
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            // Runs of equal length compare digit by digit, with no conversion to an integer, so a
            // long run cannot overflow. "Line12" and "Line15" differ at 2 against 5.
            for (; i < endA; ++i, ++j)
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One name has run out here: the one with text left is larger, so "Line" comes before "Line2".
    const qsizetype restA = a.size() - i, restB = b.size() - j;
    return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

} // namespace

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

// The base method is not virtual, so a call through a QTreeWidgetItem pointer bypasses this one
// and leaves the model item alone.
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
        // False even against itself, as a strict order requires.
        if (_item == deleted)
            return false;
        const auto* row = dynamic_cast<const DXFImportListItem*>(&other);
        if (row && row->_item == deleted)
            return true;
    }
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QString mine = text(column);
    const QString theirs = other.text(column);
    const int order = naturalCompare(mine, theirs);
    // Names equal by value ("Line01", "Line1") keep a strict order by their
    // plain text.
    return order != 0 ? order < 0 : mine < theirs;
}

// Brings name, selection and place in line with the item. A top-level row is never moved, and a
// row whose new parent has no row stays where it is.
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
    // Leaving the tree drops the row from the view's selection, so the flag is read beforehand and
    // set again after the move. Child rows travel along.
    parentRow->removeChild(this);
    target->addChild(this);
    QTreeWidgetItem::setSelected(wasSelected);
}

void DXFImportListItem::updateSelection(DXFModelItem* item)
{
    // Calls the base method, which changes the row alone; the override would write back to the
    // model.
    if (item)
        QTreeWidgetItem::setSelected(item->isSelected());
}

/*
 * Shows one slice item as a checkable row and writes changes straight to that item's data: the
 * check box through setData, the two-sided mark through setDoubleSided. The slice item must stay
 * alive while the row can still be changed.
 */
#include "slicer/StlCheckListItem.h"

#include "slicer/StlSliceItem.h"

#include <QIcon>
#include <QPixmap>

StlCheckListItem::StlCheckListItem(QTreeWidget* list, StlSliceItem* slice)
    : QTreeWidgetItem(list), sliceItem(slice)
{
    setText(0, slice->text(0));
    setFlags(flags() | Qt::ItemIsUserCheckable);
    setCheckState(0, slice->data->exportFlag ? Qt::Checked : Qt::Unchecked);
    const QIcon icon = slice->icon(0);
    if (!icon.isNull())
        setIcon(0, icon);
    setDoubleSided(slice->data->twoSided);
}

// The base class runs first, since checkState reads back the value it stored.
void StlCheckListItem::setData(int column, int role, const QVariant& value)
{
    QTreeWidgetItem::setData(column, role, value);
    if (column == 0 && role == Qt::CheckStateRole && sliceItem)
        sliceItem->data->exportFlag = checkState(0) == Qt::Checked;
}

void StlCheckListItem::setDoubleSided(bool on)
{
    sliceItem->data->twoSided = on;
    const QPixmap picture(on ? QStringLiteral(":/Double-Sided-Checked")
                             : QStringLiteral(":/Double-Sided-Unchecked"));
    setIcon(1,
            QIcon(picture.isNull() ? picture
                                   : picture.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Starts from the flag in the piece's data, not from the icon shown.
void StlCheckListItem::toggleDoubleSided()
{
    setDoubleSided(!sliceItem->data->twoSided);
}

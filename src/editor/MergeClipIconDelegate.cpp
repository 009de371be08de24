// The icon cells of the carving list.
#include "editor/MergeClipIconDelegate.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include <algorithm>

// A cell 20 high asks for 18 and one 40 high for 22. At a height of 2 or less the result is not
// positive, and paint draws no icon.
int MergeClipIconDelegate::iconSide(int cellHeight)
{
    return std::min(cellHeight, 24) - 2;
}

QRect MergeClipIconDelegate::iconRect(const QRect& cell, const QSize& actual)
{
    // One pixel left free at the right edge.
    const int right = cell.right() - 1;
    // In a cell 100 wide and 30 high at the origin, a 22 pixel icon covers columns 77 to 98 and
    // starts at row 4.
    const int top = cell.top() + (cell.height() - actual.height()) / 2;
    return QRect(right - actual.width() + 1, top, actual.width(), actual.height());
}

void MergeClipIconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The icon is saved before the option is emptied, so the style draws only the cell itself and
    // the icon can be painted over it afterwards.
    const QIcon icon = cell.icon;
    cell.text.clear();
    cell.icon = QIcon();
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    if (icon.isNull())
        return;
    const int side = iconSide(option.rect.height());
    if (side <= 0)
        return;
    const QSize actual = icon.actualSize(QSize(side, side), QIcon::Normal, QIcon::Off);
    icon.paint(painter, iconRect(option.rect, actual), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

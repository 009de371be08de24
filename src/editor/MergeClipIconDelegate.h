// Draws the icon cells of the carving list: the styled cell without its text
// or icon, and the icon at most 22 pixels square against the right edge,
// centred vertically.
#pragma once

#include <QStyledItemDelegate>

class MergeClipIconDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the icon goes in a cell, for an icon of the actual size.
    static QRect iconRect(const QRect& cell, const QSize& actual);
    // The side asked of the icon in a cell of the height.
    static int iconSide(int cellHeight);
};

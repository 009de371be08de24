// Paints a font list row: the name elided before the commercial-safe check
// mark, and a separator line under the last recent font.
#pragma once

#include <QStyledItemDelegate>

class FontListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

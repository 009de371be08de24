// The rows of the new-project dialog's starter rail: an icon tile, a bold
// title (with the AI badge on the picture-carving row) and a short line.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class RailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `text` is the unselected rows' text colour.
    RailDelegate(const QColor& text, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_text;
};

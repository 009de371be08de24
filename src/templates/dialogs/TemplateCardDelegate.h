// The look of the template picker's tiles: a framed card with the template's
// picture over its name and a second line, or for the tile that leads to the
// store a dashed card with the store's logo and wrapped text. Colours follow
// the theme in force when the card is painted.
#pragma once

#include <QStyledItemDelegate>

class TemplateCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The kind (user role) that marks the store tile.
    static constexpr int StoreTile = -2;

    explicit TemplateCardDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The list's grid size when it has one, else 170 x 172.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/*
 * Paints a row in layers: the base class draws it in a rectangle shortened by the check mark's
 * room, then the mark and the separator are drawn against the full row.
 */
#include "text/FontListDelegate.h"

#include "text/FontListItem.h"

#include <QFontMetrics>
#include <QPainter>

void FontListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString mark = QStringLiteral("\u2713");
    const bool safe = index.data(FontListItem::CommercialRole).toBool();
    QFont bold = option.font;
    bold.setWeight(QFont::Bold);
    // The mark is drawn 6 pixels in from the right edge, so of the 10 extra pixels 4 remain as a
    // gap after the name.
    const int reserve = safe ? QFontMetrics(bold).horizontalAdvance(mark) + 10 : 0;
    QStyleOptionViewItem narrowed = option;
    narrowed.rect.setRight(option.rect.right() - reserve);
    QStyledItemDelegate::paint(painter, narrowed, index);

    if (safe) {
        // The view's painter serves other rows too, so pen and font are restored.
        painter->save();
        painter->setFont(bold);
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(0x2E, 0xA0, 0x43));
        painter->drawText(option.rect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, mark);
        painter->restore();
    }
    if (index.data(FontListItem::LastRecentRole).toBool()) {
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
}

/*
 * Paints one rail row from the model's data and reports the height it needs. The title comes from
 * the display role, the short line from UserRole + 1, the tile from UserRole + 2 and the badge
 * flag from UserRole + 3. paint() and sizeHint() repeat the same fonts and spacing, so a change to
 * one has to be made in the other.
 */
#include "templates/dialogs/RailDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>

namespace {

QFont railFont(const QFont& base, int weight, int pixels)
{
    QFont font(base);
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

RailDelegate::RailDelegate(const QColor& text, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_text(text)
{
}

void RailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xEE, 0xB1, 0x11));
        painter->drawRoundedRect(QRectF(QPointF(r.left() + 2, r.top() + 1), QPointF(r.right() - 2, r.bottom() - 1)),
                                 6, 6);
    }
    // Centres the 34-pixel tile: a row 48 high gives (47 - 35) / 2 = 6, so the tile starts 7
    // pixels down and leaves 7 below.
    const int lift = ((r.bottom() - r.top()) - 35) / 2;
    const QPixmap tile = index.data(Qt::UserRole + 2).value<QPixmap>();
    if (!tile.isNull())
        painter->drawPixmap(QRect(r.left() + 10, r.top() + 1 + lift, 44, 34), tile);
    painter->setPen(selected ? QColor(0x11, 0x10, 0x0E) : m_text);
    const QFont title = railFont(option.font, 700, 13);
    const QFont line = railFont(option.font, 400, 11);
    const int h = QFontMetrics(title).height();
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(title);
    painter->drawText(QRect(QPoint(r.left() + 63, r.top() + 8), QPoint(r.right() - 9, r.top() + h + 7)),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    if (index.data(Qt::UserRole + 3).toBool()) {
        QSvgRenderer badge(QStringLiteral(":/np-ai"));
        if (badge.isValid())
            badge.render(painter, QRectF(r.left() + QFontMetrics(title).horizontalAdvance(text) + 69,
                                         r.top() + 8 + (h - 15) / 2, 15, 15));
    }
    painter->setFont(line);
    painter->drawText(QRect(QPoint(r.left() + 63, r.top() + h + 10), QPoint(r.right() - 9, r.bottom() - 4)),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data(Qt::UserRole + 1).toString());
    painter->restore();
}

// A width of 160 or less counts as 160. The line is wrapped at w - 78, slightly tighter than the w
// - 72 that paint() gives it: 82 against 88 pixels at 160. The measured height therefore covers at
// least the lines painted, and the 48-pixel floor leaves room for the tile.
QSize RailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int w = option.rect.width() < 161 ? 160 : option.rect.width();
    const QRect wrapped = QFontMetrics(railFont(option.font, 400, 11))
                              .boundingRect(QRect(0, 0, w - 78, 1000), Qt::TextWordWrap,
                                            index.data(Qt::UserRole + 1).toString());
    const int height = QFontMetrics(railFont(option.font, 700, 13)).height() + wrapped.height() + 16;
    return QSize(w, std::max(height, 48));
}

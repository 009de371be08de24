/*
 * Paints one tile of a template list from the data roles of its item: the display text is the
 * title, the user role tells the kind, and the next two roles hold the second line and the
 * picture. paint() takes the colours of the current theme, then either draws the store tile and
 * returns early or draws an ordinary card with its picture and two elided lines. sizeHint()
 * follows the grid of the view, so the cards fill the cells that the list lays out.
 */
#include "templates/dialogs/TemplateCardDelegate.h"

#include "mainwindow/ActionIcons.h"
#include "widgets/HbTheme.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

struct CardColours {
    QColor fill, frame, text, selected, picture;
};

CardColours coloursNow()
{
    if (HbTheme::currentMode() == HbTheme::Dark)
        return {QColor(0x25, 0x26, 0x26), QColor(0x41, 0x40, 0x42), QColor(0xFF, 0xFF, 0xFF), QColor(0x3E, 0x85, 0xCD),
                QColor(0, 0, 0)};
    return {QColor(0xFF, 0xFF, 0xFF), QColor(0x94, 0xB3, 0xCF), QColor(0x11, 0x10, 0x0E), QColor(0x3E, 0x85, 0xCD),
            QColor(0xFF, 0xFF, 0xFF)};
}

QPen framePen(const QColor& colour, double width, Qt::PenStyle style)
{
    QPen pen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// The size is set in pixels because the text rectangles in paint() have fixed pixel heights; a
// font that grew with the system setting would overflow their 17 pixels.
QFont cardFont(const QFont& base, int weight)
{
    QFont font(base);
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(12);
    return font;
}

} // namespace

TemplateCardDelegate::TemplateCardDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QSize TemplateCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    if (const auto* view = qobject_cast<const QListView*>(option.widget)) {
        const QSize grid = view->gridSize();
        // A view without a grid reports QSize(-1, -1), which fails this test and falls through to
        // the fixed size.
        if (grid.width() >= 0 && grid.height() >= 0)
            return grid;
    }
    return QSize(170, 172);
}

void TemplateCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CardColours c = coloursNow();
    const QRectF item(option.rect);
    // The half pixel puts a one-pixel line on pixel centres, so it stays sharp under antialiasing.
    // A 170 x 172 tile gets a 159 x 161 card, with a gap between neighbours.
    const QRectF card(item.x() + 5.5, item.y() + 5.5, item.width() - 11, item.height() - 11);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QFont bold = cardFont(option.font, 700);
    const QFont normal = cardFont(option.font, 400);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString second = index.data(Qt::UserRole + 1).toString();

    if (index.data(Qt::UserRole).toInt() == StoreTile) {
        painter->setPen(framePen(c.frame, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(card);
        const QRectF logo(card.center().x() - 20, card.top() + 28, 40, 40);
        if (ActionIcons::hasPicture(QStringLiteral(":/Mallowyard"))) {
            QSvgRenderer renderer(QStringLiteral(":/Mallowyard"));
            if (renderer.isValid())
                renderer.render(painter, logo);
        }
        const QRectF titleRect(card.left() + 8, logo.bottom() + 8, card.width() - 16, 34);
        painter->setPen(c.text);
        painter->setFont(bold);
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        painter->drawText(titleRect, flags, title);
        // The second line moves with the wrapped height of the title, up to the 34 pixels the
        // title may fill. A 15 pixel title puts it 19 pixels below the title's top, and a 45 pixel
        // one puts it 38 below.
        const double measured =
            std::round(QFontMetricsF(bold).boundingRect(titleRect, flags, title).height());
        const QRectF secondRect(card.left() + 8, titleRect.top() + std::min(measured, 34.0) + 4, card.width() - 16,
                                34);
        painter->setFont(normal);
        painter->drawText(secondRect, flags, second);
        // This branch leaves early, so it has to undo the save() itself; otherwise the pen, brush
        // and font would leak into the next tile.
        painter->restore();
        return;
    }

    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(selected ? framePen(c.selected, 2, Qt::SolidLine) : framePen(c.frame, 1, Qt::SolidLine));
    painter->setBrush(c.fill);
    painter->drawRect(card);

    const QRectF area(card.left() + 8, card.top() + 8, card.width() - 16, 104);
    painter->fillRect(area, c.picture);
    painter->setPen(framePen(c.frame, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(area);

    const QPixmap picture = index.data(Qt::UserRole + 2).value<QPixmap>();
    if (!picture.isNull()) {
        // Dividing by the device pixel ratio gives the size on screen. The picture is then fitted
        // with 4 pixels free on each side: in a 143 x 104 area a 192 x 144 picture becomes 128 x
        // 96.
        const QSizeF logical = QSizeF(picture.size()) / picture.devicePixelRatio();
        const QSizeF fitted = logical.scaled(area.size() - QSizeF(8, 8), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawPixmap(target, picture, QRectF(picture.rect()));
    }

    painter->setPen(c.text);
    const QRectF titleRect(card.left() + 9, area.bottom() + 8, card.width() - 18, 17);
    painter->setFont(bold);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bold).elidedText(title, Qt::ElideRight, int(titleRect.width())));
    const QRectF secondRect(card.left() + 9, titleRect.top() + 18, card.width() - 18, 17);
    painter->setFont(normal);
    painter->drawText(secondRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(normal).elidedText(second, Qt::ElideRight, int(secondRect.width())));
    painter->restore();
}

/*
 * Gives font rows their sample pictures one at a time. A new row shows the shared default picture
 * and joins a static queue, from which each doWork() call draws at most one. icon_ is owned by the
 * row and is null while the default picture shows.
 */
#include "text/FontListItem.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

const QSize FontListItem::iconSize(64, 32);
QColor FontListItem::iconPalBase;
QIcon FontListItem::defaultIcon;
QList<FontListItem*> FontListItem::_toDoList;

FontListItem::FontListItem(QListWidget* list, const QString& family) : QListWidgetItem(list, ItemType)
{
    setText(family);
    // Made with the first row rather than as a static initialiser, because a QPixmap needs the
    // application object.
    if (defaultIcon.isNull())
        genDefaultIcon();
    setIcon(defaultIcon);
    _toDoList.append(this);
}

FontListItem::~FontListItem()
{
    // The queue holds bare pointers, so a dying row must leave it.
    _toDoList.removeAll(this);
    delete icon_;
}

void FontListItem::genDefaultIcon()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(8);
    QIcon* icon = _genIcon(font);
    defaultIcon = *icon;
    delete icon;
}

// The caller owns the returned icon.
QIcon* FontListItem::_genIcon(const QFont& source)
{
    const QPalette palette = QApplication::palette();
    if (!iconPalBase.isValid())
        iconPalBase = palette.color(QPalette::Base);
    QPixmap picture(iconSize);
    picture.fill(iconPalBase);
    QFont font = source;
    const QString sample = QStringLiteral("Abcd");
    const double width = QFontMetricsF(font).horizontalAdvance(sample);
    // Scales the sample to the icon's width: 32 pixels wide at 8 points becomes 16 points. The
    // test avoids dividing by zero.
    if (width > 0)
        font.setPointSizeF(font.pointSizeF() * 64.0 / width);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(QRect(QPoint(0, 0), iconSize), Qt::AlignCenter, sample);
    painter.end();
    return new QIcon(picture);
}

void FontListItem::genIcon()
{
    setFontIcon(_genIcon(QFont(text())));
}

bool FontListItem::doWork()
{
    while (!_toDoList.isEmpty()) {
        FontListItem* item = _toDoList.takeFirst();
        // Hidden rows leave the queue undrawn; queueIcon() puts one back.
        if (item->isHidden() || !item->showsDefaultIcon())
            continue;
        item->genIcon();
        break;
    }
    return !_toDoList.isEmpty();
}

bool FontListItem::paletteChanged()
{
    return iconPalBase.isValid() && iconPalBase != QApplication::palette().color(QPalette::Base);
}

void FontListItem::setFontIcon(QIcon* icon)
{
    setIcon(icon ? *icon : defaultIcon);
    // Passing the icon already held must not delete it.
    if (icon_ != icon)
        delete icon_;
    icon_ = icon;
}

void FontListItem::queueIcon()
{
    setFontIcon(nullptr);
    if (!_toDoList.contains(this))
        _toDoList.append(this);
}

// Tabs are squares as large as the tab bar's icons.
#include "mainwindow/SquareTabStyle.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>
#include <QTabBar>

// Adapts a base style for tab bars and hands everything it does not change back to that style
// through QProxyStyle. Layout asks sizeFromContents for the tab's size and pixelMetric for its
// padding. Painting goes through drawControl, which lets the base draw the tab shape first and
// then lays an outline over it.
SquareTabStyle::SquareTabStyle(QStyle* base)
    : QProxyStyle(base)
{
}

void SquareTabStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const
{
    // Applies to every widget drawn with this style, not only to tabs.
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SquareTabStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element == CE_TabBarTabShape) {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (!option)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(option->palette.brush(option->palette.currentColorGroup(), QPalette::Mid).color());
        // A cosmetic pen keeps its width on screen even when the painter is scaled.
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size. For a
        // 40 by 40 tab at 0,0 the adjusted 39 by 39 rectangle covers pixels 0 to 39, so the right
        // and bottom edges stay inside the tab.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int SquareTabStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_TabBarTabHSpace || metric == PM_TabBarTabVSpace)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize SquareTabStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    if (type == CT_TabBarTab) {
        if (const auto* bar = qobject_cast<const QTabBar*>(widget)) {
            const QSize icon = bar->iconSize();
            // The longer side wins, so a 32 by 24 icon gives a 32 by 32 tab. The contents size
            // passed in is ignored.
            const int side = qMax(icon.width(), icon.height());
            return QSize(side, side);
        }
        return QSize(40, 40);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

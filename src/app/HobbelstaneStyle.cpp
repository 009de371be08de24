/*
 * Draws and measures the controls that look different from the base office style and leaves the
 * rest to it. The drawing overrides test for the elements they handle and otherwise end in the
 * base call, while sizeFromContents asks the base first and adjusts its answer. Ribbon elements
 * bring extra data in options whose version is at least RibbonOptionVersion, and that check must
 * come before the static casts. Colours are chosen from dark() at paint time, so no colour is
 * cached across a theme change.
 */
#include "app/HobbelstaneStyle.h"

#include "core/LogStream.h"

#include <QComboBox>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include <cmath>
#include <cstdio>

const QColor HobbelstaneStyle::Accent(0x2E, 0x75, 0xB6);

namespace {

const char* const DropDownSet = "_hbDropDownSet";
const char* const DropDownRule = "QComboBox::drop-down {    subcontrol-origin: border;    subcontrol-position: "
                                 "bottom right;    width: 20px;    height: 12px;}";

// Splits a 0xRRGGBB number into an opaque colour: 0xC2D8F0 gives red 194, green 216 and blue 240.
QColor rgb(unsigned value)
{
    return QColor(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF);
}

// The gradient spans exactly the rect's height, so stop 0 is the top edge and stop 1 the bottom
// edge at any size.
void fillVertical(QPainter* painter, const QRect& rect, const QList<QPair<qreal, QColor>>& stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    for (const auto& stop : stops)
        gradient.setColorAt(stop.first, stop.second);
    painter->fillRect(rect, gradient);
}

} // namespace

QColor HobbelstaneStyle::toolButtonFill() const
{
    return dark() ? rgb(0x3A3A3A) : rgb(0xC2D8F0);
}

void HobbelstaneStyle::polish(QWidget* widget)
{
    HbOfficeStyle::polish(widget);
    auto* combo = qobject_cast<QComboBox*>(widget);
    // The property keeps a second polish (after a theme change) from adding the rule again.
    if (combo && !combo->property(DropDownSet).toBool()) {
        // Set before the sheet changes, because setStyleSheet can polish the widget again and that
        // nested call must find the mark.
        combo->setProperty(DropDownSet, true);
        // The rule is appended, so rules the combo already had stay in force.
        combo->setStyleSheet(combo->styleSheet() + QLatin1String(DropDownRule));
    }
}

void HobbelstaneStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (element == PE_IndicatorArrowDown && widget && widget->inherits("ComboToolButton") && option &&
        option->rect.width() < option->rect.height()) {
        // The arrow moves from its tall strip to an m by m square in the widget's bottom right
        // corner: a 48 by 48 widget with m = 12 gets it from (36, 36) to (47, 47).
        const int m = pixelMetric(PM_MenuButtonIndicator, option, widget);
        QStyleOption corner(*option);
        corner.rect = QRect(QPoint(widget->width() - m, widget->height() - m),
                            QPoint(widget->width() - 1, widget->height() - 1));
        // The plain arrow of the underlying style, not the office one.
        QProxyStyle::drawPrimitive(element, &corner, painter, widget);
        return;
    }
    if (element == PE_PanelButtonTool && option) {
        const QStyle::State state = option->state;
        if ((state & State_Enabled) && (state & (State_Sunken | State_On | State_MouseOver)))
            painter->fillRect(option->rect, toolButtonFill());
        // Returns even when nothing was filled, so a resting or disabled button gets no panel from
        // the base style.
        return;
    }
    if (element == PE_RibbonGroupPanel && option) {
        const QColor wash(255, 255, 255, 18);
        const QColor outline = dark() ? rgb(0x414042) : rgb(0x9AB2CC);
        const QColor bandTop = dark() ? rgb(0x474746) : rgb(0xB5C6D5);
        const QColor bandBottom = dark() ? rgb(0x3E3E3D) : rgb(0xA0B5C8);
        // The half pixel centres the one-pixel pen on whole pixels: a rect 100 wide starting at 0
        // gives an outline from 1.5 to 98.5, which covers columns 1 and 98 fully.
        const QRectF inset(option->rect.left() + 1.5, option->rect.top() + 1.5, option->rect.width() - 3,
                           option->rect.height() - 3);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->fillRect(option->rect, wash);
        // A plain option still gets the wash and the outline, but no title band, as it has no
        // bandHeight to read.
        const auto* panel = option->version >= RibbonOptionVersion ? static_cast<const PanelOption*>(option) : nullptr;
        if (panel && panel->bandHeight > 0) {
            QPainterPath shape;
            shape.addRoundedRect(inset, 3, 3);
            // Keeps the square band from sticking out past the rounded lower corners.
            painter->setClipPath(shape);
            // QRect::bottom() is the last row inside the rect, hence the + 1: with rows 0 to 79
            // and a band of 20, it starts at 60 and fills 60 to 79.
            const QRect band(QPoint(option->rect.left(), option->rect.bottom() - panel->bandHeight + 1),
                             option->rect.bottomRight());
            fillVertical(painter, band, {{0, bandTop}, {1, bandBottom}});
            // Clipping ends before the outline is drawn, since the pen is centred on the clip's
            // edge and would lose its outer half.
            painter->setClipping(false);
        }
        painter->setPen(QPen(outline, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(inset, 3, 3);
        painter->restore();
        return;
    }
    if (element == PE_RibbonGroupFrame && option && option->version >= RibbonOptionVersion) {
        const auto* panel = static_cast<const PanelOption*>(option);
        const QRect r = option->rect;
        fillVertical(painter, r,
                     {{0, dark() ? rgb(0x595958) : rgb(0xCCDCEE)}, {1, dark() ? rgb(0x4E4E4D) : rgb(0xBBCCE2)}});
        if (panel->frame == 1) {
            const QPen oldPen = painter->pen();
            const QColor midlight = option->palette.color(QPalette::Midlight);
            painter->setPen(panel->frameColor.isValid() ? panel->frameColor : midlight);
            // The top edge is drawn in two pieces around the gap: for a frame from 0 to 99 and a
            // gap from 20 to 59, the lines run from 0 to 20 and from 59 to 99.
            if (panel->gapRect.isValid()) {
                painter->drawLine(r.left(), r.top(), panel->gapRect.left(), r.top());
                painter->drawLine(panel->gapRect.right(), r.top(), r.right(), r.top());
            } else {
                painter->drawLine(r.topLeft(), r.topRight());
            }
            // frameColor applies to the top edge alone; the other three sides use Midlight and,
            // drawn later, also colour the shared top corners.
            painter->setPen(midlight);
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->drawLine(r.topLeft(), r.bottomLeft());
            // This branch has no save and restore around it, so the caller's pen is put back by
            // hand.
            painter->setPen(oldPen);
        }
        return;
    }
    if (element == PE_RibbonBarPanel && option) {
        fillVertical(painter, option->rect,
                     {{0, dark() ? rgb(0x646463) : rgb(0xDEEBF8)},
                      {0.5, dark() ? rgb(0x595958) : rgb(0xCCDCEE)},
                      {1, dark() ? rgb(0x50504F) : rgb(0xBBCCE2)}});
        return;
    }
    HbOfficeStyle::drawPrimitive(element, option, painter, widget);
}

void HobbelstaneStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    if (control == CC_RibbonIconButton && option && option->version >= RibbonOptionVersion &&
        option->type == QStyleOption::SO_ToolButton) {
        const auto* button = static_cast<const QStyleOptionToolButton*>(option);
        // A button without an icon draws nothing and does not fall back to the base style.
        if (button->icon.isNull())
            return;
        const QRect r = option->rect;
        const int s = qMin(r.width(), r.height()) - 2;
        const QPixmap pixmap =
            button->icon.pixmap(QSize(s, s), (option->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled,
                                (option->state & State_MouseOver) ? QIcon::On : QIcon::Off);
        // Pixmap sizes are in device pixels, while the painter places in logical ones: 44 pixels
        // at ratio 2 take up 22. A ratio of zero or less counts as 1 to keep the division valid.
        qreal ratio = pixmap.devicePixelRatio();
        if (ratio <= 0)
            ratio = 1;
        const int pw = int(std::lround(pixmap.width() / ratio)), ph = int(std::lround(pixmap.height() / ratio));
        painter->drawPixmap(QPoint((r.left() + r.right() - pw) / 2, (r.top() + r.bottom() + 1 - ph) / 2), pixmap);
        return;
    }
    HbOfficeStyle::drawComplexControl(control, option, painter, widget);
}

QRect HobbelstaneStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl subControl, const QWidget* widget) const
{
    if (control == CC_ToolButton && option && option->version >= 1) {
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (button && ((button->features & (QStyleOptionToolButton::PopupDelay | QStyleOptionToolButton::HasMenu)) ||
                       (button->subControls & SC_ToolButtonMenu))) {
            // The menu arrow overlaps the button's corner instead of taking a strip beside it.
            const int m = pixelMetric(PM_MenuButtonIndicator, option, widget);
            const QRect r = option->rect;
            if (subControl == SC_ToolButton)
                return r;
            // Must match the corner where drawPrimitive paints the arrow: right() = 47 and m = 12
            // give columns 36 to 47.
            if (subControl == SC_ToolButtonMenu)
                return QRect(QPoint(r.right() - m + 1, r.bottom() - m + 1), r.bottomRight());
        }
    }
    return HbOfficeStyle::subControlRect(control, option, subControl, widget);
}

QSize HobbelstaneStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget) const
{
    QSize result = HbOfficeStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ToolButton && option && option->version >= 1) {
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        // Large icon-only buttons get a minimum, not a fixed size: expandedTo takes the larger
        // value on each axis, so 52 by 44 becomes 52 by 48.
        if (button && button->iconSize.width() >= 40 && button->toolButtonStyle == Qt::ToolButtonIconOnly)
            result = result.expandedTo(QSize(48, 48));
    } else if (type == CT_RibbonSquareButton) {
        // The height decides: a base size of 70 by 30 becomes 30 by 30.
        result.setWidth(result.height());
    }
    return result;
}

int HobbelstaneStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    if (hint == SH_RibbonGroupTitleShadow || hint == SH_RibbonTabShadow)
        return 0;
    // Matched by class name, so the style needs no header of that widget.
    if (hint == SH_ToolButtonStyle && widget && widget->inherits("RibbonSystemButton"))
        return Qt::ToolButtonIconOnly;
    if (hint == SH_ToolTip_WakeUpDelay)
        return 250;
    if (hint == SH_ToolTip_FallAsleepDelay)
        return 1000;
    return HbOfficeStyle::styleHint(hint, option, widget, returnData);
}

HbOfficeStyle* hobbelstaneStyleFactory()
{
    auto* style = new HobbelstaneStyle;
    style->setAccentColor(HobbelstaneStyle::Accent);
    return style;
}

void hobbelstaneExitHook()
{
    // Without an open log there is nothing to write, and the hook does nothing.
    if (FILE* f = logStream()) {
        std::fprintf(f, "shutdown: process exit complete\n");
        // Flushed at once, so the line does not wait in the buffer for the rest of the exit.
        std::fflush(f);
    }
}

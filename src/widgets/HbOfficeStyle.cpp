// The program's style on top of Fusion: shade and accent colour.
#include "widgets/HbOfficeStyle.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

// The proxy style takes ownership of the Fusion style passed to it.
HbOfficeStyle::HbOfficeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void HbOfficeStyle::setTheme(int theme)
{
    // Only stores the shade. A palette already handed out keeps its colours until
    // standardPalette() is asked again.
    m_theme = theme == Dark ? Dark : Light;
}

void HbOfficeStyle::setAccentColor(const QColor& color)
{
    // An invalid colour leaves the previous accent in place.
    if (color.isValid())
        m_accent = color;
}

QPalette HbOfficeStyle::standardPalette() const
{
    QPalette p = QProxyStyle::standardPalette();
    // The light shade keeps Fusion's own colours apart from the selection. setColor() without a
    // group writes all groups, so disabled text gets the same light grey as active text here.
    if (m_theme == Dark) {
        p.setColor(QPalette::Window, QColor(0x5D, 0x5D, 0x5C));
        p.setColor(QPalette::Button, QColor(0x5D, 0x5D, 0x5C));
        p.setColor(QPalette::Base, QColor(0x25, 0x26, 0x26));
        p.setColor(QPalette::AlternateBase, QColor(0x30, 0x31, 0x31));
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::ToolTipText})
            p.setColor(role, QColor(0xE6, 0xE6, 0xE6));
        p.setColor(QPalette::ToolTipBase, QColor(0x25, 0x26, 0x26));
        p.setColor(QPalette::Light, QColor(0x5D, 0x5D, 0x5C));
        p.setColor(QPalette::Mid, QColor(0x41, 0x40, 0x42));
        p.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
    }
    p.setColor(QPalette::Highlight, m_accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

void HbOfficeStyle::polish(QPalette& palette)
{
    QProxyStyle::polish(palette);
    // Set again here so that a palette that did not come from standardPalette() still shows
    // selections in the accent colour.
    palette.setColor(QPalette::Highlight, m_accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
}

void HbOfficeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (element == PE_FrameFocusRect) {
        // The accent colour marks the keyboard focus in both shades.
        painter->save();
        painter->setPen(QPen(m_accent, 1));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
        // cut by one: a 20-pixel width covers pixels 0 to 19.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        // Returning here replaces Fusion's focus frame instead of drawing over it.
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void HbOfficeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    // The base draws first so that the outline lies on top of the bevel.
    QProxyStyle::drawControl(element, option, painter, widget);
    // The default button of a dialog carries an accent outline.
    if (element == CE_PushButtonBevel) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // The cast gives null for an option of another type. A disabled default button gets no
        // outline.
        if (button && (button->features & QStyleOptionButton::DefaultButton) &&
            (button->state & State_Enabled)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(m_accent, 1.5));
            painter->setBrush(Qt::NoBrush);
            // The 1.5-pixel pen reaches 0.75 pixels to each side of its path, so an inset of 1
            // keeps the stroke inside the button.
            painter->drawRoundedRect(QRectF(button->rect).adjusted(1, 1, -1, -1), 2, 2);
            painter->restore();
        }
    }
}

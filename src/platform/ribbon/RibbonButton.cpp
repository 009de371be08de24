// The size and the drawing of a ribbon button are those of a tool button
// whose text is the label as broken onto its lines.
#include "platform/ribbon/RibbonButton.h"

#include <QFontMetrics>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// Widest label a large button shows on one line, in average characters: a
// ribbon of desktop programs breaks labels longer than about this.
constexpr int oneLineCharacters = 11;
constexpr int smallIconSide = 16;

} // namespace

RibbonButton::RibbonButton(QWidget* parent)
    : QToolButton(parent)
{
}

// Tries each space as the break, measures both halves and keeps the break whose wider half is
// narrowest. Counting one unit per character with a line width of 11, "Paste as plain text" (19)
// gives 13, 10 and 14 for its three spaces, so it becomes "Paste as" over "plain text". There is
// at most one break, so a line may still be wider than lineWidth.
QString RibbonButton::wrapped(const QString& label, const QFontMetrics& metrics, int lineWidth)
{
    if (label.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(label) <= lineWidth)
        return label;
    int best = -1;
    int bestWidth = metrics.horizontalAdvance(label);
    for (int i = 0; i < label.size(); ++i) {
        if (label.at(i) != QLatin1Char(' '))
            continue;
        const int wider = std::max(metrics.horizontalAdvance(label.left(i)), metrics.horizontalAdvance(label.mid(i + 1)));
        // Starting from the full width means a break must gain something, and the strict
        // comparison keeps the first of equal breaks.
        if (wider < bestWidth) {
            bestWidth = wider;
            best = i;
        }
    }
    if (best < 0)
        return label;
    return label.left(best) + QLatin1Char('\n') + label.mid(best + 1);
}

QString RibbonButton::shownText() const
{
    if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
        return text();
    const QFontMetrics metrics = fontMetrics();
    // A label may be as wide as the icon without widening the button. With a 32 px icon and 7 px
    // average characters the limit is max(32, 77) = 77 px.
    const int lineWidth = std::max(iconSize().width(), metrics.averageCharWidth() * oneLineCharacters);
    return wrapped(text(), metrics, lineWidth);
}

void RibbonButton::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    if (compact) {
        // The full size and style must be saved before they are overwritten below, as expanding
        // restores exactly these values. An icon size set while compact is therefore lost on
        // expanding.
        m_fullIconSize = iconSize();
        m_fullStyle = toolButtonStyle();
        setIconSize(QSize(smallIconSide, smallIconSide));
        if (m_fullStyle == Qt::ToolButtonTextUnderIcon)
            setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        setIconSize(m_fullIconSize);
        setToolButtonStyle(m_fullStyle);
    }
    updateGeometry();
    update();
}

// As the tool button measures itself, with the shown text in place of the
// one-line text.
QSize RibbonButton::sizeHint() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = shownText();
    const QFontMetrics metrics = fontMetrics();
    int w = 0;
    int h = 0;
    if (option.toolButtonStyle != Qt::ToolButtonTextOnly) {
        w = option.iconSize.width();
        h = option.iconSize.height();
    }
    if (option.toolButtonStyle != Qt::ToolButtonIconOnly && !option.text.isEmpty()) {
        QSize textSize = metrics.size(Qt::TextShowMnemonic, option.text);
        // One space's width of padding on either side of the text. With 3 px spaces, a 60 x 28
        // text under a 32 px icon gives a width of max(32, 66) = 66 and a height of 32 + 4 + 28 =
        // 64.
        textSize.setWidth(textSize.width() + metrics.horizontalAdvance(QLatin1Char(' ')) * 2);
        if (option.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
            h += 4 + textSize.height();
            w = std::max(w, textSize.width());
        } else if (option.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
            w += 4 + textSize.width();
            h = std::max(h, textSize.height());
        } else {
            w = textSize.width();
            h = textSize.height();
        }
    }
    option.rect.setSize(QSize(w, h));
    // The menu arrow has a strip of its own beside the button's content in this mode, so its width
    // comes on top.
    if (popupMode() == QToolButton::MenuButtonPopup)
        w += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(w, h), this);
}

QSize RibbonButton::minimumSizeHint() const
{
    // Layouts that respect the minimum cannot squeeze the button below its label.
    return sizeHint();
}

void RibbonButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // This has to be the same text that sizeHint measured, or the drawn lines would not fit the
    // button.
    option.text = shownText();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

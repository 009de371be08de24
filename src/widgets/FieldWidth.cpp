// A line edit's width is its text's advance, the margins the line edit keeps
// round its text, and the frame its style draws.
#include "widgets/FieldWidth.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

class Fitter : public QObject {
public:
    Fitter(QLineEdit* edit, QString longest, bool fixed)
        : QObject(edit)
        , m_longest(std::move(longest))
        , m_fixed(fixed)
    {
        edit->installEventFilter(this);
        apply(edit);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::Polish)
            apply(static_cast<QLineEdit*>(watched));
        return false;
    }

private:
    void apply(QLineEdit* edit) const
    {
        const int width = FieldWidth::forText(edit, m_longest);
        if (m_fixed) {
            edit->setFixedWidth(width);
        } else {
            edit->setMinimumWidth(width);
            if (edit->maximumWidth() < width)
                edit->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }

    QString m_longest;
    bool m_fixed;
};

} // namespace

namespace FieldWidth {

int forText(const QLineEdit* edit, const QString& longest)
{
    // QLineEdit keeps 2 px each side of its text inside the contents.
    constexpr int innerMargin = 2;
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    const int width = metrics.horizontalAdvance(longest) + 2 * innerMargin + text.left() + text.right()
                      + contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const int height = std::max(metrics.height(), 14) + 2;
    // One pixel to spare: the cursor stands after the last character.
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), edit).width() + 1;
}

void fit(QLineEdit* edit, const QString& longest, bool fixed)
{
    new Fitter(edit, longest, fixed);
}

} // namespace FieldWidth

// Segment rows.
#include "generators/dialogs/Segments.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

// A segment button keeps room for its text in bold, as hosts' style sheets
// draw the checked one, so that checking a button cuts off no text.
class SegmentButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override { return withBoldText(QToolButton::sizeHint()); }
    QSize minimumSizeHint() const override { return withBoldText(QToolButton::minimumSizeHint()); }

private:
    QSize withBoldText(QSize size) const
    {
        QFont bold = font();
        bold.setBold(true);
        const int extra = QFontMetrics(bold).horizontalAdvance(text()) - fontMetrics().horizontalAdvance(text());
        size.rwidth() += std::max(0, extra);
        return size;
    }
};

} // namespace

namespace Segments {

QWidget* makeSegments(QWidget* parent, const QStringList& labels, Row& row)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    row.group = new QButtonGroup(holder);
    row.group->setExclusive(true);
    for (const QString& label : labels) {
        auto* button = new SegmentButton(holder);
        button->setText(label);
        button->setCheckable(true);
        // The style sheets of the hosts draw buttons with this property.
        button->setProperty("segment", true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(24);
        layout->addWidget(button, 1);
        row.group->addButton(button, int(row.buttons.size()));
        row.buttons.append(button);
    }
    return holder;
}

void check(const Row& row, int index)
{
    // Exclusivity off, so that a row may show no button checked.
    row.group->setExclusive(false);
    for (int i = 0; i < row.buttons.size(); ++i)
        row.buttons[i]->setChecked(i == index);
    row.group->setExclusive(true);
}

} // namespace Segments

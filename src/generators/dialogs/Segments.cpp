// Segment rows.
#include "generators/dialogs/Segments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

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
        auto* button = new QToolButton(holder);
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

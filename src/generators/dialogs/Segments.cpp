// Segment rows.
#include "generators/dialogs/Segments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

namespace Segments {

QWidget* makeSegments(QWidget* parent, const QStringList& labels, QList<QToolButton*>& list, QButtonGroup** group)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    *group = new QButtonGroup(row);
    (*group)->setExclusive(true);
    for (const QString& label : labels) {
        auto* button = new QToolButton(row);
        button->setText(label);
        button->setCheckable(true);
        // The style sheets of the hosts draw buttons with this property.
        button->setProperty("segment", true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(24);
        layout->addWidget(button, 1);
        (*group)->addButton(button, int(list.size()));
        list.append(button);
    }
    return row;
}

void check(QButtonGroup* group, const QList<QToolButton*>& buttons, int index)
{
    // Exclusivity off, so that a row may show no button checked.
    group->setExclusive(false);
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(i == index);
    group->setExclusive(true);
}

} // namespace Segments

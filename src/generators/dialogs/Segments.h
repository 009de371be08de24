// The segmented selectors of the generator dialogs: a row of checkable tool
// buttons in one exclusive group, which the dialogs set from their own state.
#pragma once

#include <QList>
#include <QStringList>

class QButtonGroup;
class QToolButton;
class QWidget;

namespace Segments {

// One selector: its buttons (ids 0, 1, ...) and their exclusive group.
struct Row {
    QList<QToolButton*> buttons;
    QButtonGroup* group = nullptr;
};

// A row of one button per label, appended to `row`'s buttons; its group is
// made.
QWidget* makeSegments(QWidget* parent, const QStringList& labels, Row& row);
// Checks exactly button `index` (none for an index outside the row).
void check(const Row& row, int index);

} // namespace Segments

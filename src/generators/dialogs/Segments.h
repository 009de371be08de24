// The segmented selectors of the generator dialogs: a row of checkable tool
// buttons in one exclusive group, which the dialogs set from their own state.
#pragma once

#include <QList>
#include <QStringList>

class QButtonGroup;
class QToolButton;
class QWidget;

namespace Segments {

// A row of one button per label (ids 0, 1, ...), appended to `list`; the
// group is made in `*group`.
QWidget* makeSegments(QWidget* parent, const QStringList& labels, QList<QToolButton*>& list, QButtonGroup** group);
// Checks exactly button `index` (none for an index outside the row).
void check(QButtonGroup* group, const QList<QToolButton*>& buttons, int index);

} // namespace Segments

// Branch lines of the project tree.
#include "panels/BranchTreeWidget.h"

#include <QPainter>

// Draws dotted elbows over the base painting for rows with a parent, then walks up the ancestors
// to continue their lines.
void BranchTreeWidget::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    QTreeWidget::drawBranches(painter, rect, index);
    const QModelIndex parent = index.parent();
    if (!parent.isValid())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(130, 130, 130), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    const int d = indentation();
    // The middle of the item's own column: right 59 and indentation 20 give 49.
    int x = rect.right() - d / 2;
    const int y = (rect.top() + rect.bottom()) / 2;
    painter->drawLine(x, y, rect.right(), y);
    painter->drawLine(x, rect.top(), x, y);
    const QAbstractItemModel* m = model();
    // The last child's line stops at its elbow.
    if (index.row() < m->rowCount(parent) - 1)
        painter->drawLine(x, y, x, rect.bottom());
    // Deeper trees: a through line for every ancestor that has a sibling below.
    for (QModelIndex a = parent; a.parent().isValid(); a = a.parent()) {
        // One column left per ancestor, from 49 to 29.
        x -= d;
        if (a.row() < m->rowCount(a.parent()) - 1)
            painter->drawLine(x, rect.top(), x, rect.bottom());
    }
    painter->restore();
}

// The project tree: a tree that draws its own dotted elbow lines from each
// file to its group.
#pragma once

#include <QTreeWidget>

class BranchTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
};

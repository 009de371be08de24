// The small dark toolbar that floats over the selection in the board view
// with the commands that apply to it: Group or Depth, Select in Group, Edit
// Cutout, Edit Copy Array, Duplicate, Delete and More. The user drags it by
// its handle; the view adds the dragged distance to the place it computes.
#pragma once

#include <QPoint>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

class ContextToolbar : public QWidget {
    Q_OBJECT
public:
    explicit ContextToolbar(QWidget* parent);

    QToolButton* makeButton(const QString& text);
    // Shows the buttons that apply and takes the window's actions (not owned).
    void configure(bool multi, bool depthEditable, bool hasGroup, bool isCutout, bool isArray, QAction* groupAction,
                   QAction* duplicateAction, QAction* deleteAction);
    void refreshEnabled();

    QHBoxLayout* layout = nullptr;
    QLabel* handle = nullptr;
    QToolButton* primaryButton = nullptr;
    QToolButton* selectInGroupButton = nullptr;
    QToolButton* editCutoutButton = nullptr;
    QToolButton* editArrayButton = nullptr;
    QToolButton* duplicateButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QToolButton* moreButton = nullptr;
    bool multi = false;
    bool depthEditable = false;
    bool hasGroup = false;
    QAction* groupAction = nullptr;
    QAction* duplicateAction = nullptr;
    QAction* deleteAction = nullptr;
    bool dragging = false;
    QPoint lastGlobalPos;
    // Every drag movement since the toolbar was made, summed.
    QPoint dragOffset;

signals:
    void depthClicked();
    void selectInGroupClicked();
    void editCutoutClicked();
    void editArrayClicked();
    void moreClicked(const QPoint& globalPos);

public slots:
    void onPrimary();
    void onSelectInGroup();
    void onEditCutout();
    void onEditArray();
    void onDuplicate();
    void onDelete();
    void onMore();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

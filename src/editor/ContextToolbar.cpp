/*
 * Builds a floating row of buttons and turns clicks into either a trigger of one of the window's
 * actions or a signal for the owner to handle. configure() stores the state of the selection and
 * the actions, then sets which buttons show, their text and icons, and whether they are enabled;
 * the click handlers later read those same fields. Mouse drags move the widget directly and add up
 * in dragOffset, which configure() does not reset.
 */
#include "editor/ContextToolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A global position in whole pixels, kept inside the integer range.
QPoint wholePixels(const QPointF& p)
{
    // Clamping comes before the cast because converting a double outside the int range is
    // undefined in C++. Halves round away from zero: 10.5 gives 11 and -10.5 gives -11.
    const auto whole = [](double v) {
        const double r = std::round(v);
        return int(std::clamp(r, double(INT_MIN), double(INT_MAX)));
    };
    return QPoint(whole(p.x()), whole(p.y()));
}

} // namespace

ContextToolbar::ContextToolbar(QWidget* parent) : QWidget(parent)
{
    // A QWidget subclass does not paint its style sheet background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    // Together with the same policy on each button, this keeps a click on the toolbar from taking
    // keyboard focus away from where the user was working.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral(
        "ContextToolbar { background: #2f2f33; border: 1px solid #1b1b1e; border-radius: 7px; }"
        "QToolButton { color: #f0f0f0; background: transparent; border: none;              padding: 5px 8px; "
        "font-size: 11px; }"
        "QToolButton:hover:enabled { background: rgba(255,255,255,38); border-radius: 4px; }"
        "QToolButton:disabled { color: rgba(240,240,240,90); }"
        "#ctbHandle { color: #9a9aa0; font-size: 13px; padding: 0 3px; }"));

    layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 4, 3);
    layout->setSpacing(2);

    handle = new QLabel(QStringLiteral("\u281E"), this);
    handle->setObjectName(QStringLiteral("ctbHandle"));
    handle->setToolTip(tr("Drag to move"));
    handle->setCursor(Qt::SizeAllCursor);
    // Lets a press on the handle fall through to the toolbar, whose own mouse handlers do the
    // dragging.
    handle->setAttribute(Qt::WA_TransparentForMouseEvents);

    primaryButton = makeButton(QString());
    selectInGroupButton = makeButton(tr("Select in Group"));
    selectInGroupButton->setToolTip(tr("Select all geometry inside the group"));
    editCutoutButton = makeButton(tr("Edit Cutout"));
    editCutoutButton->setToolTip(tr("Edit the cutout on this geometry"));
    editArrayButton = makeButton(tr("Edit Copy Array"));
    editArrayButton->setToolTip(tr("Change the copies arrayed from this object"));
    // These three depend on the selection and stay hidden until configure() asks for them.
    selectInGroupButton->hide();
    editCutoutButton->hide();
    editArrayButton->hide();
    duplicateButton = makeButton(QString());
    deleteButton = makeButton(QString());
    // These two show an icon only, which configure() takes from the actions; the tooltips below
    // supply the names.
    for (QToolButton* b : {duplicateButton, deleteButton}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(16, 16));
    }
    duplicateButton->setToolTip(tr("Duplicate"));
    deleteButton->setToolTip(tr("Delete"));
    moreButton = makeButton(tr("More \u2026"));

    layout->addWidget(handle);
    for (QToolButton* b : {primaryButton, selectInGroupButton, editCutoutButton, editArrayButton, duplicateButton,
                           deleteButton, moreButton})
        layout->addWidget(b);

    connect(primaryButton, &QToolButton::clicked, this, &ContextToolbar::onPrimary);
    connect(selectInGroupButton, &QToolButton::clicked, this, &ContextToolbar::onSelectInGroup);
    connect(editCutoutButton, &QToolButton::clicked, this, &ContextToolbar::onEditCutout);
    connect(editArrayButton, &QToolButton::clicked, this, &ContextToolbar::onEditArray);
    connect(duplicateButton, &QToolButton::clicked, this, &ContextToolbar::onDuplicate);
    connect(deleteButton, &QToolButton::clicked, this, &ContextToolbar::onDelete);
    connect(moreButton, &QToolButton::clicked, this, &ContextToolbar::onMore);
}

QToolButton* ContextToolbar::makeButton(const QString& text)
{
    auto* b = new QToolButton(this);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setText(text);
    return b;
}

// The action pointers are kept as they are, so the actions must outlive their use here or be
// replaced by another call. Null is allowed and leaves the button without an icon and disabled.
void ContextToolbar::configure(bool m, bool depth, bool group, bool isCutout, bool isArray, QAction* groupAct,
                               QAction* duplicateAct, QAction* deleteAct)
{
    multi = m;
    depthEditable = depth;
    hasGroup = group;
    groupAction = groupAct;
    duplicateAction = duplicateAct;
    deleteAction = deleteAct;
    // One button serves two commands, and multi wins: multi with depthEditable reads "Group",
    // depthEditable alone reads "Depth", and with neither the button is hidden.
    const bool primary = multi || depthEditable;
    primaryButton->setVisible(primary);
    if (primary)
        primaryButton->setText(multi ? tr("Group") : tr("Depth"));
    selectInGroupButton->setVisible(hasGroup);
    editCutoutButton->setVisible(isCutout);
    editArrayButton->setVisible(isArray);
    duplicateButton->setIcon(duplicateAction ? duplicateAction->icon() : QIcon());
    deleteButton->setIcon(deleteAction ? deleteAction->icon() : QIcon());
    refreshEnabled();
    // Comes last, since the fitting size depends on which buttons are now visible and on their
    // texts and icons.
    adjustSize();
}

void ContextToolbar::refreshEnabled()
{
    // The enabled states are copied at this moment and do not follow the actions, so this has to
    // be called again after an action changes. As the Depth button, with multi false, it needs no
    // action and is always enabled.
    primaryButton->setEnabled(!multi || (groupAction && groupAction->isEnabled()));
    duplicateButton->setEnabled(duplicateAction && duplicateAction->isEnabled());
    deleteButton->setEnabled(deleteAction && deleteAction->isEnabled());
}

void ContextToolbar::onPrimary()
{
    // Tests the same field that chose the label in configure(), so the click matches the text
    // shown.
    if (multi) {
        if (groupAction)
            groupAction->trigger();
        return;
    }
    emit depthClicked();
}

void ContextToolbar::onSelectInGroup()
{
    emit selectInGroupClicked();
}

void ContextToolbar::onEditCutout()
{
    emit editCutoutClicked();
}

void ContextToolbar::onEditArray()
{
    emit editArrayClicked();
}

void ContextToolbar::onDuplicate()
{
    if (duplicateAction)
        duplicateAction->trigger();
}

void ContextToolbar::onDelete()
{
    if (deleteAction)
        deleteAction->trigger();
}

void ContextToolbar::onMore()
{
    // Sends the global position of the button's lower left corner, so that a menu opened there
    // hangs just below it.
    emit moreClicked(moreButton->mapToGlobal(QPoint(0, moreButton->height())));
}

void ContextToolbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        // Global coordinates are used because the widget moves under the pointer, which would
        // shift local ones during the drag.
        lastGlobalPos = wholePixels(event->globalPosition());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ContextToolbar::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging) {
        const QPoint now = wholePixels(event->globalPosition());
        const QPoint movement = now - lastGlobalPos;
        // Updated on every move, so each step adds only the new distance. From (100, 100) to (104,
        // 97) the movement is (4, -3), applied to both the position and dragOffset.
        lastGlobalPos = now;
        dragOffset += movement;
        move(pos() + movement);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ContextToolbar::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends a drag; releasing another one meanwhile leaves it running.
    if (dragging && event->button() == Qt::LeftButton) {
        dragging = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

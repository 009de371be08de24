/*
 * A line editor placed in a tree's viewport, where a non-null editItem means an edit is in
 * progress. accept() and reject() both finish through hide(), which forgets the item.
 */
#include "library/dialogs/EditPopup.h"

#include <QKeyEvent>
#include <QTreeWidget>

EditPopup::EditPopup(QTreeWidget* tree) : QLineEdit(tree->viewport())
{
    QLineEdit::hide();
    connect(this, &QLineEdit::returnPressed, this, &EditPopup::accept);
}

bool EditPopup::exec(QTreeWidgetItem*, int, const QString&)
{
    return false;
}

void EditPopup::accept()
{
    accepted = true;
    hide();
}

void EditPopup::reject()
{
    accepted = false;
    hide();
}

void EditPopup::hide()
{
    if (editItem && hasFocus()) {
        if (QTreeWidget* tree = editItem->treeWidget())
            tree->setFocus(Qt::OtherFocusReason);
    }
    // Cleared before the widget hides, so a focus loss caused by hiding finds no edit and does not
    // accept again.
    editItem = nullptr;
    QLineEdit::hide();
}

void EditPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EditPopup::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (editItem)
        accept();
}

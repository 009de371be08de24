/*
 * Picks a screen, falling back from the parent window's to the primary one, and sets the dialog's
 * geometry there.
 */
#include "link/dialogs/CentreOnParentScreen.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void centreOnParentScreen(QDialog* dialog, const QSize& size)
{
    if (!dialog)
        return;
    QScreen* screen = nullptr;
    if (QWidget* parent = dialog->parentWidget()) {
        if (QWidget* window = parent->window())
            screen = window->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available geometry leaves out areas such as task bars and carries the screen's own
    // offset.
    dialog->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen->availableGeometry()));
}

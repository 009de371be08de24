/*
 * Asks the window for its active view on every call, keeping none.
 */
#include "mainwindow/MainFormActiveView.h"

#include "mainwindow/MainFormShell.h"
#include "views/BoardWin.h"

QWidget* MainFormActiveView::activeWin() const
{
    return m_window.activeView();
}

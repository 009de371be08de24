// The sculpting program's hand-off as the window reaches it: the end of the
// jobs at cleanup, and the window's own refusal of a context menu.
#include "mainwindow/MainForm.h"

#include "mainwindow/SculptingController.h"

void MainForm::cleanup()
{
    m_sculpting->endFennimoldJobs();
}

void MainForm::contextMenuEvent(QContextMenuEvent*) {}

/*
 * Keeps the main window's carving list hidden while a flat editing view shows, and filters out the
 * input such a view does not take. The list's visibility is read once, in the constructor;
 * setShown and the destructor both restore from that value. The window is looked up afresh each
 * time, and without one the list handling is skipped.
 */
#include "shapes/dialogs/EditWin2d.h"

#include "editor/EditorHost.h"
#include "mainwindow/MainForm.h"

#include <QEvent>
#include <QMouseEvent>

MainForm* EditWin2d::hostingWindow()
{
    EditorHost* h = EditorHost::instance();
    return h ? qobject_cast<MainForm*>(h->mainWindow()) : nullptr;
}

EditWin2d::EditWin2d(ViewArea* area, const char* name, Qt::WindowFlags flags)
    : FlatView2d<BoardEditor>(area, name, flags)
{
    // The view filters its own events, so a context menu request is stopped before its own
    // handlers see it.
    installEventFilter(this);
    if (MainForm* w = hostingWindow())
        panelWasVisible = w->sideDock().hideCarvList();
}

EditWin2d::~EditWin2d()
{
    if (MainForm* w = hostingWindow())
        w->sideDock().showCarvList(panelWasVisible);
}

bool EditWin2d::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu)
        return true;
    return FlatView2d<BoardEditor>::eventFilter(watched, event);
}

ViewObject::InputMode EditWin2d::mousePress(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        return InputTaken;
    return FlatView2d<BoardEditor>::mousePress(event);
}

void EditWin2d::setShown(bool shown)
{
    FlatView2d<BoardEditor>::setShown(shown);
    if (MainForm* w = hostingWindow())
        w->sideDock().showCarvList(shown ? false : panelWasVisible);
}

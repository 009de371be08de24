/*
 * Hides the host's carving list while this view is up and swallows context menu events. The list's
 * earlier state is read once, in the constructor, and both hiding the view and destroying it put
 * that state back. Without a registered host the list is left alone.
 */
#include "compiler/dialogs/EditWin3d.h"

#include "compiler/dialogs/VectorGroupHost.h"

#include <QEvent>

EditWin3d::EditWin3d(ViewArea* area, const char* name, Qt::WindowFlags flags) : BoardWin(area, name, flags)
{
    enableOrtho(true);
    enableRender(false);
    // The view filters its own events, so eventFilter sees them before the normal handlers do.
    installEventFilter(this);
    if (VectorGroupHost* host = VectorGroupHost::instance())
        carvListWasShown = host->hideCarvList();
}

EditWin3d::~EditWin3d()
{
    if (VectorGroupHost* host = VectorGroupHost::instance())
        host->showCarvList(carvListWasShown);
}

bool EditWin3d::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu)
        return true;
    return BoardWin::eventFilter(watched, event);
}

ViewObject::InputMode EditWin3d::mousePress(QMouseEvent* event)
{
    return BoardWin::mousePress(event);
}

void EditWin3d::setShown(bool shown)
{
    BoardWin::setShown(shown);
    if (VectorGroupHost* host = VectorGroupHost::instance())
        host->showCarvList(shown ? false : carvListWasShown);
}

bool EditWin3d::drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx,
                          float ty, float tz, const TykMath::Quaternion& rotation)
{
    return BoardWin::drawBoard(board, boardIndex, stepX, stepY, interruptible, tx, ty, tz, rotation);
}

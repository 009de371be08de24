/*
 * Starts a pan for the middle button and no drag for the others.
 */
#include "views/VectorGroupView2d.h"

#include <QMouseEvent>

VectorGroupView2d::VectorGroupView2d(ViewArea* host, const char* name, Qt::WindowFlags flags)
    : FlatView2d<BoardWin>(host, name, flags)
{
}

ViewObject::InputMode VectorGroupView2d::mousePress(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        return PanDrag;
    return NoInput;
}

void VectorGroupView2d::setShown(bool shown)
{
    // The change is announced before the widget itself appears or disappears.
    BoardWin::setShown(shown);
    setVisible(shown);
}

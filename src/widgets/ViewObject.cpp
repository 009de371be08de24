// Default input handling of a hosted view: drags that pan or zoom through the host.
#include "widgets/ViewObject.h"

#include "widgets/ViewArea.h"

#include <QMouseEvent>

ViewObject::~ViewObject() = default;

// Zero stands for an unknown size here, so a view with a drawing surface of its own overrides both
// this and viewportHeight().
int ViewObject::viewportWidth()
{
    return 0;
}

int ViewObject::viewportHeight()
{
    return 0;
}

void ViewObject::resetView() {}

int ViewObject::keyPress(QKeyEvent*)
{
    return 0;
}

bool ViewObject::keyRelease(QKeyEvent*, InputMode)
{
    return false;
}

void ViewObject::keyButtonUpdate(int) {}

ViewObject::InputMode ViewObject::mousePress(QMouseEvent*)
{
    return NoInput;
}

ViewObject::InputMode ViewObject::mouseDblPress(QMouseEvent* event)
{
    // The call is virtual: a view that overrides only mousePress() gets the same handling for a
    // double press.
    return mousePress(event);
}

bool ViewObject::mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last)
{
    const QPoint at = ViewArea::roundedPosition(event->position());
    const int dx = at.x() - last.x();
    const int dy = at.y() - last.y();
    switch (mode) {
    case PanDrag:
        if (!host)
            return false;
        host->pan(dx, dy);
        return true;
    case ZoomDrag: {
        if (!host)
            return false;
        const float scale = host->scale();
        // The zoom below divides by the scale, so a zero scale ends the drag step here.
        if (scale == 0.0f)
            return false;
        // The drag changes the scale by dy / divisor, and the host gets the ratio of new to old
        // scale. With scale 2, dy 50 and a divisor of 100 that is (0.5 + 2) / 2 = 1.25.
        host->zoom((float(dy) / host->zoomDragDivisor() + scale) / scale, true);
        return true;
    }
    case InputTaken: return true;
    // Modes a view adds itself end up here unhandled, so its override must deal with them before
    // it falls back on this one.
    default: return false;
    }
}

bool ViewObject::mouseRelease(QMouseEvent*, InputMode)
{
    return true;
}

bool ViewObject::mouseWheel(QWheelEvent*)
{
    return false;
}

bool ViewObject::overCanvas(QEvent*)
{
    return false;
}

QPixmap ViewObject::getPixmap()
{
    return {};
}

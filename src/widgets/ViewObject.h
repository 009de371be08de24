// The interface every hosted view (board views, pattern views, import and
// editor previews) implements so that a ViewArea can zoom, pan and feed it input.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class ViewArea;

class ViewObject {
public:
    // The mode a press handler returns and the host keeps until the release.
    // Views add values of their own above these (the 3-D views rotate with 5 and 6).
    using InputMode = int;
    enum : InputMode { NoInput = 0, InputTaken = 1, ZoomDrag = 3, PanDrag = 4 };

    // An object point under a child pixel, in object units; hit tells whether
    // the pixel lies on the object at all.
    struct ObjectPoint {
        int x = 0;
        int y = 0;
        int z = 0;
        bool hit = false;
    };

    virtual ~ViewObject();

    // The whole object's bounds in child pixels at that scale and pan; an
    // invalid rectangle means there is nothing to show.
    virtual QRect objectRect(float scale, int panX, int panY) = 0;
    virtual ObjectPoint objectCoord(int x, int y) = 0;
    virtual QPoint screenCoord(int x, int y) = 0;
    virtual void updateView() = 0;
    virtual void updateView(int x, int y, int w, int h) = 0;
    // The drawing surface's size when it differs from the widget's; 0 when unknown.
    virtual int viewportWidth();
    virtual int viewportHeight();
    virtual void resetView();
    // Returns the key mode, 0 when the key is not taken.
    virtual int keyPress(QKeyEvent* event);
    virtual bool keyRelease(QKeyEvent* event, InputMode mode);
    virtual void keyButtonUpdate(int modifiers);
    virtual InputMode mousePress(QMouseEvent* event);
    virtual InputMode mouseDblPress(QMouseEvent* event);
    // The default pans (mode 4), zooms (mode 3, dragging down zooms in) or
    // swallows the move (mode 1).
    virtual bool mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last);
    virtual bool mouseRelease(QMouseEvent* event, InputMode mode);
    // False lets the host zoom.
    virtual bool mouseWheel(QWheelEvent* event);
    virtual bool overCanvas(QEvent* event);
    virtual QPixmap getPixmap();

    // Set by the implementing view; the default handlers reach the host through it.
    ViewArea* host = nullptr;
};

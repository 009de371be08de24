// The host of one interactive view: zoom, pan, scroll bars, wheel and pinch
// zoom, and one uniform stream of input calls to the hosted ViewObject.
#pragma once

#include "widgets/ViewObject.h"

#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

class QNativeGestureEvent;
class QResizeEvent;
class QScrollBar;

class ViewArea : public QWidget {
    Q_OBJECT
public:
    ViewArea(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~ViewArea() override;

    virtual void show();
    virtual void childWheelEvent(QWheelEvent* event);
    virtual void childNativeGestureEvent(QNativeGestureEvent* event);

    void allowHBar(bool allow);
    void allowVBar(bool allow);
    // The child is created as a child of the host; the host filters its events.
    void setChild(QWidget* child, ViewObject* view);
    QWidget* child() const { return m_child; }
    ViewObject* view() const { return m_view; }

    void updateArea(bool redraw);
    void setMinMaxPan();
    void setMinMaxPan(const QRect& objectRect);
    void setUpdating();
    // An OpenGL view's drawing surface changed size: an unzoomed view fits again
    // at the next query.
    void onGLViewResized();
    void setWindowName(const QUrl& url);
    void resetView();
    // A null event fits now.
    void childResize(QResizeEvent* event);
    void updateView();
    void updateView(int x, int y, int w, int h);
    void updateView(const QRect& rect);

    // Fits first while the fit scale is unknown and the host is visible.
    float scale();
    float defaultScale();
    void scaleZoomExtents(float minFactor, float maxFactor);
    void zoom(float factor, bool redraw);
    // A centre with both coordinates non-negative is first brought to the middle.
    void zoom(float factor, const QPoint& centre, bool redraw);
    void pan(int dx, int dy);
    // Sets zoom and pan as they are, for views that animate them; no redraw.
    void setZoomAndPan(float scale, int panX, int panY);

    QSize sizeHint() const override;
    QPixmap getPixmap();
    ViewObject::ObjectPoint objectCoord(int x, int y);
    QPoint screenCoord(int x, int y);

    void childMousePress(QMouseEvent* event);
    void childMouseDblPress(QMouseEvent* event);
    void childMouseMove(QMouseEvent* event);
    void childMouseRelease(QMouseEvent* event);
    void childKeyPress(QKeyEvent* event);
    void childKeyRelease(QKeyEvent* event);
    void childOverCanvas(QEvent* event);
    void checkButtons(int modifiers);

    // Keeps the parent window's state and geometry to restore it later.
    void cacheGeometry();
    int applyCachedGeometry(bool keepGeometry);

    // The main window blocks input to a document tab while it works on it.
    void setInputBlocked(bool blocked) { m_inputBlocked = blocked; }
    bool inputBlocked() const { return m_inputBlocked; }

    float currentScale() const { return m_scale; }
    float minScale() const { return m_minScale; }
    float maxScale() const { return m_maxScale; }
    float knownDefaultScale() const { return m_defaultScale; }
    float zoomDragDivisor() const { return m_zoomDragDivisor; }
    // The pixels of vertical drag that add 1 to the zoom scale in the zoom
    // input mode (300 by default); a value that is not positive is ignored.
    void setZoomDragDivisor(float divisor)
    {
        if (divisor > 0.0f)
            m_zoomDragDivisor = divisor;
    }
    int panX() const { return m_panX; }
    int panY() const { return m_panY; }
    int minPanX() const { return m_minPanX; }
    int maxPanX() const { return m_maxPanX; }
    int minPanY() const { return m_minPanY; }
    int maxPanY() const { return m_maxPanY; }
    QScrollBar* horizontalBar() const { return m_hBar; }
    QScrollBar* verticalBar() const { return m_vBar; }
    ViewObject::InputMode inputMode() const { return m_inputMode; }
    bool resizePending() const { return m_resizePending; }

    // Event positions are rounded half away from zero.
    static QPoint roundedPosition(const QPointF& p);

public slots:
    void slide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool layoutChild(bool redraw);
    void fit();
    void zeroFit();
    void zoomAt(float factor, const QPointF& position);
    void trackModifiers(Qt::KeyboardModifiers modifiers);
    void keyModifier(int key, bool down);
    QRect currentObjectRect();

    // Not owned; a child deleted before the host must not leave it dangling.
    QPointer<QWidget> m_child;
    ViewObject* m_view = nullptr;
    QMetaObject::Connection m_childGone;
    QPoint m_lastPos;
    float m_zoomDragDivisor = 300.0f;
    ViewObject::InputMode m_inputMode = 0;
    int m_keyMode = 0;
    float m_scale = 0.0f;
    float m_minScale = 0.0f;
    float m_maxScale = 0.0f;
    float m_defaultScale = 0.0f;
    int m_panX = 0, m_minPanX = 0, m_maxPanX = 0;
    int m_panY = 0, m_minPanY = 0, m_maxPanY = 0;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    int m_barHeight = 0;
    int m_barWidth = 0;
    bool m_resizePending = false;
    int m_settleTimer = -1;
    bool m_barsUpdating = false;
    bool m_hShown = false;
    bool m_vShown = false;
    uint m_modifiers = 0;
    uint m_rawModifiers = 0;
    QRect m_cachedGeometry;
    int m_cachedWindowState = 0;
    bool m_geometryCached = false;
    bool m_inputBlocked = false;
};

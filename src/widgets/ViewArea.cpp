// The view host: keeps the hosted view's scale and pan with their limits, lays
// out the child and its scroll bars, and turns the child's events into calls
// on its ViewObject.
#include "widgets/ViewArea.h"
#include "geometry/Rounding.h"

#include "widgets/Cursors.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using TykMath::roundHalfAway;

// The most a pan or a pan limit may be, either way: a scroll bar takes an int
// range and shows the pan as min + max - pan, which stays an int at three
// times this. A view's rectangle can be anything (a view not shown yet, a
// huge zoom), so every sum of its corners is made in 64 bits and held here.
constexpr qint64 panLimit = qint64(1) << 28;

// The clamp comes before the cast, so narrowing to int cannot overflow.
int heldPan(qint64 v)
{
    return int(std::clamp(v, -panLimit, panLimit));
}

// A NaN is the one value unequal to itself. It would pass through the clamp, and converting it to
// an int is undefined, so it becomes a pan of 0.
int heldPan(double v)
{
    if (!(v == v))
        return 0;
    return roundHalfAway(std::clamp(v, double(-panLimit), double(panLimit)));
}

// QRect corners are inclusive, hence the 1: left 0 and right 99 give 100. QRect::width() does the
// same sum in int, which could overflow for far corners.
qint64 rectWidth(const QRect& r)
{
    return qint64(r.right()) - qint64(r.left()) + 1;
}

qint64 rectHeight(const QRect& r)
{
    return qint64(r.bottom()) - qint64(r.top()) + 1;
}

} // namespace

QPoint ViewArea::roundedPosition(const QPointF& p)
{
    return {roundHalfAway(p.x()), roundHalfAway(p.y())};
}

ViewArea::ViewArea(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setCursor(myArrowCursor ? *myArrowCursor : QCursor(Qt::ArrowCursor));
    // The bars must exist before their size hints are read below. The layoutChild call inside
    // allowHBar and allowVBar returns at once here, as there is no child yet.
    allowHBar(true);
    allowVBar(true);
    // The bar sizes are read once and then used for all layout. They stay set after a bar is
    // removed, and setChild adds them to the minimum size either way.
    m_barHeight = m_hBar->sizeHint().height();
    m_barWidth = m_vBar->sizeHint().width();
    if (minimumWidth() <= 0 || minimumHeight() <= 0)
        setMinimumSize(m_barWidth + 10, m_barHeight + 10);
    if (name && *name)
        setWindowTitle(QFileInfo(QString::fromUtf8(name)).fileName());
}

ViewArea::~ViewArea()
{
    // QWidget's destructor deletes the child widgets when the members of this class are already
    // gone. With the connection still in place, the child's destroyed signal would then write to
    // m_view.
    disconnect(m_childGone);
    if (m_child)
        m_child->removeEventFilter(this);
}

void ViewArea::show()
{
    if (!isVisible())
        QWidget::show();
}

void ViewArea::allowHBar(bool allow)
{
    if (allow) {
        // Allowing a bar twice keeps the existing one, so slide is not connected a second time.
        if (m_hBar)
            return;
        m_hBar = new QScrollBar(Qt::Horizontal, this);
        m_hBar->hide();
        connect(m_hBar, &QScrollBar::valueChanged, this, &ViewArea::slide);
    } else {
        // The pointer is cleared before layoutChild reads it. That call then gives the freed strip
        // to the child. A newly allowed bar, in contrast, stays hidden until a later setMinMaxPan
        // or setChild marks it as shown.
        delete m_hBar;
        m_hBar = nullptr;
        m_hShown = false;
    }
    layoutChild(false);
}

void ViewArea::allowVBar(bool allow)
{
    if (allow) {
        if (m_vBar)
            return;
        m_vBar = new QScrollBar(Qt::Vertical, this);
        m_vBar->hide();
        connect(m_vBar, &QScrollBar::valueChanged, this, &ViewArea::slide);
    } else {
        delete m_vBar;
        m_vBar = nullptr;
        m_vShown = false;
    }
    layoutChild(false);
}

void ViewArea::setChild(QWidget* child, ViewObject* view)
{
    if (m_child)
        m_child->removeEventFilter(this);
    // Without this, the later end of the former child would clear the pointer to the new view.
    disconnect(m_childGone);
    m_child = child;
    m_view = view;
    if (!child)
        return;
    child->installEventFilter(this);
    // The view is, as a rule, the child itself: it goes when the child goes.
    if (dynamic_cast<ViewObject*>(child) == view)
        m_childGone = connect(child, &QObject::destroyed, this, [this] { m_view = nullptr; });
    // Both bars count as shown before the object's extent is known, so the child starts with room
    // left for them. The next setMinMaxPan decides anew.
    if ((m_hBar || m_vBar) && width() > 0 && height() > 0) {
        m_hShown = m_hBar != nullptr;
        m_vShown = m_vBar != nullptr;
        layoutChild(false);
    }
    // The host's minimum size only grows here: a smaller child set later does not lower what a
    // larger one required.
    const QSize min = child->minimumSize();
    if (min.width() >= 0 && min.height() >= 0)
        setMinimumSize(std::max(minimumWidth(), min.width() + m_barWidth),
                       std::max(minimumHeight(), min.height() + m_barHeight));
}

// The limit and fit formulas treat this rectangle as unpanned and add the pan to its corners
// themselves.
QRect ViewArea::currentObjectRect()
{
    if (!m_view || m_scale <= 0.0f)
        return QRect(); // invalid: nothing to show
    return m_view->objectRect(m_scale, 0, 0);
}

void ViewArea::updateArea(bool redraw)
{
    // The limits come first, because layoutChild takes the bar values and the shown flags from
    // them.
    setMinMaxPan();
    layoutChild(redraw);
}

void ViewArea::setMinMaxPan()
{
    setMinMaxPan(currentObjectRect());
}

void ViewArea::setMinMaxPan(const QRect& r)
{
    if (!r.isValid()) {
        // These flags do not hide the bars by themselves; the next layoutChild does that.
        m_hShown = m_vShown = false;
        m_panX = m_minPanX = m_maxPanX = 0;
        m_panY = m_minPanY = m_maxPanY = 0;
        return;
    }
    const int w = m_child ? m_child->width() : 0;
    const int h = m_child ? m_child->height() : 0;
    // For a view 500 wide and an object from -100 to 100, mx is 50 and the pan runs from -50 to
    // 550. At -50 the object's right edge lies at 50, at 550 its left edge lies at 450.
    const qint64 mx = w / 10, my = h / 10;
    // At any pan inside the limits a tenth of the view stays between the
    // object's far edge and the border.
    m_minPanX = heldPan(mx - r.right());
    m_maxPanX = heldPan(w - mx - r.left());
    m_minPanY = heldPan(my - r.bottom());
    m_maxPanY = heldPan(h - my - r.top());
    // A pan already outside (after a zoom) widens the limit rather than
    // making the object jump.
    if (m_panX < m_minPanX)
        m_minPanX = m_panX;
    else if (m_panX > m_maxPanX)
        m_maxPanX = m_panX;
    if (m_panY < m_minPanY)
        m_minPanY = m_panY;
    else if (m_panY > m_maxPanY)
        m_maxPanY = m_panY;
    // A valid rectangle turns on each bar that exists, even when the object fits inside the view.
    m_hShown = m_hBar != nullptr;
    m_vShown = m_vBar != nullptr;
    // setRange may move the bar's value and so emit valueChanged. The flag makes slide return at
    // once; otherwise it would overwrite the pan with a value from half-updated bars.
    m_barsUpdating = true;
    if (m_hBar) {
        m_hBar->setRange(m_minPanX, m_maxPanX);
        // About 33 steps cross the whole range, and the added 1 keeps the step positive when both
        // limits are equal. The range -50 to 550 gives 600 / 33 + 1 = 19.
        m_hBar->setSingleStep(int((qint64(m_maxPanX) - m_minPanX) / 33 + 1));
        m_hBar->setPageStep(heldPan(rectWidth(r)));
    }
    if (m_vBar) {
        m_vBar->setRange(m_minPanY, m_maxPanY);
        m_vBar->setSingleStep(int((qint64(m_maxPanY) - m_minPanY) / 33 + 1));
        m_vBar->setPageStep(heldPan(rectHeight(r)));
    }
    m_barsUpdating = false;
}

// Places the bars, then gives the child what is left. Returns true only when the child had to be
// resized.
bool ViewArea::layoutChild(bool redraw)
{
    if (!m_child)
        return false;
    const int w = width(), h = height();
    int areaW = w, areaH = h;
    m_barsUpdating = true;
    const bool hShow = m_hShown && m_hBar;
    const bool vShow = m_vShown && m_vBar;
    if (hShow) {
        areaH = h - m_barHeight;
        // When both bars show, the horizontal one stops short of the corner, so they do not
        // overlap.
        const int right = vShow ? w - 1 - m_barWidth : w - 1;
        m_hBar->setGeometry(QRect(QPoint(0, h - m_barHeight), QPoint(right, h - 1)));
        // The bar shows the inverted pan.
        m_hBar->setValue(m_minPanX + m_maxPanX - m_panX);
        m_hBar->show();
    } else if (m_hBar && !m_hBar->isHidden()) {
        m_hBar->hide();
    }
    if (vShow) {
        areaW = w - m_barWidth;
        // The bar's lower end uses areaH, which the horizontal branch has already reduced. The
        // horizontal bar must therefore be handled first.
        m_vBar->setGeometry(QRect(QPoint(w - m_barWidth, 0), QPoint(w - 1, areaH - 1)));
        m_vBar->setValue(m_minPanY + m_maxPanY - m_panY);
        m_vBar->show();
    } else if (m_vBar && !m_vBar->isHidden()) {
        m_vBar->hide();
    }
    m_barsUpdating = false;
    // With an unchanged size no resize event follows, so a wanted redraw is asked for directly.
    // When the size changes, the redraw flag is not used.
    if (m_child->size() == QSize(areaW, areaH)) {
        if (redraw && m_view)
            m_view->updateView();
        return false;
    }
    // The resize event this raises must not rescale the object.
    setUpdating();
    m_child->resize(areaW, areaH);
    return true;
}

void ViewArea::setUpdating()
{
    // The zero timer fires once control is back in the event loop, so child resizes delivered
    // before that count as the host's own. Repeated calls share one running timer.
    m_resizePending = true;
    if (m_settleTimer < 0)
        m_settleTimer = startTimer(0, Qt::CoarseTimer);
}

void ViewArea::timerEvent(QTimerEvent* event)
{
    // A Qt timer repeats until it is killed, so this makes it fire once.
    killTimer(event->timerId());
    if (event->timerId() == m_settleTimer) {
        m_settleTimer = -1;
        m_resizePending = false;
    }
}

void ViewArea::resizeEvent(QResizeEvent*)
{
    // The layout marks the child's resize as pending, so resizing the host changes the visible
    // area but keeps an existing zoom.
    updateArea(false);
}

void ViewArea::onGLViewResized()
{
    // The exact float comparison works because the default is copied from m_scale and childResize
    // multiplies both by the same factor. A view zoomed to another scale keeps its default.
    if (m_scale == m_defaultScale)
        m_defaultScale = 0.0f;
}

void ViewArea::setWindowName(const QUrl& url)
{
    // Skipping empty parts lets a path with a trailing slash yield its last folder name. A URL
    // without a path leaves the title as it is.
    const QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        setWindowTitle(parts.last());
}

void ViewArea::resetView()
{
    // The view is reset before the fit, because fit measures the object through it. Clearing the
    // default makes the next query of a visible host fit once more and record the result.
    if (m_view)
        m_view->resetView();
    m_defaultScale = 0.0f;
    fit();
}

void ViewArea::zeroFit()
{
    // A scale of 0 means "not fitted": zoom refuses to work, currentObjectRect returns an invalid
    // rectangle and the next childResize of a showable object fits.
    m_scale = m_minScale = m_maxScale = 0.0f;
    m_panX = m_minPanX = m_maxPanX = 0;
    m_panY = m_minPanY = m_maxPanY = 0;
}

// Measures the object at scale 1, derives a scale from its pixel size, corrects that scale by
// measuring again, and then centres the object.
void ViewArea::fit()
{
    if (!m_view || !m_child) {
        zeroFit();
        return;
    }
    const QRect r1 = m_view->objectRect(1.0f, 0, 0);
    if (!r1.isValid()) {
        zeroFit();
        return;
    }
    int fw = m_view->viewportWidth();
    if (fw <= 0)
        fw = m_child->width();
    int fh = m_view->viewportHeight();
    if (fh <= 0)
        fh = m_child->height();
    // The object is to fill two thirds of the viewport.
    const auto f = [fw, fh](const QRect& r) {
        // The tighter axis decides. A viewport of 600 x 400 and an object of 100 x 100 give 600 /
        // 150 = 4 and 400 / 150 = 2.67, so 2.67 is used and the object becomes about 267 high. A
        // valid rectangle is at least one pixel wide, so the divisor is never 0.
        return std::min(float(fw) / float(3 * rectWidth(r) / 2), float(fh) / float(3 * rectHeight(r) / 2));
    };
    float scale = f(r1);
    // The view's pixel extent need not be proportional to the scale: refine twice.
    for (int i = 0; i < 2; ++i) {
        // The factor is near 1 when the last guess was right. If the rectangle turns invalid, the
        // last scale stands.
        const QRect r = m_view->objectRect(scale, 0, 0);
        if (!r.isValid())
            break;
        scale *= f(r);
    }
    const QRect r4 = m_view->objectRect(scale, 0, 0);
    m_scale = scale;
    m_minScale = scale / 10.0f;
    // Normally 40 times the fit scale is the larger. The other term keeps room to zoom in when the
    // fit scale is tiny: a viewport of 600 x 400 allows at least 4.
    m_maxScale = std::max(float(std::min(fw, fh)) / 100.0f, 40.0f * scale);
    // The midpoint of the object goes to the middle of the viewport: at a width of 600 and an
    // object from -133 to 133 the pan is 300.
    m_panX = heldPan(fw / 2 - (qint64(r4.left()) + r4.right()) / 2);
    m_panY = heldPan(fh / 2 - (qint64(r4.top()) + r4.bottom()) / 2);
    // The limits are set after the pan, since they are widened around its current value, and
    // before the layout, which shows them in the bars.
    setMinMaxPan(r4);
    layoutChild(false);
}

void ViewArea::childResize(QResizeEvent* event)
{
    if (!event) {
        fit();
        return;
    }
    if (!m_child || !m_child->isVisible())
        return;
    if (!m_view || !m_view->objectRect(1.0f, 0, 0).isValid()) {
        zeroFit();
        return;
    }
    const QSize old = event->oldSize();
    // This test stands before the one for a pending resize, so a view not fitted yet is fitted
    // even when the host itself caused the resize.
    if (m_scale == 0.0f || old.width() <= 0 || old.height() <= 0) {
        fit();
        return;
    }
    if (m_resizePending)
        return; // the host resized the child itself, e.g. to make room for a bar
    // Doubling the width from 400 to 800 at the same height doubles the area, so the factor is the
    // root of 2, about 1.41.
    const QSize now = event->size();
    // The object keeps its size relative to the area of the view.
    const float r = float(
        std::sqrt(double(now.width()) * double(now.height()) / (double(old.width()) * double(old.height()))));
    // Scale, default and zoom limits grow together, so the zoom relative to the fit and the room
    // left to each limit stay the same.
    m_scale *= r;
    if (m_defaultScale > 0.0f)
        m_defaultScale *= r;
    m_minScale *= r;
    m_maxScale *= r;
    m_panX = heldPan(double(m_panX * r));
    m_panY = heldPan(double(m_panY * r));
    setMinMaxPan();
    layoutChild(false);
}

void ViewArea::updateView()
{
    if (m_view)
        m_view->updateView();
}

void ViewArea::updateView(int x, int y, int w, int h)
{
    if (m_view)
        m_view->updateView(x, y, w, h);
}

void ViewArea::updateView(const QRect& rect)
{
    if (rect.isValid())
        updateView(rect.x(), rect.y(), rect.width(), rect.height());
}

float ViewArea::scale()
{
    // A default of 0 means that the fit scale is unknown. The fit replaces the current zoom and
    // pan; if it fails, the default stays 0 and the next query tries again.
    if (m_defaultScale == 0.0f && isVisible()) {
        fit();
        if (m_scale > 0.0f)
            m_defaultScale = m_scale;
    }
    return m_scale;
}

float ViewArea::defaultScale()
{
    if (m_defaultScale != 0.0f)
        return m_defaultScale;
    // A hidden host is not fitted; the caller gets the current scale, which may still be 0.
    if (!isVisible())
        return m_scale;
    fit();
    if (m_scale > 0.0f)
        m_defaultScale = m_scale;
    return m_scale;
}

void ViewArea::scaleZoomExtents(float minFactor, float maxFactor)
{
    // The factors apply to the present limits, so repeated calls add up until the next fit sets
    // the limits anew.
    m_minScale *= minFactor;
    m_maxScale *= maxFactor;
    if (m_scale < m_minScale)
        m_scale = m_minScale;
    else if (m_scale > m_maxScale)
        m_scale = m_maxScale;
    layoutChild(false);
}

void ViewArea::zoom(float factor, bool redraw)
{
    // Written as a negated condition, this also turns away a NaN. A positive m_scale is needed for
    // the division below.
    if (!(factor > 0.0f && m_scale > 0.0f))
        return;
    float next = factor * m_scale;
    if (next < m_minScale)
        next = m_minScale;
    else if (next > m_maxScale)
        next = m_maxScale;
    // Scaling the pan keeps the view's drawing origin (the centre of the OpenGL
    // views) fixed on screen.
    const float q = next / m_scale;
    // The pan follows the change after clamping, not the requested factor: at scale 2 with a
    // maximum of 5, a factor of 3 gives scale 5 and multiplies the pan by 2.5.
    m_scale = next;
    m_panX = heldPan(double(m_panX * q));
    m_panY = heldPan(double(m_panY * q));
    setMinMaxPan();
    layoutChild(redraw);
}

void ViewArea::zoom(float factor, const QPoint& centre, bool redraw)
{
    if (centre.x() >= 0 && centre.y() >= 0 && m_child) {
        // In a child 400 wide, a centre at x 300 changes the pan by 200 - 300 = -100, which moves
        // that point to the middle before the zoom.
        m_panX = heldPan(qint64(m_panX) + m_child->width() / 2 - centre.x());
        m_panY = heldPan(qint64(m_panY) + m_child->height() / 2 - centre.y());
    }
    zoom(factor, redraw);
}

void ViewArea::pan(int dx, int dy)
{
    const auto clamp = [](int v, int lo, int hi) {
        if (v < lo)
            return lo;
        if (v > hi)
            return hi;
        return v;
    };
    const int x = clamp(heldPan(qint64(m_panX) + dx), m_minPanX, m_maxPanX);
    const int y = clamp(heldPan(qint64(m_panY) + dy), m_minPanY, m_maxPanY);
    // Pushing against a limit changes nothing and costs no redraw.
    if (x == m_panX && y == m_panY)
        return;
    m_panX = x;
    m_panY = y;
    layoutChild(true);
}

// The pan is held to the int-safe range but not to the pan limits, and the bars stay as they are.
// A later updateArea brings limits and bars into line.
void ViewArea::setZoomAndPan(float scale, int panX, int panY)
{
    m_scale = scale;
    m_panX = heldPan(qint64(panX));
    m_panY = heldPan(qint64(panY));
}

void ViewArea::zoomAt(float factor, const QPointF& position)
{
    // At a zoom limit the call ends before the pan is shifted; otherwise the view would drift
    // without zooming.
    if (factor > 1.0f && !(m_scale < m_maxScale))
        return;
    if (factor < 1.0f && !(m_scale > m_minScale))
        return;
    if (factor == 1.0f)
        return;
    // This is the area layoutChild gives to the child, without the visible bars.
    const int w = width() - (m_vShown && m_vBar ? m_barWidth : 0);
    const int h = height() - (m_hShown && m_hBar ? m_barHeight : 0);
    const QPoint c(w / 2, h / 2);
    const QPoint m = roundedPosition(position);
    // Across a width of 400 with the pointer at 300 and a factor of 1.12, d.x is -100 and p.x is
    // 400 - 300 + 112 = 212. The pan drops by 12 before zoom scales it.
    const QPoint d = c - m;
    // To first order this keeps the object point under the pointer in place.
    const QPoint p(2 * c.x() - m.x() - roundHalfAway(d.x() * factor),
                   2 * c.y() - m.y() - roundHalfAway(d.y() * factor));
    // A large factor near an edge can make p negative: at width 400, pointer 0 and factor 3, p.x
    // is 400 - 600 = -200. The shift is then left out on both axes and the zoom is around the
    // drawing origin.
    if (p.x() >= 0 && p.y() >= 0 && m_child) {
        m_panX = heldPan(qint64(m_panX) + m_child->width() / 2 - p.x());
        m_panY = heldPan(qint64(m_panY) + m_child->height() / 2 - p.y());
    }
    zoom(factor, true);
}

void ViewArea::childWheelEvent(QWheelEvent* event)
{
    // The view has the first say; a wheel event it takes neither zooms nor updates the modifiers.
    if (m_view && m_view->mouseWheel(event))
        return;
    trackModifiers(event->modifiers());
    // One notch of 120 gives 0.88 or 1.12; rolling away from the user zooms out.
    const float factor = 1.0f - 0.001f * float(event->angleDelta().y());
    zoomAt(factor, event->position());
}

void ViewArea::childNativeGestureEvent(QNativeGestureEvent* event)
{
    if (event->gestureType() != Qt::ZoomNativeGesture) {
        // An ignored gesture makes eventFilter return false, so the child still receives it.
        event->ignore();
        return;
    }
    event->accept();
    // The gesture reports a change relative to the current size: 0.1 gives 1.1. A value of -1 or
    // less would give no positive factor and is dropped.
    const float factor = float(event->value()) + 1.0f;
    if (factor > 0.0f)
        zoomAt(factor, event->position());
}

void ViewArea::slide()
{
    if (!m_view || m_barsUpdating)
        return;
    // Undoes the inversion made in layoutChild: with limits -50 and 550, a bar value of 500 means
    // pan 0. A hidden bar is skipped, since its value may be out of date.
    if (m_hBar && !m_hBar->isHidden())
        m_panX = m_hBar->minimum() + m_hBar->maximum() - m_hBar->value();
    if (m_vBar && !m_vBar->isHidden())
        m_panY = m_vBar->minimum() + m_vBar->maximum() - m_vBar->value();
    m_view->updateView();
}

QSize ViewArea::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QWidget::sizeHint();
}

QPixmap ViewArea::getPixmap()
{
    return m_view ? m_view->getPixmap() : QPixmap();
}

ViewObject::ObjectPoint ViewArea::objectCoord(int x, int y)
{
    return m_view ? m_view->objectCoord(x, y) : ViewObject::ObjectPoint();
}

QPoint ViewArea::screenCoord(int x, int y)
{
    return m_view ? m_view->screenCoord(x, y) : QPoint(0, 0);
}

void ViewArea::trackModifiers(Qt::KeyboardModifiers modifiers)
{
    m_rawModifiers = uint(modifiers.toInt());
    const uint masked = m_rawModifiers & uint(Qt::KeyboardModifierMask);
    // The view hears of modifiers only when the masked set changes, so calling this for each mouse
    // event is cheap.
    if (masked != m_modifiers) {
        m_modifiers = masked;
        if (m_view)
            m_view->keyButtonUpdate(int(m_modifiers));
    }
}

void ViewArea::checkButtons(int modifiers)
{
    trackModifiers(Qt::KeyboardModifiers(modifiers));
}

void ViewArea::childMousePress(QMouseEvent* event)
{
    trackModifiers(event->modifiers());
    // A mode other than 0 means that an earlier press is still in progress. The start position and
    // the mode of that drag stay untouched.
    if (m_inputMode != 0) {
        event->ignore(); // a press during a drag does not reach the view
        return;
    }
    m_lastPos = roundedPosition(event->position());
    m_inputMode = m_view ? m_view->mousePress(event) : 0;
    if (m_inputMode == 0)
        event->ignore();
}

void ViewArea::childMouseDblPress(QMouseEvent* event)
{
    trackModifiers(event->modifiers());
    // Unlike a press, a double click replaces the mode even while another one is active.
    m_inputMode = m_view ? m_view->mouseDblPress(event) : 0;
}

void ViewArea::childMouseMove(QMouseEvent* event)
{
    trackModifiers(event->modifiers());
    // The view gets the previous position to measure the movement from, so m_lastPos is updated
    // only afterwards.
    const bool taken = m_view && m_view->mouseMove(event, m_inputMode, m_lastPos);
    m_lastPos = roundedPosition(event->position());
    if (!taken)
        event->ignore();
}

void ViewArea::childMouseRelease(QMouseEvent* event)
{
    trackModifiers(event->modifiers());
    // The view needs the mode the press began with, so it is cleared after the call. The release
    // of any button ends the mode.
    const bool taken = m_view && m_view->mouseRelease(event, m_inputMode);
    m_inputMode = 0;
    if (!taken)
        event->ignore();
}

void ViewArea::keyModifier(int key, bool down)
{
    uint bit = 0;
    switch (key) {
    case Qt::Key_Shift: bit = Qt::ShiftModifier; break;
    case Qt::Key_Control: bit = Qt::ControlModifier; break;
    case Qt::Key_Meta: bit = Qt::MetaModifier; break;
    // The callers pass keys from Key_Shift to Key_Alt, whose codes are consecutive, so Alt is what
    // remains here.
    default: bit = Qt::AltModifier; break;
    }
    if (down) {
        m_rawModifiers |= bit;
    } else {
        m_rawModifiers &= ~bit;
    }
    const uint masked = (down ? (m_modifiers | bit) : (m_modifiers & ~bit)) & uint(Qt::KeyboardModifierMask);
    if (masked != m_modifiers) {
        m_modifiers = masked;
        if (m_view)
            m_view->keyButtonUpdate(int(m_modifiers));
    }
}

void ViewArea::childKeyPress(QKeyEvent* event)
{
    const int key = event->key();
    // Modifier keys are not offered to keyPress; the view learns of them through keyButtonUpdate.
    if (key >= Qt::Key_Shift && key <= Qt::Key_Alt) {
        keyModifier(key, true);
        return;
    }
    // The mode is kept until the release, which hands it back to the view and clears it.
    m_keyMode = m_view ? m_view->keyPress(event) : 0;
    if (m_keyMode == 0)
        event->ignore();
}

void ViewArea::childKeyRelease(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_Shift && key <= Qt::Key_Alt) {
        keyModifier(key, false);
        return;
    }
    const bool taken = m_view && m_view->keyRelease(event, m_keyMode);
    m_keyMode = 0;
    if (!taken)
        event->ignore();
}

void ViewArea::childOverCanvas(QEvent* event)
{
    if (m_view)
        m_view->overCanvas(event);
}

bool ViewArea::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_child || watched != m_child)
        return QWidget::eventFilter(watched, event);
    if (m_inputBlocked) {
        // Only a double click gets through while the main window works on the tab.
        if (event->type() == QEvent::MouseButtonDblClick)
            childMouseDblPress(static_cast<QMouseEvent*>(event));
        return true;
    }
    // Returning true keeps the event from the child's own handlers. Keys go on to the child when
    // the view did not take them, and a resize goes on in any case, because the child must handle
    // it too.
    switch (event->type()) {
    case QEvent::MouseButtonPress: childMousePress(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonDblClick: childMouseDblPress(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseMove: childMouseMove(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonRelease: childMouseRelease(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::KeyPress: childKeyPress(static_cast<QKeyEvent*>(event)); return event->isAccepted();
    case QEvent::KeyRelease: childKeyRelease(static_cast<QKeyEvent*>(event)); return event->isAccepted();
    case QEvent::FocusIn:
    case QEvent::FocusOut: return true;
    case QEvent::Enter:
    case QEvent::Leave: childOverCanvas(event); return true;
    case QEvent::Resize: childResize(static_cast<QResizeEvent*>(event)); return false;
    case QEvent::Wheel: childWheelEvent(static_cast<QWheelEvent*>(event)); return true;
    case QEvent::NativeGesture:
        childNativeGestureEvent(static_cast<QNativeGestureEvent*>(event));
        return event->isAccepted();
    default: return false;
    }
}

void ViewArea::cacheGeometry()
{
    QWidget* parent = parentWidget();
    // Without a parent, whatever was cached before stays in force.
    if (!parent)
        return;
    m_cachedWindowState = int(parent->windowState().toInt());
    m_cachedGeometry = parent->geometry();
    m_geometryCached = true;
}

int ViewArea::applyCachedGeometry(bool keepGeometry)
{
    // The 0 for an empty cache equals the value of a normal window state, so a caller cannot tell
    // the two apart.
    if (!m_geometryCached)
        return 0;
    QWidget* parent = parentWidget();
    // A maximised window is left alone; the caller learns of that state from the returned value.
    if (parent && !(m_cachedWindowState & Qt::WindowMaximized)) {
        if (m_cachedWindowState & Qt::WindowMinimized)
            parent->showMinimized();
        else if (!keepGeometry)
            parent->setGeometry(m_cachedGeometry);
    }
    return m_cachedWindowState;
}

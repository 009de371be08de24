// The pattern preview and the store thumbnails.
#include "views/PatternWin.h"

#include "geometry/Rounding.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>

// Draws one pattern's relief and turns mouse and key input into pans, zooms and cursor changes on
// the host area. setPattern() stores the pattern together with its derived depth, and drawScene()
// centres and scales the surface with both. drawScene() also passes its matrix to pickPlane(), and
// objectCoord() reads a pick as column and row. renderStoreThumb() runs the same drawing in a
// hidden window, swapping the shared light and perspective settings for the duration of the
// render.
PatternWin::PatternWin(ViewArea* h, const char* name) : GLWin(h, name)
{
    enableOrtho(true);
    setFastStepSize(4);
    setGoodStepSize(1);
    // The framebuffer keeps its contents between paints, so what was drawn stays until something
    // draws over it or clears it.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

PatternWin::~PatternWin() = default;

int PatternWin::depthOf(const Pattern& p)
{
    if (!p.body || p.width() <= 0 || p.height() <= 0)
        return 25;
    // A rise of 0.5 at resolution 128 gives 64. A tiny rise whose product rounds to 0 falls back
    // to 25, so the result is always positive.
    const int d = TykMath::roundHalfAway(double(p.body->rise) * p.body->resolution);
    return d > 0 ? d : 25;
}

void PatternWin::setPattern(const Pattern& p)
{
    m_pattern = p;
    // drawScene() uses this stored depth and doesn't work it out again, so it has to change
    // together with m_pattern.
    m_depth = depthOf(p);
    if (isVisible())
        updateView();
}

void PatternWin::updatePattern(Pattern* p)
{
    setPattern(p ? *p : Pattern());
}

bool PatternWin::drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted)
{
    // Set before the early return, so the caller gets an answer for an empty pattern too.
    if (labelsWanted)
        *labelsWanted = false;
    // The steps below, including detach() and ensureFullRes(), go through this local P and not
    // through m_pattern.
    Pattern P = m_pattern;
    if (!P.body || P.width() <= 0 || P.height() <= 0)
        return true;
    const int W = P.width(), H = P.height(), D = m_depth;
    // Makes the separate GL_BACK materials below count when the relief is seen from behind.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // Rows run downwards and the relief is centred.
    double M[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, double(-(W / 2)), double(H / 2), double(-(D / 2)), 1};
    endDraw();
    glPushMatrix();
    // M is column-major, so its last row of four numbers is the translation. With W = 101, H = 60
    // and D = 25 the integer halves give -50, 30 and -12, and column 10, row 0 lands at x = -40, y
    // = 30.
    glMultMatrixd(M);
    pickPlane(M, 0, nullptr);
    if (highlight) {
        const float fa[4] = {1.0f, 0.1f, 0.1f, 0.5f}, fd[4] = {0.5f, 0.2f, 0.2f, 0.5f};
        const float ba[4] = {0.2f, 0.2f, 0.0f, 0.5f}, bd[4] = {0.5f, 0.2f, 0.2f, 0.5f};
        glMaterialfv(GL_FRONT, GL_AMBIENT, fa);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, fd);
        glMaterialfv(GL_BACK, GL_AMBIENT, ba);
        glMaterialfv(GL_BACK, GL_DIFFUSE, bd);
        glColor4f(1.0f, 0.1f, 0.1f, 1.0f);
        // The quad is drawn before the relief. If it wrote depth, it would hide the parts of the
        // relief lying behind it; depth writes are turned on again for the surface.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawQuadFlat(0, 0, 0, float(W), float(H), nullptr);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    const float fa[4] = {0.15f, 0.1f, 0.05f, 1}, fd[4] = {0.6f, 0.4f, 0.2f, 1};
    const float ba[4] = {0.2f, 0.1f, 0.1f, 1}, bd[4] = {0.8f, 0.4f, 0.4f, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT, fa);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, fd);
    glMaterialfv(GL_BACK, GL_AMBIENT, ba);
    glMaterialfv(GL_BACK, GL_DIFFUSE, bd);
    glColor4f(0.6f, 0.4f, 0.2f, 1);
    m_color = -1;
    // Scaling in the modelview matrix changes the length of normals, which would make the lighting
    // depend on the zoom.
    glEnable(GL_NORMALIZE);
    bool done = true;
    // A pattern in another render mode, or one without a grid, draws no surface and still counts
    // as done.
    if (P.body->renderMode == Pattern::Raster) {
        P.detach();
        // Must run before the grid is read. The surface then gets the ratio of the display depth
        // to the body's own depth, for example 50 / 200 = 0.25, with max(1, ...) guarding against
        // division by zero.
        P.body->ensureFullRes();
        if (P.body->grid)
            done = drawSurface(P.body->grid, W, H, 4, float(D) / float(std::max(1, P.body->depth)), 0, stepX, stepY, texture,
                               interruptible, interruptible, false);
    }
    glDisable(GL_NORMALIZE);
    endDraw();
    glPopMatrix();
    return done;
}

// Projects the corners of the flat footprint, not the relief's height, to find where the pattern
// would appear at the given scale and pan. The matrix applies rotation first, then scale, then
// pan, because GL applies the last multiplied matrix first. The modelview stack is restored before
// returning.
QRect PatternWin::objectRect(float scale, int x, int y)
{
    if (!m_pattern.body || m_pattern.width() <= 0 || m_pattern.height() <= 0 || !hasContext())
        return {};
    // The matrix and viewport calls below need this view's context.
    makeCurrent();
    setupProjection();
    double mv[16], pr[16];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Screen y grows downwards and GL's y upwards, hence the minus.
    glTranslated(x, -y, -m_eyeDistance);
    glScalef(scale, scale, scale);
    glMultMatrixd(m_arcBall.matrix());
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    int vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // Integer halves plus a margin of one sample: a width of 101 gives 51 on each side.
    const double hw = m_pattern.width() / 2 + 1, hh = m_pattern.height() / 2 + 1;
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    for (double cx : {-hw, hw})
        for (double cy : {-hh, hh}) {
            double wx, wy, wz;
            gluProject(cx, cy, 0, mv, pr, vp, &wx, &wy, &wz);
            minX = std::min(minX, wx);
            maxX = std::max(maxX, wx);
            minY = std::min(minY, wy);
            maxY = std::max(maxY, wy);
        }
    // gluProject() returns window positions in viewport pixels with y measured from the bottom, so
    // the viewport's own height goes along. The view height stands in when the viewport is empty.
    const int V = vp[3] > 0 ? vp[3] : viewHeight();
    return windowRect(minX, maxX, minY, maxY, V, false);
}

ViewObject::ObjectPoint PatternWin::objectCoord(int x, int y)
{
    ObjectPoint o;
    // pick() has to run first, as hits() is read only after it reports something.
    if (pick(x, y) == 0 || !m_pattern.body || m_pattern.width() <= 0)
        return o;
    // The plane's coordinates are the pattern's column and row.
    const Hit& h = hits().front();
    o.x = int(std::lround(h.point.x));
    o.y = int(std::lround(h.point.y));
    o.hit = true;
    return o;
}

QPoint PatternWin::screenCoord(int, int)
{
    return {};
}

// Shift wins over the mouse mode, as it does for the left button in mousePress(). In mode 2
// Control shows the minus cursor, matching the 0.5 zoom of a Control click. A mode outside 0 to 2
// gets the arrow.
void PatternWin::setModeCursor(int modifiers)
{
    const QCursor* c = myArrowCursor;
    if (modifiers & Qt::ShiftModifier)
        c = magZoomCursor;
    else if (mouseMode == 0)
        c = rotateCursor;
    else if (mouseMode == 1)
        c = panCursor;
    else if (mouseMode == 2)
        c = (modifiers & Qt::ControlModifier) ? magMinusCursor : magPlusCursor;
    if (c)
        setCursor(*c);
}

void PatternWin::zoomAbout(const QPoint& at, float factor)
{
    if (!host)
        return;
    // Pans the clicked point to the centre before zooming. In a view 401 wide the centre is 201,
    // so a click at x = 101 pans by 100.
    host->pan((viewWidth() + 1) / 2 - at.x(), (viewHeight() + 1) / 2 - at.y());
    host->zoom(factor, true);
}

// The right button rotates with Control and pans with Shift, whatever the mode; Control is tested
// first. A plain left press follows mouseMode, and Shift with the left button starts a zoom drag
// even when Control is held too. Combinations not handled here, such as a plain right press, go to
// the base class.
GLWin::InputMode PatternWin::mousePress(QMouseEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier, control = e->modifiers() & Qt::ControlModifier;
    const QPoint at = ViewArea::roundedPosition(e->position());
    if (e->button() == Qt::RightButton) {
        if (control) {
            if (rotateCursor)
                setCursor(*rotateCursor);
            return 5;
        }
        if (shift) {
            if (panCursor)
                setCursor(*panCursor);
            return PanDrag;
        }
    } else if (e->button() == Qt::LeftButton) {
        if (!shift && !control) {
            if (mouseMode == 2) {
                zoomAbout(at, 2.0f);
                return InputTaken;
            }
            if (mouseMode == 1) {
                if (panCursor)
                    setCursor(*panCursor);
                return PanDrag;
            }
            if (rotateCursor)
                setCursor(*rotateCursor);
            return 5;
        }
        if (shift) {
            if (magZoomCursor)
                setCursor(*magZoomCursor);
            return ZoomDrag;
        }
        if (control && mouseMode == 2) {
            zoomAbout(at, 0.5f);
            return InputTaken;
        }
    }
    return GLWin::mousePress(e);
}

bool PatternWin::mouseRelease(QMouseEvent* e, InputMode mode)
{
    // Replaces the drag's cursor with the one for the mode and the modifiers still held.
    setModeCursor(e->modifiers());
    return GLWin::mouseRelease(e, mode);
}

GLWin::InputMode PatternWin::mouseDblPress(QMouseEvent*)
{
    if (host) {
        host->resetView();
        host->updateView();
    }
    return NoInput;
}

void PatternWin::keyButtonUpdate(int modifiers)
{
    if (host && host->inputBlocked())
        return;
    setModeCursor(modifiers);
    updateView();
}

bool PatternWin::overCanvas(QEvent*)
{
    const QCursor* c = mouseMode == 0 ? rotateCursor : mouseMode == 1 ? panCursor : mouseMode == 2 ? magPlusCursor
                                                                                                   : myArrowCursor;
    if (c)
        setCursor(*c);
    return true;
}

void PatternWin::showEvent(QShowEvent* event)
{
    GLWin::showEvent(event);
    if (!m_shownOnce) {
        // Set before the grab, so a further show event during it doesn't start another. The
        // grabbed image is dropped; the call matters for the render it forces.
        m_shownOnce = true;
        grabFramebuffer();
    }
}

// Needs a running QApplication and its GUI thread, since it creates widgets and processes events.
// Other events can therefore be handled while it waits.
QImage PatternWin::renderStoreThumb(const Pattern& pattern, int size)
{
    const int s = size > 0 ? size : 1000;
    auto widget = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                                         Qt::NoDropShadowWindowHint | Qt::Tool);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    // show() makes the window count as visible without putting it on the screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->resize(s, s);
    auto* area = new ViewArea(widget.get());
    area->allowHBar(false);
    area->allowVBar(false);
    area->setGeometry(0, 0, s, s);
    auto* view = new PatternWin(area, "StoreThumb");
    area->setChild(view, view);
    view->enableTexture(false);
    view->enableRender(false);
    // Overrides the constructor's fast step of 4, so both passes sample at full density.
    view->setFastStepSize(1);
    view->setGoodStepSize(1);
    view->arcBall().setRadius(2);
    area->updateArea(false);
    widget->show();
    view->setUpdatesEnabled(false);
    // Gives the hidden window at least 250 ms of event handling (25 rounds of 10 ms) before the
    // pattern arrives; setPattern() updates the view only when it is visible.
    for (int i = 0; i < 25; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    view->setPattern(pattern);
    // Comes after setPattern(), so the view is reset with the pattern already in place.
    area->resetView();
    QCoreApplication::processEvents();

    // The shared view settings change only around the render itself, so that
    // other views never paint with them and a change made meanwhile stays.
    const int light = _lightPos, ambient = _ambientLight, perspective = _perspectiveLevel;
    _ambientLight = 2;
    _lightPos = 0;
    _perspectiveLevel = 3;
    const QPixmap pixmap = view->renderPixmap(s, s);
    _lightPos = light;
    _ambientLight = ambient;
    _perspectiveLevel = perspective;

    QImage result;
    if (!pixmap.isNull()) {
        // This format has no alpha, so translucent pixels are blended onto the black fill. If the
        // render gave a null pixmap, the result stays a null image.
        result = QImage(pixmap.size(), QImage::Format_RGB32);
        result.fill(Qt::black);
        QPainter painter(&result);
        painter.drawImage(0, 0, pixmap.toImage());
    }
    return result;
}

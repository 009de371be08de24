// A diagnostic view of tool-path points and the grooves they cut.
#include "curves/dialogs/DebugWin.h"

#include "curves/ColorWheel.h"
#include "geometry/Rounding.h"
#include "widgets/ViewArea.h"

#include <QMouseEvent>
#include <QThread>

#include <GL/gl.h>

#include <cmath>

// Draws the items of a debug model as lines, points or filled groove shapes in an OpenGL widget,
// with pan, zoom and rotation. objectRect stores the scale and pan it is given, mouseMove adds to
// the rotation, and paintGL combines them in modelView before drawScene walks the model. The
// projection is rebuilt from the widget size before painting and before measuring, so both use the
// same viewport. The model and the spare integer belong to the widget and go with it.
DebugWin::DebugWin(ViewArea* area, const char* name, Qt::WindowFlags flags)
    : QOpenGLWidget(area, flags), m_thread(QThread::currentThread())
{
    host = area;
    if (name)
        setObjectName(QString::fromLatin1(name));
    // A flat, unlit, untextured orthographic view: the points are shown as they are.
    m_ortho = true;
    m_render = false;
    m_texturing = false;
    m_surfaceFinish = 1;
    m_lighting = false;
    m_model = new DebugModel;
    m_spare = new int(0);
    ColorWheel::initColors();
}

DebugWin::~DebugWin()
{
    delete m_model;
    delete m_spare;
}

// m_thread is the thread that ran the constructor. A widget and its GL context are tied to their
// thread, so drawScene, mouseMove and objectRect give up when called from another one.
bool DebugWin::onOwnThread() const
{
    return QThread::currentThread() == m_thread;
}

void DebugWin::initializeGL()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
}

void DebugWin::resizeGL(int, int)
{
    setupProjection();
    if (host)
        host->onGLViewResized();
}

void DebugWin::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setupProjection();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m_projection.constData());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView(m_scale, m_panX, m_panY).constData());
    bool handled = false;
    drawScene(0, 0, false, &handled);
}

void DebugWin::setupProjection()
{
    // At least one pixel each way: a size of 0 would give the orthographic box no extent and the
    // perspective ratio a zero divisor.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    m_projection.setToIdentity();
    // One unit is one pixel with the origin in the middle: a width of 800 spans -400 to 400.
    if (m_ortho)
        m_projection.ortho(-w / 2.0f, w / 2.0f, -h / 2.0f, h / 2.0f, 1.0f, 10000.0f);
    else
        m_projection.perspective(30.0f, float(w) / float(h), 1.0f, 10000.0f);
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    m_viewport[2] = w;
    m_viewport[3] = h;
}

QMatrix4x4 DebugWin::modelView(float scale, int x, int y) const
{
    QMatrix4x4 m;
    // The calls apply to a point in reverse order: rotation, then scale, then this shift. Pan
    // therefore stays in screen pixels in the orthographic view, whatever the scale.
    m.translate(float(x), float(-y), float(-m_distance));
    m.scale(scale, -scale, scale);
    m.rotate(m_rotation);
    return m;
}

bool DebugWin::drawScene(int, int, bool, bool* handled)
{
    if (handled)
        *handled = false;
    if (!onOwnThread())
        return false;
    glPushMatrix();
    // Undoes the y flip of modelView, so in an unrotated view model y grows upwards.
    glScalef(1, -1, 1);
    // Items leave no depth behind, so an earlier one cannot hide a later one through the depth
    // test.
    glDepthMask(GL_FALSE);
    const double k = m_model->grooveFactor();
    // Points grow more slowly than the zoom: scale 4 gives size 2, scale 100 gives 10. The max
    // keeps a negative scale away from the square root.
    const float pointSize = std::sqrt(std::max(m_scale, 0.0f));
    auto fillPolygon = [](const QList<TykMath::Point3d>& polygon) {
        glBegin(GL_POLYGON);
        for (const TykMath::Point3d& p : polygon)
            glVertex3d(p.x, p.y, p.z);
        glEnd();
    };
    for (const DebugModelItem* item : m_model->items) {
        if (!item)
            continue;
        // Line and point state must be set before glBegin, as OpenGL rejects these calls between
        // glBegin and glEnd.
        glLineWidth(item->lineWidth);
        glLineStipple(item->stippleFactor, item->stipplePattern);
        glColor4fv(item->color);
        glPointSize(pointSize);
        const QList<DebugVertex*>& v = item->vertices;
        // Bands win when an item has both flags. Each neighbouring pair of vertices gives one
        // polygon, so n vertices make n - 1 and a single vertex draws nothing.
        if (item->bands) {
            for (qsizetype i = 1; i < v.size(); ++i)
                fillPolygon(DebugModelItem::bandPolygon(*v[i - 1], *v[i], k));
        } else if (item->halfDiscs) {
            for (const DebugVertex* r : v) {
                const QList<TykMath::Point3d> disc = DebugModelItem::halfDisc(*r, k);
                if (!disc.isEmpty())
                    fillPolygon(disc);
            }
        } else {
            glBegin(static_cast<GLenum>(item->glMode()));
            for (const DebugVertex* r : v)
                glVertex3f(r->x, r->y, r->z);
            glEnd();
        }
    }
    // glClear obeys the depth mask, so without this the next paintGL could not clear the depth
    // buffer.
    glDepthMask(GL_TRUE);
    glPopMatrix();
    return true;
}

// The returned mode decides what a following drag does: 5 selects the rotation in mouseMove, and
// other modes are passed on to ViewObject::mouseMove.
ViewObject::InputMode DebugWin::mousePress(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        resetView();
        updateView();
        return 0;
    case Qt::RightButton: return PanDrag;
    case Qt::MiddleButton: return 5;
    default: return 0;
    }
}

bool DebugWin::mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last)
{
    if (!onOwnThread())
        return false;
    if (mode == 5) {
        // Rotation: a drag across turns about the screen's y axis, a drag down
        // about its x axis, half a degree per pixel.
        const QPoint at = event->position().toPoint();
        const QPoint d = at - last;
        // The new turn stands left of m_rotation and so acts after the earlier ones, about the
        // screen's axes; on the right it would turn about the model's own axes.
        m_rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, d.x() * 0.5f) *
                     QQuaternion::fromAxisAndAngle(1, 0, 0, d.y() * 0.5f) * m_rotation;
        updateView();
        return true;
    }
    return ViewObject::mouseMove(event, mode, last);
}

ViewObject::InputMode DebugWin::mouseDblPress(QMouseEvent*)
{
    return 0;
}

QRect DebugWin::objectRect(float scale, int x, int y)
{
    if (!onOwnThread())
        return QRect();
    m_scale = scale;
    m_panX = x;
    m_panY = y;
    const TykMath::Rect2d box = m_model->getBoundingBox();
    setupProjection();
    const QMatrix4x4 m = m_projection * modelView(scale, x, y);
    auto project = [&](double px, double py) {
        const QVector3D ndc = m.map(QVector3D(float(px), float(py), 0));
        // Maps -1..1 to viewport pixels: with a width of 800, x = 0.5 lands at 600.
        return QPointF(m_viewport[0] + m_viewport[2] * (ndc.x() + 1) / 2.0,
                       m_viewport[1] + m_viewport[3] * (ndc.y() + 1) / 2.0);
    };
    const QPointF a = project(box.x1, box.y1);
    const QPointF b = project(box.x2, box.y2);
    // Projection can swap the order of the corners, since modelView flips y, so they are sorted
    // again.
    const int x1 = TykMath::roundHalfAway(std::min(a.x(), b.x()));
    const int x2 = TykMath::roundHalfAway(std::max(a.x(), b.x()));
    const int y1 = TykMath::roundHalfAway(std::min(a.y(), b.y()));
    const int y2 = TykMath::roundHalfAway(std::max(a.y(), b.y()));
    const int h = m_viewport[3];
    // GL rows count up from the bottom, widget rows down from the top: with h = 100, rows 20 to 80
    // become 19 to 79.
    return QRect(QPoint(x1, h - 1 - y2), QPoint(x2, h - 1 - y1));
}

ViewObject::ObjectPoint DebugWin::objectCoord(int, int)
{
    ObjectPoint p;
    p.hit = true;
    return p;
}

QPoint DebugWin::screenCoord(int, int)
{
    return QPoint(0, 0);
}

void DebugWin::updateView()
{
    update();
}

void DebugWin::updateView(int x, int y, int w, int h)
{
    update(x, y, w, h);
}

// Clears the rotation only, leaving scale and pan, and asks for no repaint; mousePress calls
// updateView afterwards for that.
void DebugWin::resetView()
{
    m_rotation = QQuaternion();
}

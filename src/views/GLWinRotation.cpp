// View rotation: the base mouse handlers (arcball, pan, zoom), animated turns to
// a face, and the view cube in the upper left corner with its face picking.
#include "views/GLWin.h"

#include "views/FaceUtil.h"
#include "widgets/ViewArea.h"

#include <QMouseEvent>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// Half the cube's edge. Drawing and face picking both use it, so the visible faces and the
// sensitive areas change together.
constexpr double CubeHalf = 37.5;

} // namespace

// Turns a widget position, in logical pixels from the top, into device pixels from the bottom as
// GL counts them. At ratio 2 and height 100, y = 10 becomes 200 - 20 - 1 = 179. The height is
// rounded as in drawOverlay(), so the result matches the stored cube viewport.
QPoint GLWin::toDevice(const QPoint& p)
{
    const double r = devicePixelRatioF();
    const int x = int(p.x() * r + 0.5);
    const int y = int(viewHeight() * r + 0.5) - int(p.y() * r + 0.5) - 1;
    return {x, y};
}

// Mode 5 means a rotation is armed but has not moved yet; mouseMove() turns it into 6 once the
// ball is grabbed. Whether the press hit the cube is kept for the whole drag, even when the
// pointer leaves it.
GLWin::InputMode GLWin::mousePress(QMouseEvent* e)
{
    m_pressPos = m_lastPos = ViewArea::roundedPosition(e->position());
    m_pressOnCube = m_cubeShown && pickFace(toDevice(m_pressPos)) >= 0;
    const Qt::MouseButton button = e->button();
    if (button == Qt::MiddleButton)
        return e->modifiers() & Qt::ShiftModifier ? InputMode(PanDrag) : InputMode(5);
    if (button == Qt::RightButton && (e->modifiers() & Qt::ControlModifier))
        return 5;
    if (button == Qt::LeftButton && m_pressOnCube)
        return 5;
    return ViewObject::mousePress(e);
}

bool GLWin::mouseMove(QMouseEvent* e, InputMode& mode, const QPoint& pressPoint)
{
    m_lastPos = ViewArea::roundedPosition(e->position());
    if (mode != 5 && mode != 6)
        return ViewObject::mouseMove(e, mode, pressPoint);
    int w = viewWidth(), h = viewHeight();
    if (m_pressOnCube) {
        const double r = devicePixelRatioF();
        // The stored viewport is in device pixels and the mouse position in logical ones, so 300
        // at ratio 2 becomes 150.
        w = int(m_cubeViewport[2] / r + 0.5);
        h = int(m_cubeViewport[3] / r + 0.5);
    }
    if (mode == 5) {
        // Grabs at the press position and not at the current one, so the movement up to this first
        // event counts towards the turn.
        m_arcBall.grab(m_pressPos.x(), m_pressPos.y(), w, h);
        mode = 6;
    }
    m_arcBall.drag(m_lastPos.x(), m_lastPos.y(), w, h);
    if (host)
        host->updateArea(false);
    update();
    return true;
}

bool GLWin::mouseRelease(QMouseEvent* e, InputMode mode)
{
    m_lastPos = ViewArea::roundedPosition(e->position());
    // The mouse never moved in mode 5, so the ball was not grabbed and there is nothing to
    // release.
    if (mode == 5)
        return true;
    if (mode == 6) {
        m_arcBall.release();
        return true;
    }
    return ViewObject::mouseRelease(e, mode);
}

// Jumps straight to the face without the animation of setFaceQuat(). The result is 0 in each case,
// so a double click starts no drag.
GLWin::InputMode GLWin::mouseDblPress(QMouseEvent* e)
{
    if (!m_cubeShown)
        return 0;
    const QPoint d = toDevice(ViewArea::roundedPosition(e->position()));
    const int* vp = m_cubeViewport;
    if (d.x() < vp[0] || d.x() >= vp[0] + vp[2] || d.y() < vp[1] || d.y() >= vp[1] + vp[3])
        return 0;
    const int face = pickFace(d);
    if (face >= 0) {
        m_arcBall.setRotation(FaceUtil::calcFaceQuat(FaceUtil::Face(face)));
        update();
    }
    return 0;
}

// Changes the rotation alone, at once. Zoom and pan stay, and no repaint is requested, so that is
// left to the caller.
void GLWin::resetView()
{
    m_arcBall.setRotation(TykMath::Quaternion(1, 0, 0, 0));
}

// Faces count from 1 to 6 here, while pickFace() returns 0 to 5, so the two numbers are not
// interchangeable. Another value turns to the unrotated view. The quaternions have the scalar part
// first: {s, -s, 0, 0} is a quarter turn about x.
void GLWin::setFace(int face)
{
    const double s = std::sqrt(0.5);
    TykMath::Quaternion q(1, 0, 0, 0);
    switch (face) {
    case 1: q = {0, 0, s, s}; break;
    case 2: q = {0.5, -0.5, 0.5, 0.5}; break;
    case 3: q = {0, 1, 0, 0}; break;
    case 4: q = {s, -s, 0, 0}; break;
    case 5: q = {-0.5, 0.5, 0.5, 0.5}; break;
    case 6: q = {-0.92, 0.26, 0.26, 0.14}; break;
    default: break;
    }
    setFaceQuat(q);
}

void GLWin::stopFlip()
{
    if (m_flipTimer)
        killTimer(m_flipTimer);
    m_flipTimer = 0;
}

// Turns to the target in n equal steps while zoom moves to the host's default scale and pan to
// zero. With n = 10, a scale going from 1 to 2 and a pan of 50, a step adds 0.1 and -5. Without a
// host just the rotation is animated.
void GLWin::setFaceQuat(const TykMath::Quaternion& target)
{
    const TykMath::Quaternion current = m_arcBall.rotation();
    const float z0 = host ? host->currentScale() : 0.0f;
    const float z1 = host ? host->defaultScale() : 0.0f;
    const int px = host ? host->panX() : 0, py = host ? host->panY() : 0;
    const TykMath::Quaternion delta = target.minDistance(current);
    const int n = ArcBall::smoothSteps(delta);
    // Ends a turn still running before its timer id is overwritten. The new turn starts from the
    // rotation reached so far.
    stopFlip();
    // Too small a turn to animate goes to the target directly. This also keeps n = 0 away from the
    // divisions below.
    if (n < 2) {
        if (host)
            host->setZoomAndPan(z1, 0, 0);
        m_arcBall.setRotation(target);
        if (host)
            host->updateArea(false);
        update();
        return;
    }
    m_flipSteps = n;
    m_flipStep = 0;
    m_flipQuat = current;
    m_flipQuatStep = delta;
    m_flipQuatStep /= double(n);
    m_flipTarget = target;
    m_flipZoom = z0;
    m_flipZoomStep = (z1 - z0) / float(n);
    m_flipZoomTarget = z1;
    m_flipPanX = float(px);
    m_flipPanY = float(py);
    m_flipPanStepX = -float(px) / float(n);
    m_flipPanStepY = -float(py) / float(n);
    // One step per 16 ms, so 30 steps take about half a second.
    m_flipTimer = startTimer(16);
}

// Progress is counted in calls, not in time: ticks that timerEvent() drops during painting delay
// the turn but lose no step.
void GLWin::stepFaceFlip()
{
    ++m_flipStep;
    if (m_flipStep < m_flipSteps) {
        m_flipQuat += m_flipQuatStep;
        // Adding straight steps leaves the unit sphere: halfway from (1, 0, 0, 0) to (0, 1, 0, 0)
        // the length is about 0.71. Without this the value would no longer be a pure rotation.
        m_flipQuat.normalize();
        m_flipZoom += m_flipZoomStep;
        m_flipPanX += m_flipPanStepX;
        m_flipPanY += m_flipPanStepY;
        if (host)
            host->setZoomAndPan(m_flipZoom, int(m_flipPanX), int(m_flipPanY));
        m_arcBall.setRotation(m_flipQuat);
        update();
        return;
    }
    stopFlip();
    // The last step sets the stored targets instead of adding once more, so rounding from the
    // steps before does not remain.
    if (host)
        host->setZoomAndPan(m_flipZoomTarget, 0, 0);
    m_arcBall.setRotation(m_flipTarget);
    if (host)
        host->updateArea(false);
    update();
}

// Side of the cube's square in device pixels: a quarter of the view height, but at least 150
// logical pixels. At ratio 2 a height of 1000 gives 500, and a height of 400 gives 300 instead of
// 200.
int GLWin::cubeSize(int viewHeight, double ratio)
{
    const int vh = int(viewHeight * ratio + 0.5);
    return std::max(int(150.0 * ratio + 0.5), vh / 4);
}

// The planes are stored for the unrotated cube. The rotation comes in through m_cubeModelview when
// picking, so turning the view does not make the list stale.
void GLWin::buildCubePicklist()
{
    m_cubeFaces.clear();
    for (int face = 0; face < 6; ++face) {
        double m[16];
        FaceUtil::calcFaceMatrix(m, FaceUtil::Face(face), TykMath::Quaternion(1, 0, 0, 0),
                                 TykMath::Vector3d(0.0, 0.0, CubeHalf));
        m_cubeFaces.push_back({face, FaceUtil::calcPlane(m)});
    }
    m_cubeDirty = false;
}

// Expects device pixels from the bottom, as toDevice() returns them, and gives -1 when no face is
// hit. The matrices are those saved by the last drawOverlay(), so the answer fits the cube as last
// drawn.
int GLWin::pickFace(const QPoint& d)
{
    if (m_cubeDirty || m_cubeFaces.empty())
        buildCubePicklist();
    Point3d<double> nearP, farP;
    gluUnProject(d.x(), d.y(), 0.0, m_cubeModelview, m_cubeProjection, m_cubeViewport, &nearP.x, &nearP.y, &nearP.z);
    gluUnProject(d.x(), d.y(), 1.0, m_cubeModelview, m_cubeProjection, m_cubeViewport, &farP.x, &farP.y, &farP.z);
    const Point3d<double> dir = farP - nearP;
    int best = -1;
    double bestDistance = 0.0;
    for (const CubeFace& f : m_cubeFaces) {
        const Point3d<double> n = f.plane.normal();
        const double denom = n.dot(dir);
        // The ray runs parallel to this face, and the division below would have no result.
        if (denom == 0.0)
            continue;
        const double t = -f.plane.distance(nearP) / denom;
        const Point3d<double> p = nearP + dir * t;
        double u = 0, v = 0;
        // Picks the two coordinates that vary within the face. Since the limits are symmetric, the
        // signs do not affect the test.
        switch (f.face) {
        case 0: u = p.x, v = p.y; break;
        case 1: u = p.x, v = -p.z; break;
        case 2: u = p.z, v = p.y; break;
        case 3: u = -p.x, v = p.y; break;
        case 4: u = p.x, v = p.z; break;
        default: u = -p.z, v = p.y; break;
        }
        if (u < -CubeHalf || u > CubeHalf || v < -CubeHalf || v > CubeHalf)
            continue;
        const double distance = (p - nearP).length2();
        // A ray through the cube meets one face going in and another coming out; the smaller
        // distance keeps the one in front.
        if (best < 0 || distance < bestDistance) {
            best = f.face;
            bestDistance = distance;
        }
    }
    return best;
}

bool GLWin::inCube(const QPoint& widgetPos)
{
    return m_cubeShown && pickFace(toDevice(widgetPos)) >= 0;
}

namespace {

void cubeFaces()
{
    const float h = float(CubeHalf);
    // Corners run counter-clockwise seen from outside, matching the normals. The rows are not in
    // the face order of pickFace(): row 1 is the negative z side, while face 1 there lies in x and
    // z.
    const struct {
        float n[3];
        float v[4][3];
    } faces[6] = {
        {{0, 0, 1}, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}},
        {{0, 0, -1}, {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}},
        {{1, 0, 0}, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}},
        {{-1, 0, 0}, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}},
        {{0, 1, 0}, {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}},
        {{0, -1, 0}, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}},
    };
    const float ambient[4] = {0.25f, 0.3f, 1.0f, 0.15f};
    // With lighting on, GL takes the alpha from the diffuse colour, so the faces blend at 0.5 and
    // the ambient alpha has no effect.
    const float diffuse[4] = {0.6f, 0.6f, 0.6f, 0.5f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    for (const auto& f : faces) {
        glBegin(GL_POLYGON);
        glNormal3fv(f.n);
        for (const auto& v : f.v)
            glVertex3fv(v);
        glEnd();
    }
}

// Builds a shaft and a cone along positive z, 54.75 long in total, and leaves the matrix as it
// was. The disk is turned over so that its outer side faces back and closes the base of the cone.
void arrow(GLUquadric* q)
{
    gluCylinder(q, 1.0, 1.0, 48.75, 16, 1);
    glPushMatrix();
    glTranslated(0.0, 0.0, 48.75);
    gluCylinder(q, 3.0, 0.0, 6.0, 16, 1);
    glRotated(180.0, 1.0, 0.0, 0.0);
    gluDisk(q, 0.0, 3.0, 16, 1);
    glPopMatrix();
}

} // namespace

void GLWin::drawOverlay()
{
    const double r = devicePixelRatioF();
    const int vh = int(viewHeight() * r + 0.5), vw = int(viewWidth() * r + 0.5);
    const int size = cubeSize(viewHeight(), r);
    // GL counts from the bottom, so the upper left corner is at vh - size: 600 for a view of 800
    // and a cube of 200. A view lower than the cube starts at 0.
    const int vx = 0, vy = vh < size ? 0 : std::max(vh - size, 0);
    glViewport(vx, vy, std::min(size, vw), std::min(size, vh));

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One cube unit equals one logical pixel: size 300 at ratio 2 gives 75. The cube's half
    // diagonal is about 65, so its corners stay inside at any rotation.
    const double half = size / (2.0 * r);
    glOrtho(-half, half, -half, half, -5000.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moves the cube close to the near plane, to a window depth of about 0.1 in the default range.
    // The scene's depth values are still in the buffer and would otherwise cut into it.
    glTranslated(0.0, 0.0, 4000.0);
    if (m_cubeDirty)
        buildCubePicklist();
    glMultMatrixd(m_arcBall.matrix());

    setLighting(true);
    // Without depth writes the front faces do not hide the axes drawn inside the cube afterwards.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    cubeFaces();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    setLighting(false);

    GLUquadric* q = gluNewQuadric();
    if (q) {
        gluQuadricNormals(q, GLU_SMOOTH);
        gluQuadricOrientation(q, GLU_OUTSIDE);
        gluQuadricDrawStyle(q, GLU_FILL);
        // The axes start off centre so that the shafts, 48.75 long, span -24.375 to 24.375. The
        // tips end at 30.375, inside the faces at 37.5.
        const double c = -24.375;
        glPushMatrix();
        glTranslated(c, c, c);
        setColor(Yellow, true);
        gluSphere(q, 4.0, 16, 16);
        // The arrow is built along z and turned into place. Normally red points along x and green
        // along y; with m_fourthAxisCube the two swap. Blue needs no turn.
        const struct {
            Color color;
            double angle, ax, ay;
        } arrows[3] = {
            {Red, m_fourthAxisCube ? -90.0 : 90.0, m_fourthAxisCube ? 1.0 : 0.0, m_fourthAxisCube ? 0.0 : 1.0},
            {Green, m_fourthAxisCube ? 90.0 : -90.0, m_fourthAxisCube ? 0.0 : 1.0, m_fourthAxisCube ? 1.0 : 0.0},
            {Blue, 0.0, 0.0, 0.0},
        };
        for (const auto& a : arrows) {
            setColor(a.color, true);
            glPushMatrix();
            if (a.angle != 0.0)
                glRotated(a.angle, a.ax, a.ay, 0.0);
            arrow(q);
            glPopMatrix();
        }
        glPopMatrix();
        gluDeleteQuadric(q);
    }

    // Saved while the cube's viewport and matrices are still current, for pickFace() to unproject
    // with. Just the viewport is set back afterwards; preparePass() sets up the matrices again for
    // the next pass.
    glGetIntegerv(GL_VIEWPORT, m_cubeViewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, m_cubeModelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m_cubeProjection);
    glViewport(0, 0, vw, vh);
    endDraw();
    setColor(White, true);
}

// Turns bounds with y up into a rectangle with y down, so the largest y becomes the top row: at
// height 100, y from 10 to 30 gives rows 69 to 89, both included. NaN or infinite bounds return a
// null rectangle.
QRect GLWin::windowRect(double minX, double maxX, double minY, double maxY, int height, bool nearest)
{
    // A tenth of the int range: room for the sums and differences a fit and
    // a pan make of the corners.
    constexpr double limit = 200'000'000.0;
    double b[4] = {minX, maxX, minY, maxY};
    for (double& v : b) {
        if (!std::isfinite(v))
            return {};
        // Converting a double outside the int range is undefined, so the clamp has to come before
        // the conversions.
        v = std::clamp(v, -limit, limit);
    }
    const auto column = [nearest](double x) { return nearest ? int(std::lround(x)) : int(x); };
    const auto row = [nearest, height](double y) {
        return nearest ? height - 1 - int(std::lround(y)) : int(height - 1 - y);
    };
    return QRect(QPoint(column(b[0]), row(b[3])), QPoint(column(b[1]), row(b[2])));
}

// Measures where the points would appear at the given scale and pan under the current rotation,
// without drawing. The modelview is put back, but the projection is replaced by setupProjection().
// No context or no points gives a null rectangle.
QRect GLWin::arcBallScreenRect(float scale, int dx, int dy, const std::vector<std::array<double, 3>>& points)
{
    if (!hasContext() || points.empty())
        return {};
    makeCurrent();
    setupProjection();
    double mv[16], pr[16];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // GL applies the last call first: points are rotated, scaled, then shifted. Pan counts
    // downwards, hence the negated dy.
    glTranslated(dx, -dy, -m_eyeDistance);
    glScalef(scale, scale, scale);
    glMultMatrixd(m_arcBall.matrix());
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    int vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const auto& p : points) {
        double wx = 0, wy = 0, wz = 0;
        gluProject(p[0], p[1], p[2], mv, pr, vp, &wx, &wy, &wz);
        minX = std::min(minX, wx);
        maxX = std::max(maxX, wx);
        minY = std::min(minY, wy);
        maxY = std::max(maxY, wy);
    }
    const int H = viewHeight() > 0 ? viewHeight() : height();
    return windowRect(minX, maxX, minY, maxY, H, true);
}

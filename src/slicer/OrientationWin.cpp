/*
 * Draws a translucent cube with three axis arrows and lets the mouse turn it through an arc ball,
 * which holds the rotation that the handlers share. A press only notes the position, the first
 * move grabs the ball, and that move and later ones drag it and send orientationChanged. A double
 * press finds the face under the pointer with getSelectedFace() and snaps to the nearest square
 * view of it from squareModel(). setRotation() changes the same state from outside without sending
 * the signal, so a slot can call it without looping.
 */
#include "slicer/OrientationWin.h"

#include "geometry/Vector3d.h"
#include "views/FaceUtil.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QMouseEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

void cubeMaterial(GLenum what, float r, float g, float b, float a)
{
    const float v[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT, what, v);
}

// The corners by their signs, and the quads with their outward normals.
constexpr float Corner[8][3] = {{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},   {0.5f, 0.5f, 0.5f},
                                {-0.5f, 0.5f, 0.5f},  {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f},
                                {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f}};
// Each face of the cube as four corners of the table above.
constexpr int Quad[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {3, 2, 6, 7},
                            {4, 5, 1, 0}, {1, 5, 6, 2}, {4, 0, 3, 7}};
constexpr float QuadNormal[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};

// A shaft along +z from the origin and a cone with its base disc at its end.
void axisArrow(GLUquadric* q, float zoom)
{
    // Radii and cone shrink as zoom grows, while the shaft keeps its length of 0.65 cube units: at
    // zoom 100 the shaft's radius is 0.01 and the cone is 0.03 in radius and 0.06 long.
    gluCylinder(q, 1.0 / zoom, 1.0 / zoom, 0.65, 16, 16);
    glPushMatrix();
    glTranslated(0, 0, 0.65);
    gluCylinder(q, 3.0 / zoom, 0.0, 6.0 / zoom, 16, 16);
    glRotated(180, 1, 0, 0);
    gluDisk(q, 0, 3.0 / zoom, 16, 16);
    glPopMatrix();
}

} // namespace

OrientationWin::OrientationWin(ViewArea* area, const char* name, Qt::WindowFlags flags)
    : GLWin(area, name, flags)
{
    enableOrtho(true);
    enableRender(false);
    enableTexture(true);
    GLWin::_ambientLight = 2;
    GLWin::_lightPos = 0;
    setSurfaceProperties(SemiGloss);
    // GL texturing and lighting start off: the state caches say so until a
    // context exists and drawScene turns lighting on.
    m_labelFont.setPointSize(12);
    m_labelFont.setWeight(QFont::Weight(600));
    if (rotateCursor)
        setCursor(*rotateCursor);
}

OrientationWin::~OrientationWin() = default;

void OrientationWin::setRotation(const TykMath::Quaternion& rotation)
{
    m_arcBall.setRotation(rotation);
    update();
}

void OrientationWin::resetView()
{
    GLWin::resetView();
    updateView();
}

TykMath::Quaternion OrientationWin::calcFaceQuat(Face face)
{
    TykMath::Quaternion q(1, 0, 0, 0);
    switch (face) {
    case 1: q *= TykMath::Quaternion::rotationDegrees(90, 1, 0, 0); break;
    case 2: q *= TykMath::Quaternion::rotationDegrees(90, 0, 1, 0); break;
    case 3: q *= TykMath::Quaternion::rotationDegrees(180, 0, 1, 0); break;
    case 4: q *= TykMath::Quaternion::rotationDegrees(-90, 1, 0, 0); break;
    case 5: q *= TykMath::Quaternion::rotationDegrees(-90, 0, 1, 0); break;
    default: break;
    }
    return q;
}

void OrientationWin::calcFaceMatrix(double* out, Face face, const TykMath::Quaternion& q)
{
    // The quaternion's matrix comes row by row and GL takes columns: the face
    // helper transposes it, so the frame turns as the quaternion maps points.
    const TykMath::Quaternion turn = calcFaceQuat(face) * q;
    // The face is already folded into turn, hence the fixed Face0; the offset of 0.5 is half the
    // unit cube's side.
    FaceUtil::calcFaceMatrix(out, FaceUtil::Face0, turn, TykMath::Vector3d(0, 0, 0.5));
    // Elements 4 to 7 are the second column in GL's order, so this flips the plane's y axis.
    for (int i = 4; i < 8; ++i)
        out[i] = -out[i];
}

TykMath::Quaternion OrientationWin::squareModel(Face face, TykMath::Quaternion current)
{
    const TykMath::Quaternion R = TykMath::Quaternion::rotationDegrees(90, 0, 0, 1);
    TykMath::Quaternion candidate = calcFaceQuat(face);
    TykMath::Quaternion best = candidate;
    TykMath::Quaternion d = candidate;
    d -= current;
    double bestDistance = d.magnitude2();
    // q and -q are the same rotation but lie far apart as four numbers. Eight quarter turns go
    // round twice and so reach all four square views in both signs: for face 0 and a current of
    // (-1, 0, 0, 0), step 4 matches while step 0 is the farthest.
    for (int k = 1; k < 8; ++k) {
        candidate = R * candidate;
        d = candidate;
        d -= current;
        const double distance = d.magnitude2();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

int OrientationWin::getSelectedFace(int x, int y)
{
    pickClear();
    m_recordPicks = true;
    const TykMath::Quaternion identity(1, 0, 0, 0);
    for (Face face = 0; face < 6; ++face) {
        double m[16];
        calcFaceMatrix(m, face, identity);
        // The face number travels in the data pointer; face 0 becomes a null pointer, so null data
        // still names a face.
        pickPlane(m, FacePick, reinterpret_cast<void*>(intptr_t(face)));
    }
    int answer = -1;
    pick(x, y);
    // The base lists hits farthest first: walk from the viewer's side.
    const auto& list = hits();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const double u = it->point.x, v = it->point.y;
        // A hit outside the square is passed over and the next one behind it is tried; the answer
        // stays -1 when none fits.
        if (u >= -FaceMargin && u < FaceMargin && v >= -FaceMargin && v < FaceMargin) {
            answer = int(reinterpret_cast<intptr_t>(pickObjects()[size_t(it->object)].data));
            break;
        }
    }
    m_recordPicks = false;
    return answer;
}

OrientationWin::InputMode OrientationWin::mousePress(QMouseEvent* event)
{
    m_pressPos = m_lastPos = ViewArea::roundedPosition(event->position());
    // Mode 5 is pressed and 6 is dragging. Grabbing waits for a move, so a plain click leaves the
    // rotation alone.
    return 5;
}

bool OrientationWin::mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& pressPoint)
{
    if (mode != 5 && mode != 6)
        return true;
    if (mode == 5) {
        // Grabbed at the press point, not the current one, so the distance already covered counts
        // in the first drag.
        m_arcBall.grab(pressPoint.x(), pressPoint.y(), viewWidth(), viewHeight());
        mode = 6;
    }
    const QPoint at = ViewArea::roundedPosition(event->position());
    m_lastPos = at;
    m_arcBall.drag(at.x(), at.y(), viewWidth(), viewHeight());
    if (host)
        host->updateArea(false);
    update();
    emit orientationChanged(m_arcBall.rotation());
    return true;
}

OrientationWin::InputMode OrientationWin::mouseDblPress(QMouseEvent* event)
{
    const TykMath::Quaternion q = m_arcBall.rotation();
    const QPoint at = ViewArea::roundedPosition(event->position());
    const int face = getSelectedFace(at.x(), at.y());
    if (face < 0)
        return 0;
    const TykMath::Quaternion snapped = squareModel(face, q);
    // Sent before the arc ball changes: a directly connected slot must use its argument, as the
    // ball still holds the old rotation.
    emit orientationChanged(snapped);
    m_arcBall.setRotation(snapped);
    update();
    return 0;
}

bool OrientationWin::drawScene(int, int, bool, bool* labelsWanted)
{
    if (labelsWanted)
        *labelsWanted = false;
    endDraw();
    const float s = host ? host->scale() : 1.0f;
    // zoom is a divisor below, so a missing host or a scale of 0 falls back to 1.
    const float zoom = s > 0 ? s : 1.0f;

    setLighting(true);
    // Depth writes stay off for the cube, so its front faces hide neither the ones behind them nor
    // the arrows drawn inside it afterwards.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < 6; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            cubeMaterial(GL_AMBIENT, 0.25f, 0.3f, 1.0f, pass == 0 ? 0.15f : 0.25f);
            cubeMaterial(GL_DIFFUSE, 0.6f, 0.6f, 0.6f, 0.5f);
            glPolygonMode(GL_FRONT, pass == 0 ? GL_FILL : GL_LINE);
            beginPrim(GL_QUADS);
            // GL takes normals through the inverse of the modelview matrix, so a modelview that
            // scales by zoom shortens them by that factor; the multiplication makes up for it.
            normal(QuadNormal[i][0] * zoom, QuadNormal[i][1] * zoom, QuadNormal[i][2] * zoom);
            for (int c : Quad[i])
                vertex(Corner[c][0], Corner[c][1], Corner[c][2]);
            endPrim();
        }
    }
    // The arrows show filled, not as the cube's outlines.
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // The arrows take their colours from glColor3f, which lighting would override with the
    // material.
    setLighting(false);

    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // From this origin a shaft of 0.65 spans -0.325 to 0.325 along its own axis.
    glTranslated(-0.325, -0.325, -0.325);
    glColor3f(1, 1, 0);
    gluSphere(q, 4.0 / zoom, 16, 16);
    glPushMatrix();
    glColor3f(1, 0, 0);
    glRotated(90, 0, 1, 0);
    axisArrow(q, zoom);
    glPopMatrix();
    glPushMatrix();
    glColor3f(0, 1, 0);
    glRotated(-90, 1, 0, 0);
    axisArrow(q, zoom);
    glPopMatrix();
    glColor3f(0, 0, 1);
    axisArrow(q, zoom);
    glPopMatrix();
    gluDeleteQuadric(q);
    return true;
}

QRect OrientationWin::objectRect(float scale, int dx, int dy)
{
    // The unit cube's centre and two opposite corners.
    return arcBallScreenRect(scale, dx, dy, {{0, 0, 0}, {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}});
}

ViewObject::ObjectPoint OrientationWin::objectCoord(int, int)
{
    ObjectPoint o;
    // Every position counts as a hit; the arguments are not looked at.
    o.hit = true;
    return o;
}

QPoint OrientationWin::screenCoord(int, int)
{
    return {0, 0};
}

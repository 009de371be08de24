// The mesh view: facets, undercut colours, guides, picking and thumbnails.
#include "mesh/dialogs/STLWin.h"

#include "core/TykSettings.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// m_tilt and m_spin are in degrees, as glRotated takes them; this factor serves std::sin and
// std::cos.
constexpr double DegToRad = M_PI / 180.0;

// Rx(a) and Ry(a): right-handed turns about +x and +y.
Pointd rotX(const Pointd& p, double a)
{
    // A quarter turn takes +y to +z: {0, 1, 0} becomes {0, 0, 1}.
    const double c = std::cos(a), s = std::sin(a);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

Pointd rotY(const Pointd& p, double a)
{
    // A quarter turn takes +z to +x: {0, 0, 1} becomes {1, 0, 0}.
    const double c = std::cos(a), s = std::sin(a);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}

void material(GLenum face, GLenum what, float r, float g, float b, float a)
{
    const float v[4] = {r, g, b, a};
    glMaterialfv(face, what, v);
}

// Depth writes off and alpha blending on, for the see-through guides.
void beginTranslucent()
{
    // A guide leaves no depth behind, so guides drawn later can still show through it. The mask
    // stops only the writing of depth, not the test against it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void endTranslucent()
{
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // beginTranslucent does not switch this on; the reference disc and the cut plane do so
    // themselves and rely on this reset.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

// Frees the GLU object when its scope ends. Copying is deleted because two owners would free q
// twice.
struct Quadric {
    Quadric() : q(gluNewQuadric())
    {
        gluQuadricDrawStyle(q, GLU_FILL);
        gluQuadricNormals(q, GLU_SMOOTH);
        gluQuadricOrientation(q, GLU_OUTSIDE);
    }
    ~Quadric() { gluDeleteQuadric(q); }
    Quadric(const Quadric&) = delete;
    Quadric& operator=(const Quadric&) = delete;
    GLUquadric* q;
};

// A ball, a shaft along +z and a ball at its end (the pointers), k = pixels per unit.
void pointer(GLUquadric* q, double length, double k)
{
    // Sizes times k stay the same on screen: at zoom 2, k is 0.5 and the radius of 2 units covers
    // 4 pixels. Only the length is in model units.
    gluSphere(q, 4 * k, 16, 16);
    gluCylinder(q, 2 * k, 2 * k, length, 16, 16);
    glPushMatrix();
    glTranslated(0, 0, length);
    gluSphere(q, 4 * k, 16, 16);
    glPopMatrix();
}

// A ball, a shaft along +z and a cone with its base disc at its end.
void arrow(GLUquadric* q, double length, double k)
{
    gluSphere(q, 4 * k, 16, 16);
    gluCylinder(q, 2 * k, 2 * k, length, 16, 16);
    glPushMatrix();
    glTranslated(0, 0, length);
    gluCylinder(q, 4 * k, 0, 6 * k, 16, 16);
    // gluDisk faces +z. The half turn makes the cone's base face back along the shaft, outwards
    // like the rest.
    glRotated(180, 1, 0, 0);
    gluDisk(q, 0, 4 * k, 16, 16);
    glPopMatrix();
}

} // namespace

STLWin::STLWin(ViewArea* area, const char* name, Qt::WindowFlags flags) : GLWin(area, name, flags)
{
    TykSettings settings(QStringLiteral("Board Editor"));
    GLWin::_ambientLight = settings.value(QStringLiteral("/state/view/ambient"), 2).toInt();
    GLWin::_lightPos = settings.value(QStringLiteral("/state/view/pos"), 0).toInt();
    setSurfaceProperties(Finish(TykSettings::defaultFinish()));
    enableOrtho(true);
    enableRender(false);
    m_labelFont.setPointSize(16);
    m_labelFont.setWeight(QFont::Weight(600));
}

STLWin::~STLWin() = default;

void STLWin::setShape(const StlShape& shape)
{
    // Unlike setRotation, this asks for no repaint.
    m_shape = shape;
}

void STLWin::setRotation(const TykMath::Quaternion& rotation)
{
    m_arcBall.setRotation(rotation);
    update();
}

void STLWin::setPickSurface(bool on)
{
    m_pickSurface = on;
    if (on)
        setCursor(Qt::CrossCursor);
    else if (myArrowCursor)
        setCursor(*myArrowCursor);
    else
        unsetCursor();
}

void STLWin::setMode(InputMode mode)
{
    // Kept for mode 6 as well, where only the change of cursor is skipped. mouseMove falls back on
    // this mode.
    m_standingMode = mode;
    const QCursor* cursor = nullptr;
    switch (mode) {
    case 2: cursor = moveCursor; break;
    case 3: cursor = magZoomCursor; break;
    case 4: cursor = panCursor; break;
    case 5: cursor = rotateCursor; break;
    case 6: return; // rotating: the cursor of the grab stays
    default: cursor = myArrowCursor; break;
    }
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

STLWin::InputMode STLWin::mousePress(QMouseEvent* event)
{
    // While picking, a left press ends here with mode 0 whether it hits a facet or not. Other
    // buttons go on to GLWin.
    if (m_pickSurface && event->button() == Qt::LeftButton) {
        const QPoint at = ViewArea::roundedPosition(event->position());
        Pointd normal, point;
        if (pickFacet(at.x(), at.y(), normal, point))
            emit surfacePicked(normal, point);
        return 0;
    }
    return GLWin::mousePress(event);
}

bool STLWin::mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& pressPoint)
{
    // Mode 0 means the press chose nothing, so the standing mode steps in. It is written through
    // the reference, so the caller sees it too.
    if (m_standingMode != 0 && mode == 0)
        mode = m_standingMode;
    const bool handled = GLWin::mouseMove(event, mode, pressPoint);
    // Sent on each move, whether or not it turned the model, so receivers get repeated values.
    emit orientationChanged(m_arcBall.rotation());
    return handled;
}

void STLWin::showEvent(QShowEvent* event)
{
    GLWin::showEvent(event);
    if (!m_firstShown) {
        // Set before the grab, so that a show event arriving meanwhile cannot start another. The
        // grabbed image is dropped; the call is there for the rendering it causes.
        m_firstShown = true;
        grabFramebuffer();
    }
}

QRect STLWin::objectRect(float scale, int dx, int dy)
{
    // The corners are given from the box centre because drawScene moves that centre to the origin:
    // a box from x = 2 to 6 has mx = 4 and gives -2 and 2.
    const double mx = (m_shape.minX + m_shape.maxX) / 2, my = (m_shape.minY + m_shape.maxY) / 2,
                 mz = (m_shape.minZ + m_shape.maxZ) / 2;
    // Only the centre and the two box corners are projected.
    return arcBallScreenRect(scale, dx, dy,
                             {{0, 0, 0},
                              {m_shape.minX - mx, m_shape.minY - my, m_shape.minZ - mz},
                              {m_shape.maxX - mx, m_shape.maxY - my, m_shape.maxZ - mz}});
}

// Reports a hit for any position and leaves the coordinates at their defaults; facets are found by
// pickFacet instead.
ViewObject::ObjectPoint STLWin::objectCoord(int, int)
{
    ObjectPoint o;
    o.hit = true;
    return o;
}

QPoint STLWin::screenCoord(int, int)
{
    return {0, 0};
}

// The result is a unit vector in model coordinates. Without tilt and spin it is {0, 0, 1}; a tilt
// of 90 alone gives {0, 1, 0}, a spin of 90 alone {-1, 0, 0}.
Pointd STLWin::cutDirection(double tiltDegrees, double spinDegrees)
{
    // C = Rx(T) Ry(S) takes model coordinates to the cut frame; its inverse
    // Ry(-S) Rx(-T) carries the frame's +z (towards the bit) back.
    return rotY(rotX({0, 0, 1}, -tiltDegrees * DegToRad), -spinDegrees * DegToRad);
}

void STLWin::rotaryAxis(Pointd* p1, Pointd* p2) const
{
    const double mx = (m_shape.minX + m_shape.maxX) / 2, my = (m_shape.minY + m_shape.maxY) / 2,
                 mz = (m_shape.minZ + m_shape.maxZ) / 2;
    const double d = m_planeHeight;
    const double S = m_spin * DegToRad, T = m_tilt * DegToRad;
    // R = Rx(T) Ry(-S).
    const auto carry = [&](const Pointd& p) { return rotX(rotY(p, -S), T); };
    *p1 = carry({mx, 2 * m_shape.minY + my, mz - d});
    *p2 = carry({mx, 2 * m_shape.maxY + my, mz - d});
}

bool STLWin::undercutByRule(const StlFile::Facet& facet, const Pointd& up, double limit, const Pointd& a1,
                            const Pointd& a2) const
{
    // For unit vectors the product is the sine of the angle by which the normal rises above the
    // cut plane. At limit 0 an upright wall gives 0 and passes, while a facet facing straight down
    // gives -1 and is undercut.
    if (m_undercutMode == 1)
        return facet.normal.dot(up) < limit;
    if (m_rotary) {
        const Pointd g = (facet.vertex[0] + facet.vertex[1] + facet.vertex[2]) / 3.0;
        const Pointd axis = a2 - a1;
        const double length2 = axis.length2();
        // t is the place of the facet's centre along the axis, 0 at a1 and 1 at a2. An axis of no
        // length would divide by 0, so t is 0 there and q becomes a1.
        double t = length2 > 0 ? (g - a1).dot(axis) / length2 : 0;
        // Keeps the foot on the segment: a centre beyond the end, at t = 1.3, is measured from a2.
        t = std::clamp(t, 0.0, 1.0);
        const Pointd q = a1 + axis * t;
        // Not facing away from the axis: the bit coming round cannot reach it.
        return (g - q).dot(facet.normal) < 1e-6;
    }
    // Nothing is computed in this case: the mark must already be in the facet's attribute.
    return facet.attribute == 0xFFFFFFFFu;
}

// Gives the same answer as the colouring in drawScene, because both hand undercutByRule the same
// axis, direction and limit; a change to one must be made in the other. An index out of range is
// not undercut.
bool STLWin::isUndercut(int index) const
{
    if (index < 0 || index >= m_shape.facets.size())
        return false;
    Pointd a1, a2;
    rotaryAxis(&a1, &a2);
    return undercutByRule(m_shape.facets[index], cutDirection(m_tilt, m_spin), std::sin(m_undercutAngle), a1,
                          a2);
}

bool STLWin::drawScene(int, int, bool, bool* labelsWanted)
{
    if (labelsWanted)
        *labelsWanted = false;
    endDraw();
    const float z = host ? host->scale() : 1.0f;
    // Without a host, or at a scale not above 0, zoom is 1; drawGuides divides by it.
    const float zoom = z > 0 ? z : 1.0f;
    setLighting(true);

    const double mx = (m_shape.minX + m_shape.maxX) / 2, my = (m_shape.minY + m_shape.maxY) / 2,
                 mz = (m_shape.minZ + m_shape.maxZ) / 2;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Brings the centre of the box to the origin, so the transforms already on the stack act about
    // the middle of the model.
    glTranslated(-mx, -my, -mz);
    // Read after the translation so that pickFacet gets points in the facets' own coordinates;
    // read before it, they would be off by the box centre. The copies serve until the next
    // drawing.
    glGetDoublev(GL_MODELVIEW_MATRIX, m_pickMv);
    glGetDoublev(GL_PROJECTION_MATRIX, m_pickPr);
    glGetIntegerv(GL_VIEWPORT, m_pickVp);
    m_matricesValid = true;

    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // Wood in front; inside-out facets show reddish.
    material(GL_FRONT, GL_AMBIENT, 0.15f, 0.10f, 0.05f, 1);
    material(GL_FRONT, GL_DIFFUSE, 0.6f, 0.4f, 0.2f, 1);
    material(GL_BACK, GL_AMBIENT, 0.15f, 0.10f, 0.05f, 1);
    material(GL_BACK, GL_DIFFUSE, 0.8f, 0.4f, 0.4f, 1);
    glColor3f(0.6f, 0.4f, 0.2f);

    Pointd a1, a2;
    rotaryAxis(&a1, &a2);
    const Pointd up = cutDirection(m_tilt, m_spin);
    // std::sin takes m_undercutAngle as radians, whereas m_tilt and m_spin are degrees.
    const double limit = std::sin(m_undercutAngle);
    // Tracks which front material is set. It must start in step with the wood set above, or the
    // first facets could keep the wrong colour.
    bool blue = false;
    // The diffuse wood follows each corner's height from the model's floor
    // to its top; the ambient stays, so the low parts do not turn black.
    const double depth = m_shape.maxZ - m_shape.minZ;
    // A flat model has depth 0, which the height fraction below divides by, so it stays in plain
    // wood.
    const bool shaded = m_depthShading && depth > 0;
    if (shaded) {
        // Chosen before the enable: by default tracking covers ambient and diffuse of both faces,
        // and enabling it first would at once overwrite those with the current colour.
        glColorMaterial(GL_FRONT, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    beginPrim(GL_TRIANGLES);
    for (const StlFile::Facet& facet : std::as_const(m_shape.facets)) {
        const bool under = undercutByRule(facet, up, limit, a1, a2);
        // The material changes only where the undercut state does.
        if (under != blue) {
            blue = under;
            if (blue) {
                material(GL_FRONT, GL_AMBIENT, 0.05f, 0.10f, 0.15f, 1);
                material(GL_FRONT, GL_DIFFUSE, 0.2f, 0.4f, 0.6f, 1);
            } else {
                material(GL_FRONT, GL_AMBIENT, 0.15f, 0.10f, 0.05f, 1);
                material(GL_FRONT, GL_DIFFUSE, 0.6f, 0.4f, 0.2f, 1);
            }
        }
        // The model-view scales by the zoom: the normal is scaled to match.
        normal(float(facet.normal.x * zoom), float(facet.normal.y * zoom), float(facet.normal.z * zoom));
        for (const Pointd& p : facet.vertex) {
            if (shaded) {
                if (under) {
                    // While tracking is on, the current colour replaces the front diffuse, so the
                    // blue has to be given as a colour too.
                    glColor3f(0.2f, 0.4f, 0.6f);
                } else {
                    // A corner on the floor has t = 0 and gets 0.25, 0.15, 0.07; one at the top
                    // has t = 1 and gets 0.95, 0.70, 0.42. The clamp holds corners outside the
                    // stored bounds to these ends.
                    const float t = float(std::clamp((p.z - m_shape.minZ) / depth, 0.0, 1.0));
                    glColor3f(0.25f + 0.7f * t, 0.15f + 0.55f * t, 0.07f + 0.35f * t);
                }
            }
            vertex(float(p.x), float(p.y), float(p.z));
        }
    }
    endPrim();
    if (shaded) {
        // Ended before the guides, whose own materials a tracked colour would override.
        glDisable(GL_COLOR_MATERIAL);
        glColor3f(0.6f, 0.4f, 0.2f);
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);

    // Guides are blended over what is already there, so they follow the solid model. They are
    // drawn inside the pushed matrix and so share its coordinates.
    drawGuides(zoom);

    glPopMatrix();
    setLighting(false);
    return true;
}

void STLWin::drawGuides(float zoom)
{
    const double x0 = m_shape.minX, y0 = m_shape.minY, z0 = m_shape.minZ;
    const double x1 = m_shape.maxX, y1 = m_shape.maxY, z1 = m_shape.maxZ;
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2, mz = (z0 + z1) / 2;
    const double hx = (x1 - x0) / 2, hy = (y1 - y0) / 2, hz = (z1 - z0) / 2;
    const double k = 1.0 / zoom; // one pixel on screen
    const double S = m_spin, T = m_tilt, d = m_planeHeight;
    Quadric quadric;
    GLUquadric* q = quadric.q;
    // Lighting goes off first: with it on, the material and not this colour would decide the look.
    const auto unlit = [this](const QColor& color) {
        setLighting(false);
        setColor(color);
    };

    if (m_showRefPlane) {
        beginTranslucent();
        setLighting(true);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        material(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, 0, 0.4f, 0, 0.2f);
        material(GL_BACK, GL_AMBIENT_AND_DIFFUSE, 0.4f, 0, 0, 0.2f);
        glPushMatrix();
        glTranslated(mx, my, mz);
        // GLU builds its shapes about +z. This turn lays that axis along the model's +y, so the
        // shift by -hy that follows puts the disc at the bottom of the box in y. The other guides
        // use the same turn.
        glRotated(-90, 1, 0, 0);
        glTranslated(0, 0, -hy);
        // Half the box's diagonal in x and z, plus a tenth, so the disc reaches past the corners:
        // hx = 3 and hz = 4 give 5.5.
        const double r = float(1.1 * std::sqrt(hx * hx + hz * hz));
        gluDisk(q, 0, r, 64, 16);
        unlit(QColor::fromRgbF(1, 1, 0));
        glPushMatrix();
        // In this frame z is the model's y. At S = 0 the two turns about x cancel and the pointer
        // lies along the model's +z; the spin swings it round within the disc.
        glRotated(-S, 0, 0, 1);
        glRotated(90, 1, 0, 0);
        pointer(q, r, k);
        glPopMatrix();
        setLighting(true);
        material(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, 0, 0.4f, 0, 0.2f);
        // Gives the disc a thickness of 6 pixels, added below so that its upper face stays at the
        // edge of the box.
        glTranslated(0, 0, -6 * k);
        gluCylinder(q, r, r, 6 * k, 64, 16);
        gluDisk(q, 0, r, 64, 16);
        glPopMatrix();
        endTranslucent();
    }

    if (m_showCylinder) {
        beginTranslucent();
        setLighting(true);
        material(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, 0, 0.5f, 0, 0.35f);
        glPushMatrix();
        glTranslated(mx, my, mz);
        glRotated(-S, 0, 1, 0);
        glRotated(T, 1, 0, 0);
        glTranslated(0, 0, -d);
        glRotated(-90, 1, 0, 0);
        // A GLU cylinder grows from z = 0. Starting one y extent back and running for two centres
        // it on the origin of this frame.
        glTranslated(0, 0, -(y1 - y0));
        gluCylinder(q, m_rotaryRadius, m_rotaryRadius, 2 * (y1 - y0), 64, 1);
        unlit(QColor::fromRgbF(1, 1, 0));
        glPushMatrix();
        glRotated(90, 1, 0, 0);
        // Half as long again as the radius, so that its end shows outside the wall.
        pointer(q, 1.5 * m_rotaryRadius, k);
        glPopMatrix();
        const double L = 2.2 * (y1 - y0);
        glTranslated(0, 0, -0.25 * L);
        arrow(q, L, k);
        glPopMatrix();
        endTranslucent();
    }

    if (m_showRefAxis) {
        unlit(QColor::fromRgbF(1, 1, 0));
        glPushMatrix();
        glTranslated(mx, my, mz);
        glRotated(-90, 1, 0, 0);
        const double t = 1.2 * (y1 - y0);
        // Half its length back centres the arrow: for a y extent of 10 it is 12 long and stands
        // out by 1 at either end.
        glTranslated(0, 0, -t / 2);
        arrow(q, t, k);
        glPopMatrix();
    }

    if (m_showBox) {
        unlit(Qt::white);
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(3);
        // Corners 0 to 3 go round the bottom and 4 to 7 lie above them in the same order. The
        // edges are four below, four above and four uprights, i to i + 4.
        const double c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        beginPrim(GL_LINES);
        for (const auto& e : edges)
            for (const int i : e)
                vertex(float(c[i][0]), float(c[i][1]), float(c[i][2]));
        endPrim();
        // GL refuses a width of 0 or less, hence the 1.
        glLineWidth(m_lineWidth > 0 ? m_lineWidth : 1.0f);
        glDisable(GL_LINE_SMOOTH);
    }

    if (m_showPlane) {
        beginTranslucent();
        setLighting(true);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        const double s = S * DegToRad, t = T * DegToRad;
        // Half the box's width as seen along the cut frame's x, plus a tenth. The absolute values
        // add up the reach of both sides whatever the signs: hx = 5 gives 5.5 without spin, and at
        // a spin of 90 hz takes its place. H does the same for the frame's y.
        const double W = 1.1 * (hx * std::fabs(std::cos(s)) + hz * std::fabs(std::sin(s)));
        const double H =
            1.1 * (hy * std::fabs(std::cos(t)) +
                   std::fabs(std::sin(t)) * (hx * std::fabs(std::sin(s)) + hz * std::fabs(std::cos(s))));
        // Cut-frame points into model coordinates: C^-1 = Ry(-S) Rx(-T), then + m.
        const auto carry = [&](double x, double y, double zz) {
            const Pointd p = rotY(rotX({x, y, zz}, -t), -s);
            return Pointd(p.x + mx, p.y + my, p.z + mz);
        };
        // Normals are only turned; adding the centre as carry does would spoil their direction.
        const auto dir = [&](double x, double y, double zz) { return rotY(rotX({x, y, zz}, -t), -s); };
        // carry adds mz back, so without tilt and spin the top lies at model height d. The slab is
        // 3 pixels thick.
        const double top = d - mz, bottom = d - mz - 3 * k;
        const auto quad = [&](const Pointd& n, const Pointd(&p)[4]) {
            normal(float(n.x * zoom), float(n.y * zoom), float(n.z * zoom));
            for (const Pointd& v : p)
                vertex(float(v.x), float(v.y), float(v.z));
        };
        material(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, 0, 0.6f, 0, 0.2f);
        material(GL_BACK, GL_AMBIENT_AND_DIFFUSE, 0.6f, 0, 0, 0.2f);
        beginPrim(GL_QUADS);
        for (const double h : {top, bottom}) {
            const Pointd p[4] = {carry(-W, -H, h), carry(W, -H, h), carry(W, H, h), carry(-W, H, h)};
            quad(dir(0, 0, 1), p);
        }
        endPrim();
        material(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, 0, 0, 0.6f, 0.3f);
        beginPrim(GL_QUADS);
        for (const double sx : {-1.0, 1.0}) {
            const Pointd p[4] = {carry(sx * W, -H, bottom), carry(sx * W, H, bottom), carry(sx * W, H, top),
                                 carry(sx * W, -H, top)};
            quad(dir(sx, 0, 0), p);
        }
        for (const double sy : {-1.0, 1.0}) {
            const Pointd p[4] = {carry(-W, sy * H, bottom), carry(W, sy * H, bottom), carry(W, sy * H, top),
                                 carry(-W, sy * H, top)};
            quad(dir(0, sy, 0), p);
        }
        endPrim();
        endTranslucent();
    }
}

bool STLWin::pickFacet(int x, int y, Pointd& normalOut, Pointd& pointOut)
{
    // The matrices come from drawScene, so nothing can be picked before the first drawing.
    if (!m_matricesValid || m_shape.facets.isEmpty())
        return false;
    const double r = devicePixelRatioF();
    // Mouse positions are logical pixels from the top, GL's are device pixels from the bottom. At
    // a ratio of 2 and a viewport 600 high, y = 100 becomes 600 - 1 - 200 = 399.
    const double X = x * r, Y = m_pickVp[3] - 1 - y * r;
    Pointd o, far;
    // Depth 0 is a point on the near plane and 1 one on the far plane; the ray runs between them.
    // A matrix that cannot be inverted makes the call fail, and the pick with it.
    if (gluUnProject(X, Y, 0, m_pickMv, m_pickPr, m_pickVp, &o.x, &o.y, &o.z) != GL_TRUE ||
        gluUnProject(X, Y, 1, m_pickMv, m_pickPr, m_pickVp, &far.x, &far.y, &far.z) != GL_TRUE)
        return false;
    // Not normalised: t below is a fraction of the way from the near to the far plane, which is
    // enough to compare distances.
    const Pointd D = far - o;
    double best = 1e300;
    int hit = -1;
    // Moller-Trumbore against every facet; a later facet must be strictly nearer.
    for (int i = 0; i < m_shape.facets.size(); ++i) {
        const StlFile::Facet& f = m_shape.facets[i];
        const Pointd e1 = f.vertex[1] - f.vertex[0], e2 = f.vertex[2] - f.vertex[0];
        const Pointd p = D.cross(e2);
        const double det = e1.dot(p);
        // A ray parallel to the facet, or a facet without area, gives a det near 0 and no usable
        // quotient. Taking the absolute value lets facets seen from behind be hit as well.
        if (std::fabs(det) < 1e-12)
            continue;
        const Pointd s = o - f.vertex[0];
        const double u = s.dot(p) / det;
        if (u < 0 || u > 1)
            continue;
        const Pointd qv = s.cross(e1);
        const double v = D.dot(qv) / det;
        // u and v are the shares of the two edges. u = 0.7 with v = 0.6 is within range for each,
        // but their sum of 1.3 lies beyond the third edge.
        if (v < 0 || u + v > 1)
            continue;
        const double t = e2.dot(qv) / det;
        if (t > 1e-9 && t < best) {
            best = t;
            hit = i;
        }
    }
    if (hit < 0)
        return false;
    // The stored normal is passed on unturned, so for a facet hit from behind it points away from
    // the viewer.
    normalOut = m_shape.facets[hit].normal;
    pointOut = o + D * best;
    return true;
}

// Makes a framed thumbnail by lending this view to another mesh: the guides go off, the mesh
// stands in for m_shape, and one rendering is cropped to its content and scaled to fit. The view's
// own state is put back before the picture is worked on.
QImage STLWin::makeImage(const StlShape& mesh, int width, int height, const QColor& frame)
{
    const bool plane = m_showPlane, box = m_showBox, labels = m_showLabels, axis = m_showRefAxis,
               refPlane = m_showRefPlane, cylinder = m_showCylinder;
    const int undercut = m_undercutMode;
    m_showPlane = m_showBox = m_showLabels = m_showRefAxis = m_showRefPlane = m_showCylinder = false;
    // From here until m_shape is set back the view holds a borrowed mesh, so an early return in
    // between would leave it there.
    const StlShape own = m_shape;
    m_shape = mesh;

    const TykMath::Quaternion rotation = m_arcBall.rotation();
    QImage render;
    if (host) {
        const int panX = host->panX(), panY = host->panY();
        const float zoom = host->currentScale();
        host->resetView();
        render = renderPixmap(0, 0).toImage();
        // The render fitted the host anew; its own zoom and pan come back.
        host->scale();
        host->setZoomAndPan(zoom, panX, panY);
    } else {
        render = renderPixmap(0, 0).toImage();
    }
    // Set back whatever the reset and the rendering did to it.
    m_arcBall.setRotation(rotation);

    m_showPlane = plane;
    m_showBox = box;
    m_showLabels = labels;
    m_showRefAxis = axis;
    m_showRefPlane = refPlane;
    m_showCylinder = cylinder;
    m_undercutMode = undercut;
    m_shape = own;

    render = render.convertToFormat(QImage::Format_RGB32);
    // From here on one unit is one pixel; left at a ratio of 2, the painter would draw the picture
    // at half size.
    render.setDevicePixelRatio(1.0);
    // The bounds start inside out, so the first pixel that is not white sets all four. If there is
    // none, right stays at -1, below left, and the blank picture is used.
    int left = render.width(), top = render.height(), right = -1, bottom = -1;
    for (int yy = 0; yy < render.height(); ++yy) {
        const QRgb* line = reinterpret_cast<const QRgb*>(render.constScanLine(yy));
        for (int xx = 0; xx < render.width(); ++xx) {
            const QRgb c = line[xx];
            // The weights add up to 32, so white gives exactly 255. The integer division rounds
            // down, and even 255, 255, 254 gives 254 and counts as content.
            if ((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32 == 255)
                continue;
            left = std::min(left, xx);
            right = std::max(right, xx);
            top = std::min(top, yy);
            bottom = std::max(bottom, yy);
        }
    }
    const int innerW = std::max(0, width - 4), innerH = std::max(0, height - 4);
    QImage inner;
    if (width >= 5 && height >= 5 && !render.isNull() && right >= left && bottom >= top) {
        inner = render.copy(QRect(QPoint(left, top), QPoint(right, bottom)))
                    .scaled(innerW, innerH, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        // With a width of 4 innerW is 0 and the image is null, with both sides 0; the result is
        // then a 4 x 4 square of the frame colour.
        inner = QImage(innerW, innerH, QImage::Format_RGB32);
        inner.fill(Qt::white);
    }
    // Sized after the scaled picture, not after the request, because keeping the proportions may
    // leave one side short: a crop of 200 x 100 asked for at 104 x 104 becomes 100 x 50, and 104 x
    // 54 with the frame.
    QImage out(inner.width() + 4, inner.height() + 4, QImage::Format_RGB32);
    out.fill(frame);
    if (!inner.isNull()) {
        QPainter painter(&out);
        painter.drawImage(2, 2, inner);
    }
    return out;
}

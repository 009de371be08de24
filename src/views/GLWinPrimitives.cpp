// The drawing primitives of the views: lines, ellipses, arcs and angle marks,
// spheres, handles, quads and labels. Consecutive lines of one style and quads
// of one texture share one open immediate-mode batch.
#include "views/GLWin.h"

#include "geometry/Rounding.h"

#include <QFontMetrics>

#include <GL/glu.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

} // namespace

// The open batch has to end first, since GL accepts no changes of line width or lighting between
// glBegin and glEnd.
void GLWin::lineSetup(float width, LineType type)
{
    endDraw();
    setLighting(false);
    setLineType(type);
    setLineWidth(width);
}

// The batch stays open on return, so a following line of equal type and width adds just two
// vertices. Code that changes GL state afterwards must call endDraw() first.
void GLWin::drawLine(float width, int x1, int y1, int z1, int x2, int y2, int z2, LineType type)
{
    if (!(m_batch == LineBatch && m_lineType == int(type) && m_lineWidth == width)) {
        lineSetup(width, type);
        beginPrim(GL_LINES);
        m_batch = LineBatch;
    }
    vertex(float(x1), float(y1), float(z1));
    vertex(float(x2), float(y2), float(z2));
}

// One radius of zero still draws, as a flat stroke; the ellipse is skipped when neither radius is
// positive. For rx = ry = 100 the root is 200 and g is 0.05, which gives 126 points before the
// closing one.
void GLWin::drawEllipse(float width, int xc, int yc, int z, int rx, int ry, LineType type)
{
    if (rx <= 0 && ry <= 0)
        return;
    lineSetup(width, type);
    // About five units of arc per step on a circle.
    const double g = 10.0 / std::sqrt(2.0 * (double(rx) * rx + double(ry) * ry) - (rx - ry) * (rx - ry) / 2.0);
    beginPrim(GL_LINE_STRIP);
    for (double t = 0.0; t < 2.0 * Pi; t += g)
        vertex(float(xc + rx * std::cos(t)), float(yc + ry * std::sin(t)), float(z));
    // The loop stops short of a full turn, so the starting point is repeated to close the outline
    // exactly.
    vertex(float(xc + rx), float(yc), float(z));
    endDraw();
}

// Runs in the direction of growing angle from the first point to the direction of the second. The
// first point alone sets the radius; the second may lie at another distance. From (10, 0) to (0,
// -10) about the origin, a1 is -90 degrees, becomes 270, and three quarters of a circle are drawn.
void GLWin::drawArc(Dim x1, Dim y1, Dim xc, Dim yc, int x2, int y2, int z, float width, LineType type)
{
    const double rho = std::hypot(x1 - xc, y1 - yc);
    if (!(rho > 0.0))
        return;
    const double a0 = std::atan2(y1 - yc, x1 - xc);
    double ox = x2 - xc, oy = y2 - yc;
    double len = std::hypot(ox, oy);
    // A second point on the centre has no direction. With a length of 1 the division stays defined
    // and atan2(0, 0) gives angle 0.
    if (len == 0.0)
        len = 1.0;
    double a1 = std::atan2(oy / len * rho, ox / len * rho);
    if (a1 < a0)
        a1 += 2.0 * Pi;
    // The end equals the start: nothing to draw.
    if (!(a1 > a0))
        return;
    lineSetup(width, type);
    // The step covers 1/Pi, about 0.32 units of arc, at any radius. Neighbouring points may
    // therefore truncate to the same whole offset from the centre.
    const double delta = 1.0 / (Pi * rho);
    beginPrim(GL_LINE_STRIP);
    for (double a = a0; a < a1; a += delta)
        vertex(float(xc + std::trunc(rho * std::cos(a))), float(yc + std::trunc(rho * std::sin(a))), float(z));
    endDraw();
}

// Normalizes dir1 and dir2 in place, so the caller's vectors change. Both should lie in the xy
// plane, because the angle is read from x and the sign of y after normalizing. The label position
// is set even when the radius is not positive and no arc is drawn.
void GLWin::drawAngle(float& labelX, float& labelY, float width, float xc, float yc, float z, float radius,
                      Point3d<float>& dir1, Point3d<float>& dir2, LineType type, bool smaller)
{
    const auto unit = [](Point3d<float>& d) {
        const float l = d.length();
        d = d / (l == 0.0f ? 1.0f : l);
    };
    unit(dir1);
    unit(dir2);
    const auto angle = [](const Point3d<float>& d) {
        // Rounding can push a unit vector's x slightly past 1, where acos would give NaN. As acos
        // covers just the upper half turn, a negative y mirrors the angle: (0, -1) becomes 270
        // degrees instead of 90.
        const double a = std::acos(std::clamp(double(d.x), -1.0, 1.0));
        return d.y < 0.0f ? 2.0 * Pi - a : a;
    };
    const double a1 = angle(dir1);
    double a2 = angle(dir2);
    if (a2 < a1)
        a2 += 2.0 * Pi;
    double start = a1, end = a2;
    // Takes the other way round when the sweep exceeds half a turn. With a1 = 10 and a2 = 300
    // degrees the sweep of 290 becomes 300 to 370, and the label sits at 335.
    if (smaller && a2 - a1 > Pi) {
        start = a2;
        end = a1 + 2.0 * Pi;
    }
    const double middle = (start + end) / 2.0;
    labelX = float(xc + radius * std::cos(middle));
    labelY = float(yc + radius * std::sin(middle));
    if (!(radius > 0.0f))
        return;
    lineSetup(width, type);
    const double step = 1.0 / (Pi * radius);
    beginPrim(GL_LINE_STRIP);
    for (double a = start; a < end; a += step)
        vertex(float(xc + radius * std::cos(a)), float(yc + radius * std::sin(a)), z);
    endDraw();
}

void GLWin::drawSphere(float radius, float x, float y, float z)
{
    endDraw();
    setLighting(true);
    double mv[16], pr[16];
    int vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    double ux, uy, uz, lx, ly, lz;
    // Projects both poles with the caller's matrices, read before the translation below. Window
    // depth grows away from the viewer, so the larger value marks the farther pole.
    gluProject(x, y, z + radius, mv, pr, vp, &ux, &uy, &uz);
    gluProject(x, y, z - radius, mv, pr, vp, &lx, &ly, &lz);
    // The bands start at the pole farther from the viewer.
    const bool fromTop = uz > lz;
    const double first = fromTop ? 0.0 : Pi;
    const double dir = fromTop ? Pi / 8.0 : -Pi / 8.0;
    if (m_capture)
        m_capture->marks.push_back({false, x, y, z, radius, 0, m_currentColor.rgb()});
    // GL transforms normals by the inverse transpose of the modelview, which divides them by a
    // uniform scale. This factor is multiplied in beforehand to offset that.
    const float scale = glScale();
    glPushMatrix();
    glTranslatef(x, y, z);
    for (int band = 0; band < 8; ++band) {
        const double p0 = first + band * dir, p1 = p0 + dir;
        beginPrim(GL_QUAD_STRIP);
        // Nine pairs for eight segments: the last pair, at a full turn, repeats the first and
        // closes the band.
        for (int i = 0; i <= 8; ++i) {
            const double lon = i * Pi / 4.0;
            for (double p : {p0, p1}) {
                const float nx = float(std::sin(p) * std::cos(lon)), ny = float(std::sin(p) * std::sin(lon)),
                            nz = float(std::cos(p));
                normal(nx * scale, ny * scale, nz * scale);
                vertex(nx * radius, ny * radius, nz * radius);
            }
        }
        endPrim();
    }
    glPopMatrix();
}

// At angle 0 the triangle points towards negative y. The matrix applies to the pick shape alone,
// not to the drawing. That shape is a sphere of radius size, so the two upper corners reach
// outside it: at size 10 they are about 14.1 from the centre.
void GLWin::drawHandle(float size, float x, float y, float z, int angle, int pickType, void* data, double* matrix)
{
    endDraw();
    setLighting(true);
    if (m_capture)
        m_capture->marks.push_back({true, x, y, z, size, angle, m_currentColor.rgb()});
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(float(angle), 0.0f, 0.0f, 1.0f);
    beginPrim(GL_TRIANGLE_STRIP);
    normal(0.0f, 0.0f, glScale());
    vertex(-size, size, 0.0f);
    vertex(size, size, 0.0f);
    vertex(0.0f, -size, 0.0f);
    endPrim();
    glPopMatrix();
    if (pickType != 0)
        pickSphere(size, x, y, z, pickType, data, matrix);
}

// The batch is left open for further quads with the same texture pointer. The values s and t are
// the texture coordinates of the first corner, and sw and th the extent added across the quad.
void GLWin::drawQuad(float x, float y, float z, float w, float h, Texture* texture, float s, float t, float sw,
                     float th)
{
    if (!(m_batch == TexQuadBatch && m_batchTexture == texture)) {
        endDraw();
        setLighting(true);
        m_batchTexture = texture;
        if (texture) {
            setTexture(texture);
            setTexturing(true);
        }
        beginPrim(GL_QUADS);
        m_batch = TexQuadBatch;
    }
    normal(0.0f, 0.0f, glScale());
    texCoord(s, t);
    vertex(x, y, z);
    texCoord(s + sw, t);
    vertex(x + w, y, z);
    texCoord(s + sw, t + th);
    vertex(x + w, y + h, z);
    texCoord(s, t + th);
    vertex(x, y + h, z);
}

// A given rgba must point to four floats. Null draws with the material and lighting as they stand
// and without blending.
void GLWin::drawQuadFlat(float x, float y, float z, float w, float h, float* rgba)
{
    if (m_batch != FlatQuadBatch) {
        endDraw();
        setTexturing(false);
        if (rgba) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glMaterialfv(GL_FRONT, GL_AMBIENT, rgba);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
            setLighting(true);
        }
        beginPrim(GL_QUADS);
        m_batch = FlatQuadBatch;
    }
    vertex(x, y, z);
    vertex(x + w, y, z);
    vertex(x + w, y + h, z);
    vertex(x, y + h, z);
    // The quad is ended at once because lighting and blending cannot be switched while a primitive
    // is open.
    endDraw();
    if (rgba) {
        setLighting(false);
        glDisable(GL_BLEND);
    }
}

// The centre is (x, y, z), the tilts are in degrees, and w and h are measured flat in the xy
// plane. With w = 20 and tiltX = 45 the right edge lies 10 below z and the left edge 10 above.
void GLWin::drawTiltQuad(float x, float y, float z, float w, float h, float tiltX, float tiltY)
{
    if (m_batch != TiltQuadBatch) {
        endDraw();
        setTexturing(false);
        // The translucent quad is still tested against depth but writes none, so it does not hide
        // what is drawn behind it later. The mask has to be restored at the end, or later shapes
        // would leave no depth either.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const float green[4] = {0.0f, 0.6f, 0.0f, 0.2f};
        glMaterialfv(GL_FRONT, GL_AMBIENT, green);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, green);
        setLighting(true);
        beginPrim(GL_QUADS);
        m_batch = TiltQuadBatch;
    }
    const double tx = std::tan(tiltX * Pi / 180.0), ty = std::tan(tiltY * Pi / 180.0);
    const auto corner = [&](float X, float Y) { vertex(X, Y, float(z - (X - x) * tx + (Y - y) * ty)); };
    corner(x - w / 2, y - h / 2);
    corner(x + w / 2, y - h / 2);
    corner(x + w / 2, y + h / 2);
    corner(x - w / 2, y + h / 2);
    endDraw();
    setLighting(false);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Draws nothing: it queues a label that draw() registers for picking and paints after the scene.
// The queue owns the label until clearLabels() deletes it at the start of the next draw(). The
// position uses the stored matrices, not the current GL ones, and counts y from the bottom.
void GLWin::drawLabel(const QFont& font, const QColor& color, const QString& text, int x, int y, int z,
                      int pickType, void* data, bool inGL)
{
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, z, m_modelview, m_projection, m_viewport, &wx, &wy, &wz);
    const QRect r = QFontMetrics(font).boundingRect(text);
    auto* label = new Label;
    label->font = font;
    label->color = color;
    label->text = text;
    label->x = TykMath::roundHalfAway(wx);
    label->y = TykMath::roundHalfAway(wy);
    // QRect::right() and bottom() name the last pixel inside, hence the added 1.
    label->width = r.right() - r.left() + 1;
    label->height = r.bottom() - r.top() + 1;
    label->anchorX = x;
    label->anchorY = y;
    label->anchorZ = z;
    label->pickType = pickType;
    label->data = data;
    label->inGL = inGL;
    m_labels.push_back(label);
}

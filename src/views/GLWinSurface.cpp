// Height fields (board faces, patterns, rotary and fourth-axis blanks) drawn as
// lit, optionally textured triangle strips: decimated by the pass's step,
// leaving out no-data samples, optionally culled to the visible part.
#include "views/GLWin.h"

#include "views/Shader.h"

#include "geometry/Fatal.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// The row of a grid; 64-bit arithmetic, as row x width overflows int on the largest faces.
const float* gridRow(const float* grid, int W, int r)
{
    return grid + std::ptrdiff_t(r) * std::ptrdiff_t(W);
}

} // namespace

// A sample's normal is that of the field's slope there, from the differences
// across it both ways, two samples out each way and over the two rows and
// columns either side too, weighted as a smoothed derivative (1 4 6 4 1
// across, 1 2 to the pairs along). Summing the faces of the triangles round
// the sample instead turned the normals of a steep step (the wall of a flat
// carving) with whichever of its triangles caught the step, and a wall at an
// angle to the grid is a staircase of such steps: light and dark streaks down
// the wall. The wider window sees the wall's run rather than the stair it is
// sampled as. On flat and evenly sloped ground all the differences agree, so
// that shades as it did. Pairs with a missing sample are left out; with no
// pair left, the one-sided difference beside the field's edge or a gap.
void GLWin::calcNormals(Point3d<float>* out, const float* prevRow, const float* row, const float* nextRow, int count,
                        int first, int end, float k, int step, float n, const float* farPrevRow,
                        const float* farNextRow, int stride) const
{
    const int apart = stride > 0 ? stride : step;
    const float scale = m_normalScale > 0.0f ? m_normalScale : glScale();
    const float s = float(step);
    const float* rows[5] = {farPrevRow, prevRow, row, nextRow, farNextRow};
    constexpr float Across[5] = {1.0f, 4.0f, 6.0f, 4.0f, 1.0f};
    constexpr float Along[3] = {0.0f, 2.0f, 1.0f};
    const auto value = [n](const float* r, int col, float* z) {
        if (!r || r[col] == n)
            return false;
        *z = r[col];
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const int c = first + i * apart;
        const float h = row[c];
        if (h == n) {
            out[i] = {0.0f, 0.0f, -scale};
            continue;
        }
        // Rises and runs of the pairs about the sample, along the row (x)
        // and down the column (y).
        float riseX = 0.0f, runX = 0.0f, riseY = 0.0f, runY = 0.0f;
        for (int o = -2; o <= 2; ++o) {
            const int oc = c + o * apart;
            const bool columnIn = oc >= 0 && oc < end;
            for (int d = 1; d <= 2; ++d) {
                const float w = Across[o + 2] * Along[d];
                float z0, z1;
                // Along row o, d samples either way of the sample's column.
                const int l = c - d * apart, r = c + d * apart;
                if (l >= 0 && r < end && value(rows[o + 2], l, &z0) && value(rows[o + 2], r, &z1)) {
                    riseX += w * (z1 - z0);
                    runX += w * 2.0f * d * s;
                }
                // Down column o, d rows either way of the sample's row.
                if (columnIn && value(rows[2 - d], oc, &z0) && value(rows[2 + d], oc, &z1)) {
                    riseY += w * (z1 - z0);
                    runY += w * 2.0f * d * s;
                }
            }
        }
        float gx = 0.0f, gy = 0.0f;
        bool sloped = runX > 0.0f || runY > 0.0f;
        const int cl = c - apart, cr = std::min(c + apart, end - 1);
        float z1;
        if (runX > 0.0f)
            gx = riseX / runX;
        else if (cl >= 0 && value(row, cl, &z1))
            gx = (h - z1) / s, sloped = true;
        else if (cr > c && value(row, cr, &z1))
            gx = (z1 - h) / float((cr - c) / apart * step + (cr - c) % apart), sloped = true;
        if (runY > 0.0f)
            gy = riseY / runY;
        else if (value(prevRow, c, &z1))
            gy = (h - z1) / s, sloped = true;
        else if (value(nextRow, c, &z1))
            gy = (z1 - h) / s, sloped = true;
        if (!sloped) {
            out[i] = {0.0f, 0.0f, -scale};
            continue;
        }
        const Point3d<float> up(-gx * k, -gy * k, 1.0f);
        out[i] = up * (scale / up.length());
    }
}

void GLWin::rowNormals(Point3d<float>* out, const float* grid, int W, const std::vector<GridPos>& cols,
                       const std::vector<GridPos>& rows, size_t i, float k, int step, float n, Wrap wrap,
                       bool closedRows)
{
    const size_t last = rows.size() - 1;
    size_t prev = i, next = i;
    bool hasPrev = i > 0, hasNext = i < last;
    if (closedRows && (i == 0 || i == last)) {
        // Row 0 and its copy that closes the cylinder share their neighbours.
        prev = last - 1;
        next = 1;
        hasPrev = hasNext = rows.size() > 2;
    } else {
        prev = i - 1;
        next = i + 1;
    }
    const float* row = gridRow(grid, W, rows[i].data);
    const float* prevRow = hasPrev ? gridRow(grid, W, rows[prev].data) : nullptr;
    const float* nextRow = hasNext ? gridRow(grid, W, rows[next].data) : nullptr;
    // Two rows out, for the slopes' wider window; a closed surface runs on past its seam.
    const float* farPrevRow = nullptr;
    const float* farNextRow = nullptr;
    if (closedRows && last > 4) {
        const size_t at = i % last;
        farPrevRow = gridRow(grid, W, rows[(at + last - 2) % last].data);
        farNextRow = gridRow(grid, W, rows[(at + 2) % last].data);
    } else if (!(closedRows)) {
        farPrevRow = i >= 2 ? gridRow(grid, W, rows[i - 2].data) : nullptr;
        farNextRow = i + 2 <= last ? gridRow(grid, W, rows[i + 2].data) : nullptr;
    }
    // The closing column of the rotary strip repeats column 0.
    const bool closingCol = wrap == Wrap::HeightAxis;
    const int regular = int(cols.size()) - (closingCol ? 1 : 0);
    calcNormals(out, prevRow, row, nextRow, regular, cols[0].data, wrap == Wrap::Flat ? m_cullEnd : W, k, step, n,
                farPrevRow, farNextRow);
    if (closingCol)
        out[regular] = out[0];
    if (wrap == Wrap::HeightAxis) {
        for (size_t j = 0; j < cols.size(); ++j) {
            const double t = TwoPi * cols[j].coord / W;
            const float c = float(std::cos(t)), s = float(std::sin(t));
            const Point3d<float> v = out[j];
            out[j] = {-(v.x * c + v.z * s), v.y, v.x * s - v.z * c};
        }
    } else if (wrap == Wrap::WidthAxis) {
        const int H = m_gridHeight;
        const double t = TwoPi * rows[i].coord / H;
        const float c = float(std::cos(t)), s = float(std::sin(t));
        for (size_t j = 0; j < cols.size(); ++j) {
            const Point3d<float> v = out[j];
            out[j] = {-v.y * c - v.z * s, -v.x, v.y * s - v.z * c};
        }
    }
}

bool GLWin::drawGrid(const float* grid, int W, int H, float k, float n, const std::vector<GridPos>& cols,
                     const std::vector<GridPos>& rows, int step, Wrap wrap, Texture* texture, bool interruptible)
{
    if (m_surfaceProbe) {
        // An immediate-mode surface keeps no digest: its frames are drawn whole.
        m_probeMissed = m_probeUnkeepable = true;
        return true;
    }
    // The maps are being rendered and immediate mode keeps nothing it drew
    // before: the surface is drawn again once the render has ended, as a
    // buffered tile not yet built is.
    if (m_holdSurfaces)
        return true;
    if (rows.size() < 2 || cols.empty())
        return true;
    m_gridHeight = H;
    const size_t count = cols.size();
    if (m_normals.size() < 2 * count)
        m_normals.resize(2 * count);
    Point3d<float>* upper = m_normals.data();
    Point3d<float>* lower = upper + count;
    const bool closedRows = wrap == Wrap::WidthAxis;
    rowNormals(lower, grid, W, cols, rows, 0, k, step, n, wrap, closedRows);

    setLighting(true);
    if (m_shader)
        m_shader->setup();
    const bool textured = texture && m_textureEnabled;
    if (textured) {
        setTexture(texture);
        setTexturing(true);
        checkTextureBinding(texture, "drawSurface");
    }
    const double radius = wrap == Wrap::HeightAxis ? W / TwoPi : H / TwoPi;
    const auto put = [&](const GridPos& row, const float* data, const Point3d<float>* normals, size_t j) {
        const GridPos& col = cols[j];
        const float h = data[col.data];
        normal(normals[j].x, normals[j].y, normals[j].z);
        if (textured)
            texCoord(col.tex, row.tex);
        switch (wrap) {
        case Wrap::Flat: vertex(col.coord, row.coord, h * k); break;
        case Wrap::HeightAxis: {
            const double t = TwoPi * col.coord / W;
            const double rho = h * k + radius;
            vertex(float(W / 2.0 - rho * std::sin(t)), row.coord, float(-rho * std::cos(t)));
            break;
        }
        case Wrap::WidthAxis: {
            const double t = TwoPi * row.coord / H;
            const double rho = h * k + radius;
            vertex(float(W / 2.0 - rho * std::sin(t)), float(W - col.coord), float(-rho * std::cos(t)));
            break;
        }
        }
    };

    m_haveNormal = false;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        std::swap(upper, lower);
        rowNormals(lower, grid, W, cols, rows, i + 1, k, step, n, wrap, closedRows);
        const float* a = gridRow(grid, W, rows[i].data);
        const float* b = gridRow(grid, W, rows[i + 1].data);
        bool open = false;
        for (size_t j = 0; j < count; ++j) {
            const int c = cols[j].data;
            const bool ha = a[c] != n, hb = b[c] != n;
            if (ha && hb) {
                if (!open) {
                    glFrontFace(GL_CCW);
                    beginPrim(GL_TRIANGLE_STRIP);
                    open = true;
                }
                put(rows[i], a, upper, j);
                put(rows[i + 1], b, lower, j);
                continue;
            }
            if (open) {
                if (ha)
                    put(rows[i], a, upper, j);
                else if (hb)
                    put(rows[i + 1], b, lower, j);
                endPrim();
                open = false;
            }
            if ((ha || hb) && j + 1 < count && a[cols[j + 1].data] != n && b[cols[j + 1].data] != n) {
                // A strip that begins with one vertex turns its triangles the other way.
                glFrontFace(GL_CW);
                beginPrim(GL_TRIANGLE_STRIP);
                open = true;
                if (ha)
                    put(rows[i], a, upper, j);
                else
                    put(rows[i + 1], b, lower, j);
            }
        }
        if (open)
            endPrim();
        if (shouldGiveUp(interruptible)) {
            glFrontFace(GL_CCW);
            if (m_shader)
                m_shader->tearDown();
            return false;
        }
    }
    glFrontFace(GL_CCW);
    if (m_shader)
        m_shader->tearDown();
    return true;
}

namespace {

// Whether there is a grid to draw; a step below 1 counts as 1.
bool checkedGrid(const void* data, int W, int H, int elementSize, int* stepX, int* stepY)
{
    if (elementSize != 4)
        tykFatal("Unhandled data element size");
    *stepX = std::max(*stepX, 1);
    *stepY = std::max(*stepY, 1);
    return data && W > 0 && H > 0;
}

} // namespace

bool GLWin::drawSurface(const void* data, int W, int H, int elementSize, float k, float n, int stepX, int stepY,
                        Texture* texture, bool interruptible, bool interruptible2, bool cull)
{
    const bool drawn = checkedGrid(data, W, H, elementSize, &stepX, &stepY);
    m_drawnStepX = stepX;
    m_drawnStepY = stepY;
    if (!drawn)
        return true;
    endDraw();
    if (stepX == stepY && surfaceBuffersUsable()) {
        // Never finer than the screen shows: samples at least a pixel and a
        // half apart, three in a coarse pass that the fine one follows (the
        // frames a drag or a zoom draws). A step of s cells is meant for
        // cells shown at least 3/4 of a pixel wide: smaller ones are first
        // gathered by the step of the same series that makes them so, and
        // the pass takes s of those, so that a pass of a large board costs
        // what the window holds, as the same pass of a small board does.
        const int gathered = stepX * densityStep(W, H, 0.75);
        const int step = std::max(gathered, densityStep(W, H, m_coarsePass ? 3.0 : 1.5));
        m_drawnStepX = m_drawnStepY = step;
        return drawGridBuffered(static_cast<const float*>(data), W, H, k, n, step, Wrap::Flat, texture,
                                interruptible || interruptible2);
    }
    int c0 = 0, c1 = W, r0 = 0, r1 = H;
    if (cull) {
        double minX, minY, maxX, maxY;
        viewPlaneCorners(&minX, &minY, &maxX, &maxY);
        const int x0 = int(std::max(minX + m_goodStep - 1, 0.0)), x1 = int(std::min(maxX, double(W)));
        const int y0 = int(std::max(minY + m_goodStep - 1, 0.0)), y1 = int(std::min(maxY, double(H)));
        if (x0 < x1) {
            c0 = x0;
            c1 = x1;
        }
        if (y0 < y1) {
            r0 = y0;
            r1 = y1;
        }
    }
    m_cols.clear();
    for (int c = c0; c < c1; c += stepX)
        m_cols.push_back({c, float(c), float(c) / W});
    m_rows.clear();
    for (int r = r0; r < r1; r += stepY)
        m_rows.push_back({r, float(r), float(r) / H});
    m_cullEnd = c1;
    return drawGrid(static_cast<const float*>(data), W, H, k, n, m_cols, m_rows, stepX, Wrap::Flat, texture,
                    interruptible || interruptible2);
}

bool GLWin::drawRadialSurfaceHeightAxis(const void* data, int W, int H, int elementSize, float k, float n, int stepX,
                                        int stepY, Texture* texture, bool interruptible, bool interruptible2, bool)
{
    if (!checkedGrid(data, W, H, elementSize, &stepX, &stepY))
        return true;
    endDraw();
    if (stepX == stepY && surfaceBuffersUsable())
        return drawGridBuffered(static_cast<const float*>(data), W, H, k, n, stepX, Wrap::HeightAxis, texture,
                                interruptible || interruptible2);
    m_cols.clear();
    int j = 0;
    for (int c = 0; c < W; c += stepX, ++j)
        m_cols.push_back({c, float(c), float(j) * stepX / W});
    // Column 0 once more at the full turn closes the seam.
    m_cols.push_back({0, float(W), float(j) * stepX / W});
    m_rows.clear();
    for (int r = 0; r < H; r += stepY)
        m_rows.push_back({r, float(r), float(r) / H});
    return drawGrid(static_cast<const float*>(data), W, H, k, n, m_cols, m_rows, stepX, Wrap::HeightAxis, texture,
                    interruptible || interruptible2);
}

bool GLWin::drawRadialSurfaceWidthAxis(const void* data, int W, int H, int elementSize, float k, float n, int stepX,
                                       int stepY, Texture* texture, bool interruptible, bool interruptible2, bool)
{
    if (!checkedGrid(data, W, H, elementSize, &stepX, &stepY))
        return true;
    endDraw();
    if (stepX == stepY && surfaceBuffersUsable())
        return drawGridBuffered(static_cast<const float*>(data), W, H, k, n, stepX, Wrap::WidthAxis, texture,
                                interruptible || interruptible2);
    m_cols.clear();
    for (int c = 0; c < W; c += stepX)
        m_cols.push_back({c, float(c), float(c) / W});
    m_rows.clear();
    m_rows.push_back({0, 0.0f, 0.0f});
    for (int r = 0; r < H - 1;) {
        r = std::min(r + stepY, H - 1);
        m_rows.push_back({r, float(r), float(r) / H});
    }
    // Row 0 once more at the full turn closes the seam between row H - 1 and row 0.
    if (H > 1)
        m_rows.push_back({0, float(H), 1.0f});
    return drawGrid(static_cast<const float*>(data), W, H, k, n, m_cols, m_rows, stepX, Wrap::WidthAxis, texture,
                    interruptible || interruptible2);
}

namespace {

void drawEnds(double radius, double W, double distance)
{
    GLUquadric* q = gluNewQuadric();
    if (!q)
        return;
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricTexture(q, GL_TRUE);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glTranslated(W / 2.0, 0.0, 0.0);
    glRotated(90.0, 1.0, 0.0, 0.0);
    gluDisk(q, 0.0, radius, 64, 16);
    glRotated(-180.0, 1.0, 0.0, 0.0);
    glTranslated(0.0, 0.0, distance);
    gluDisk(q, 0.0, radius, 64, 16);
    glPopMatrix();
    glDisable(GL_NORMALIZE);
    gluDeleteQuadric(q);
}

} // namespace

void GLWin::drawRadialEndsHeightAxis(double radius, double W, double L)
{
    endDraw();
    drawEnds(radius, W, L);
}

void GLWin::drawRadialEndsWidthAxis(double radius, double W, double)
{
    endDraw();
    drawEnds(radius, W, W);
}

void GLWin::viewPlaneCorners(double* minX, double* minY, double* maxX, double* maxY) const
{
    const int w = m_viewport[2] > 0 ? m_viewport[2] : m_width;
    const int h = m_viewport[3] > 0 ? m_viewport[3] : m_height;
    const double corners[4][2] = {{0.0, h - 1.0}, {double(w), h - 1.0}, {double(w), 0.0}, {0.0, 0.0}};
    *minX = *minY = 1e300;
    *maxX = *maxY = -1e300;
    for (const auto& corner : corners) {
        double depth = 0.5, step = 0.25;
        double p[3] = {0, 0, 0};
        while (step > 1e-5) {
            gluUnProject(corner[0], corner[1], depth, m_modelview, m_projection, m_viewport, &p[0], &p[1], &p[2]);
            depth += p[2] > 0.0 ? step : -step;
            depth = std::clamp(depth, 0.0, 1.0);
            step /= 2.0;
        }
        *minX = std::min(*minX, p[0]);
        *maxX = std::max(*maxX, p[0]);
        *minY = std::min(*minY, p[1]);
        *maxY = std::max(*maxY, p[1]);
    }
}

void GLWin::computeViewBoardRect(int W, int H, int& x0, int& y0, int& x1, int& y1) const
{
    double minX, minY, maxX, maxY;
    viewPlaneCorners(&minX, &minY, &maxX, &maxY);
    x0 = minX > 0.0 ? int(minX) : 0;
    y0 = minY > 0.0 ? int(minY) : 0;
    x1 = int(std::min(maxX, double(W)));
    y1 = int(std::min(maxY, double(H)));
    if (x0 >= x1) {
        x0 = 0;
        x1 = W;
    }
    if (y0 >= y1) {
        y0 = 0;
        y1 = H;
    }
}

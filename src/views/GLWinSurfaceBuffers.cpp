// Height fields drawn from buffer objects: a surface's lattice is cut into
// tiles whose vertices and triangles are built once per change of the samples
// they read (or of the level of detail) and then drawn with one call each;
// tiles outside the view frustum are neither built nor drawn. The triangles
// are those the immediate-mode strips make, so both draw the same picture,
// save that a flat surface's tiles draw the walls of its flat carvings
// smoothed (WallSmoothing) where the strips (a capture's, or steps that
// differ across and along) draw the samples as they are.
#include "views/GLWin.h"

#include "views/Shader.h"
#include "views/WallSmoothing.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double FullTurn = 2.0 * std::numbers::pi;
// Position, unit normal, texture coordinate.
constexpr int VertexFloats = 8;
// The buffers of surfaces not drawn in the last passes go beyond this.
constexpr size_t SurfaceBudget = size_t(256) << 20;
constexpr quint64 StaleAfterPasses = 600;
// A refinement pass builds tiles for about this long before it hands back to
// the event loop (the coarse frame stays on screen; the next pass goes on).
constexpr qint64 BuildBudgetMs = 25;

const float* latticeRow(const float* grid, int W, int r)
{
    return grid + std::ptrdiff_t(r) * std::ptrdiff_t(W);
}

QOpenGLFunctions* glFunctions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->functions() : nullptr;
}

quint64 mix(quint64 h, float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 0x100000001b3ull;
}

// Column-major product a · b.
void multiplyColumnMajor(double* out, const double* a, const double* b)
{
    double r[16];
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + i] * b[c * 4 + k];
            r[c * 4 + i] = sum;
        }
    std::copy(r, r + 16, out);
}

// Whether the box lies wholly outside one plane of the clip volume.
bool outsideFrustum(const double* mvp, const float* lo, const float* hi)
{
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? hi[0] : lo[0], y = (i & 2) ? hi[1] : lo[1], z = (i & 4) ? hi[2] : lo[2];
        const double cx = mvp[0] * x + mvp[4] * y + mvp[8] * z + mvp[12];
        const double cy = mvp[1] * x + mvp[5] * y + mvp[9] * z + mvp[13];
        const double cz = mvp[2] * x + mvp[6] * y + mvp[10] * z + mvp[14];
        const double cw = mvp[3] * x + mvp[7] * y + mvp[11] * z + mvp[15];
        outside[0] += cx < -cw;
        outside[1] += cx > cw;
        outside[2] += cy < -cw;
        outside[3] += cy > cw;
        outside[4] += cz < -cw;
        outside[5] += cz > cw;
    }
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

} // namespace

bool GLWin::surfaceBuffersUsable() const
{
    if (m_capture)
        return false; // the capture records immediate-mode vertices
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context && context->functions()->hasOpenGLFeature(QOpenGLFunctions::Buffers);
}

void GLWin::currentClipMatrix(double* mvp)
{
    double mv[16], pr[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    multiplyColumnMajor(mvp, pr, mv);
}

bool GLWin::boxOutsideView(const double* mvp, const float* lo, const float* hi)
{
    return outsideFrustum(mvp, lo, hi);
}

int GLWin::densityStep(int W, int H, double pixelsPerSample) const
{
    double mv[16], pr[16];
    GLint vp[4] = {0, 0, 0, 0};
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    if (vp[2] <= 0 || vp[3] <= 0)
        return 1;
    // The densest spot of the face decides: its centre and its corners.
    double pixelsPerCell = 0;
    const double at[5][2] = {{W / 2.0, H / 2.0}, {0, 0}, {double(W), 0}, {0, double(H)}, {double(W), double(H)}};
    for (const auto& p : at) {
        double a[3], b[3], c[3];
        if (gluProject(p[0], p[1], 0, mv, pr, vp, &a[0], &a[1], &a[2]) != GL_TRUE ||
            gluProject(p[0] + 1, p[1], 0, mv, pr, vp, &b[0], &b[1], &b[2]) != GL_TRUE ||
            gluProject(p[0], p[1] + 1, 0, mv, pr, vp, &c[0], &c[1], &c[2]) != GL_TRUE)
            continue;
        if (a[2] < 0 || a[2] > 1)
            continue; // outside the depth range: behind the eye or beyond
        pixelsPerCell = std::max({pixelsPerCell, std::hypot(b[0] - a[0], b[1] - a[1]), std::hypot(c[0] - a[0], c[1] - a[1])});
    }
    if (!(pixelsPerCell > 0))
        return 1;
    // The steps 1, 2, 3, 4, 6, 8, 12, ...: few enough that a zoom seldom
    // needs a new level, close enough that none is much coarser than asked.
    int step = 1;
    while (step * pixelsPerCell < pixelsPerSample && step < (1 << 12))
        step = (step & (step - 1)) == 0 && step >= 2 ? step / 2 * 3 : (step < 2 ? 2 : step / 3 * 4);
    return step;
}

GLWin::SurfaceLevel& GLWin::surfaceLevel(const float* grid, int W, int H, float k, float n, int step, Wrap wrap)
{
    auto entry = std::find_if(m_surfaces.begin(), m_surfaces.end(), [&](const SurfaceEntry& e) {
        return e.data == grid && e.W == W && e.H == H && e.k == k && e.n == n && e.wrap == wrap;
    });
    if (entry == m_surfaces.end()) {
        m_surfaces.push_back({grid, W, H, k, n, wrap, {}});
        entry = m_surfaces.end() - 1;
    }
    for (SurfaceLevel& level : entry->levels)
        if (level.step == step)
            return level;
    SurfaceLevel level;
    level.step = step;
    // The whole lattice, never cut to the view: panning keeps the tiles.
    switch (wrap) {
    case Wrap::Flat:
        for (int c = 0; c < W; c += step)
            level.cols.push_back({c, float(c), float(c) / W});
        for (int r = 0; r < H; r += step)
            level.rows.push_back({r, float(r), float(r) / H});
        break;
    case Wrap::HeightAxis: {
        int j = 0;
        for (int c = 0; c < W; c += step, ++j)
            level.cols.push_back({c, float(c), float(j) * step / W});
        level.cols.push_back({0, float(W), float(j) * step / W});
        for (int r = 0; r < H; r += step)
            level.rows.push_back({r, float(r), float(r) / H});
        break;
    }
    case Wrap::WidthAxis:
        for (int c = 0; c < W; c += step)
            level.cols.push_back({c, float(c), float(c) / W});
        level.rows.push_back({0, 0.0f, 0.0f});
        for (int r = 0; r < H - 1;) {
            r = std::min(r + step, H - 1);
            level.rows.push_back({r, float(r), float(r) / H});
        }
        if (H > 1)
            level.rows.push_back({0, float(H), 1.0f});
        break;
    }
    const int quadsX = std::max(0, int(level.cols.size()) - 1), quadsY = std::max(0, int(level.rows.size()) - 1);
    level.tilesX = (quadsX + TileQuads - 1) / TileQuads;
    level.tilesY = (quadsY + TileQuads - 1) / TileQuads;
    level.tiles.resize(size_t(level.tilesX) * size_t(level.tilesY));
    entry->levels.push_back(std::move(level));
    return entry->levels.back();
}

quint64 GLWin::tileDigest(const SurfaceLevel& level, const float* grid, int W, int ti, int tj, Wrap wrap, float k,
                          float n, float* zLo, float* zHi) const
{
    const int R = int(level.rows.size()), C = int(level.cols.size());
    const int i0 = ti * TileQuads, i1 = std::min(i0 + TileQuads, R - 1);
    const int j0 = tj * TileQuads, j1 = std::min(j0 + TileQuads, C - 1);
    // The tile's samples and the neighbours their normals read: the normal
    // window reaches two lattice rows and columns out on each side, so two
    // more of each, the face's last column, and across the seam of a wrapped
    // surface the first and last three rows, or the first three columns that
    // the closing column's normal (column 0's) reads.
    // A flat surface's drawn heights read WallSmoothing::Reach cells round
    // each sample besides.
    const int reach = wrap == Wrap::Flat ? 2 + WallSmoothing::Reach : 2;
    std::vector<int> rows, cols;
    for (int i = std::max(0, i0 - reach); i <= std::min(R - 1, i1 + reach); ++i)
        rows.push_back(i);
    if (wrap == Wrap::WidthAxis && (i0 <= 1 || i1 >= R - 2))
        for (int i : {0, 1, 2, R - 3, R - 2, R - 1})
            if (i >= 0 && i < R)
                rows.push_back(i);
    for (int j = std::max(0, j0 - reach); j <= std::min(C - 1, j1 + reach); ++j)
        cols.push_back(level.cols[size_t(j)].data);
    if (wrap == Wrap::HeightAxis && j1 == C - 1)
        for (int j : {0, 1, 2})
            if (j < C)
                cols.push_back(level.cols[size_t(j)].data);
    cols.push_back(W - 1);
    quint64 h = 0xcbf29ce484222325ull;
    float lo = 1e30f, hi = -1e30f;
    for (int i : rows) {
        const float* row = latticeRow(grid, W, level.rows[size_t(i)].data);
        for (int c : cols) {
            const float v = row[c];
            h = mix(h, v);
            if (v != n) {
                lo = std::min(lo, v * k);
                hi = std::max(hi, v * k);
            }
        }
    }
    *zLo = lo;
    *zHi = hi;
    return h;
}

void GLWin::tileRowNormals(Point3d<float>* out, const float* grid, int W, int H, const SurfaceLevel& level,
                           size_t i, size_t j0, size_t j1, float k, float n, Wrap wrap)
{
    const std::vector<GridPos>& rows = level.rows;
    const std::vector<GridPos>& cols = level.cols;
    const int step = level.step;
    const size_t last = rows.size() - 1;
    size_t prev = i, next = i;
    bool hasPrev = i > 0, hasNext = i < last;
    if (wrap == Wrap::WidthAxis && (i == 0 || i == last)) {
        prev = last - 1;
        next = 1;
        hasPrev = hasNext = rows.size() > 2;
    } else {
        prev = i - 1;
        next = i + 1;
    }
    const float* row = latticeRow(grid, W, rows[i].data);
    const float* prevRow = hasPrev ? latticeRow(grid, W, rows[prev].data) : nullptr;
    const float* nextRow = hasNext ? latticeRow(grid, W, rows[next].data) : nullptr;
    // Two rows out, for the slopes' wider window; a closed surface runs on past its seam.
    const float* farPrevRow = nullptr;
    const float* farNextRow = nullptr;
    if (wrap == Wrap::WidthAxis && last > 4) {
        const size_t at = i % last;
        farPrevRow = latticeRow(grid, W, rows[(at + last - 2) % last].data);
        farNextRow = latticeRow(grid, W, rows[(at + 2) % last].data);
    } else if (!(wrap == Wrap::WidthAxis)) {
        farPrevRow = i >= 2 ? latticeRow(grid, W, rows[i - 2].data) : nullptr;
        farNextRow = i + 2 <= last ? latticeRow(grid, W, rows[i + 2].data) : nullptr;
    }
    const bool closingCol = wrap == Wrap::HeightAxis;
    const size_t regular = cols.size() - (closingCol ? 1 : 0);
    // The normals of a whole row take the sample before the first column as
    // missing; a tile that starts later computes from one column before its
    // own so that its first normal is the whole row's.
    const size_t from = j0 > 0 ? j0 - 1 : 0;
    const size_t to = std::min(j1, regular - 1);
    m_normals.resize(std::max(m_normals.size(), to - from + 2));
    if (to >= from && j0 <= to)
        calcNormals(m_normals.data(), prevRow, row, nextRow, int(to - from + 1), cols[from].data, W, k, step, n,
                    farPrevRow, farNextRow);
    for (size_t j = j0; j <= std::min(j1, to); ++j)
        out[j - j0] = m_normals[j - from];
    if (closingCol && j1 >= regular) {
        // The closing column repeats column 0, the first of its row.
        Point3d<float> first;
        calcNormals(&first, prevRow, row, nextRow, 1, cols[0].data, W, k, step, n, farPrevRow, farNextRow);
        out[regular - j0] = first;
    }
    if (wrap == Wrap::HeightAxis) {
        for (size_t j = j0; j <= j1; ++j) {
            const double t = FullTurn * cols[j].coord / W;
            const float c = float(std::cos(t)), s = float(std::sin(t));
            const Point3d<float> v = out[j - j0];
            out[j - j0] = {-(v.x * c + v.z * s), v.y, v.x * s - v.z * c};
        }
    } else if (wrap == Wrap::WidthAxis) {
        const double t = FullTurn * rows[i].coord / H;
        const float c = float(std::cos(t)), s = float(std::sin(t));
        for (size_t j = j0; j <= j1; ++j) {
            const Point3d<float> v = out[j - j0];
            out[j - j0] = {-v.y * c - v.z * s, -v.x, v.y * s - v.z * c};
        }
    }
}

void GLWin::buildTile(SurfaceLevel& level, SurfaceTile& tile, const float* grid, int W, int H, int ti, int tj,
                      float k, float n, Wrap wrap)
{
    QOpenGLFunctions* f = glFunctions();
    const size_t R = level.rows.size(), C = level.cols.size();
    const size_t i0 = size_t(ti) * TileQuads, i1 = std::min(i0 + TileQuads, R - 1);
    const size_t j0 = size_t(tj) * TileQuads, j1 = std::min(j0 + TileQuads, C - 1);
    const size_t nc = j1 - j0 + 1, nr = i1 - i0 + 1;
    std::vector<float> vertices(nc * nr * VertexFloats);
    std::vector<Point3d<float>> normals(nc);
    const double radius = wrap == Wrap::HeightAxis ? W / FullTurn : H / FullTurn;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    // A flat surface is drawn at the heights WallSmoothing gives its lattice
    // (smoothed beside the walls of flat carvings): its vertices and normals
    // read a block of them, two cells more each way than the tile for the
    // normals' window.
    const bool smoothed = wrap == Wrap::Flat;
    std::vector<float> block;
    const size_t bi0 = i0 >= 2 ? i0 - 2 : 0, bi1 = std::min(R, i1 + 3);
    const size_t bj0 = j0 >= 2 ? j0 - 2 : 0, bj1 = std::min(C, j1 + 3);
    const size_t bw = bj1 - bj0;
    if (smoothed) {
        std::vector<int> rowData(R), colData(C);
        for (size_t i = 0; i < R; ++i)
            rowData[i] = level.rows[i].data;
        for (size_t j = 0; j < C; ++j)
            colData[j] = level.cols[j].data;
        block.resize((bi1 - bi0) * bw);
        WallSmoothing::lattice(block.data(), grid, W, rowData.data(), int(R), colData.data(), int(C), int(bi0),
                               int(bi1), int(bj0), int(bj1), k, n, level.step);
    }
    const auto blockRow = [&](size_t i) { return block.data() + (i - bi0) * bw; };
    m_normalScale = 1.0f;
    for (size_t i = i0; i <= i1; ++i) {
        if (smoothed) {
            // The lattice's own rows, a stride of one sample between columns.
            const size_t last = R - 1;
            const float* far0 = i >= 2 ? blockRow(i - 2) : nullptr;
            const float* prev = i >= 1 ? blockRow(i - 1) : nullptr;
            const float* next = i + 1 <= last ? blockRow(i + 1) : nullptr;
            const float* far1 = i + 2 <= last ? blockRow(i + 2) : nullptr;
            calcNormals(normals.data(), prev, blockRow(i), next, int(j1 - j0 + 1), int(j0 - bj0), int(bw), k,
                        level.step, n, far0, far1, 1);
        } else {
            tileRowNormals(normals.data(), grid, W, H, level, i, j0, j1, k, n, wrap);
        }
        const GridPos& row = level.rows[i];
        const float* data = latticeRow(grid, W, row.data);
        for (size_t j = j0; j <= j1; ++j) {
            const GridPos& col = level.cols[j];
            const float h = smoothed ? blockRow(i)[j - bj0] : data[col.data];
            float* v = &vertices[((i - i0) * nc + (j - j0)) * VertexFloats];
            switch (wrap) {
            case Wrap::Flat:
                v[0] = col.coord;
                v[1] = row.coord;
                v[2] = h * k;
                break;
            case Wrap::HeightAxis: {
                const double t = FullTurn * col.coord / W;
                const double rho = h * k + radius;
                v[0] = float(W / 2.0 - rho * std::sin(t));
                v[1] = row.coord;
                v[2] = float(-rho * std::cos(t));
                break;
            }
            case Wrap::WidthAxis: {
                const double t = FullTurn * row.coord / H;
                const double rho = h * k + radius;
                v[0] = float(W / 2.0 - rho * std::sin(t));
                v[1] = float(W - col.coord);
                v[2] = float(-rho * std::cos(t));
                break;
            }
            }
            const Point3d<float>& nm = normals[j - j0];
            v[3] = nm.x;
            v[4] = nm.y;
            v[5] = nm.z;
            v[6] = col.tex;
            v[7] = row.tex;
            if (h != n)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], v[a]);
                    hi[a] = std::max(hi[a], v[a]);
                }
        }
    }
    m_normalScale = 0.0f;

    // The triangles of the strips: whole quads where both rows have both
    // columns, and the half quads a strip begins or ends with beside a gap.
    std::vector<unsigned> indices;
    indices.reserve((nr - 1) * (nc - 1) * 6);
    for (size_t i = i0; i < i1; ++i) {
        const float* a = latticeRow(grid, W, level.rows[i].data);
        const float* b = latticeRow(grid, W, level.rows[i + 1].data);
        const auto ia = [&](size_t j) { return unsigned((i - i0) * nc + (j - j0)); };
        const auto ib = [&](size_t j) { return unsigned((i + 1 - i0) * nc + (j - j0)); };
        for (size_t j = j0; j < j1; ++j) {
            const int c = level.cols[j].data, d = level.cols[j + 1].data;
            const bool ha = a[c] != n, hb = b[c] != n, ha1 = a[d] != n, hb1 = b[d] != n;
            const bool both = ha && hb, both1 = ha1 && hb1;
            if (both && both1) {
                indices.insert(indices.end(), {ia(j), ib(j), ia(j + 1), ia(j + 1), ib(j), ib(j + 1)});
            } else if (both && (ha1 || hb1)) {
                indices.insert(indices.end(), {ia(j), ib(j), ha1 ? ia(j + 1) : ib(j + 1)});
            } else if (both1 && (ha || hb)) {
                indices.insert(indices.end(), {ha ? ia(j) : ib(j), ib(j + 1), ia(j + 1)});
            }
        }
    }
    if (!tile.vertexBuffer)
        f->glGenBuffers(1, &tile.vertexBuffer);
    if (!tile.indexBuffer)
        f->glGenBuffers(1, &tile.indexBuffer);
    f->glBindBuffer(GL_ARRAY_BUFFER, tile.vertexBuffer);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, tile.indexBuffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned)),
                    indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const size_t bytes = vertices.size() * sizeof(float) + indices.size() * sizeof(unsigned);
    level.bytes = level.bytes - std::min(level.bytes, tile.bytes) + bytes;
    m_surfaceBytes = m_surfaceBytes - std::min(m_surfaceBytes, tile.bytes) + bytes;
    tile.bytes = bytes;
    tile.indexCount = int(indices.size());
    tile.built = true;
    ++m_tilesBuilt;
    if (lo[0] > hi[0])
        for (int a = 0; a < 3; ++a)
            lo[a] = hi[a] = 0;
    std::copy(lo, lo + 3, tile.lo);
    std::copy(hi, hi + 3, tile.hi);
}

bool GLWin::drawGridBuffered(const float* grid, int W, int H, float k, float n, int step, Wrap wrap,
                             Texture* texture, bool interruptible)
{
    QOpenGLFunctions* f = glFunctions();
    SurfaceLevel& level = surfaceLevel(grid, W, H, k, n, step, wrap);
    level.lastUsed = m_surfacePass;
    if (level.tiles.empty())
        return true;
    double mv[16], pr[16], mvp[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    multiplyColumnMajor(mvp, pr, mv);
    const int R = int(level.rows.size()), C = int(level.cols.size());

    // Which tiles are in view, and which of them need building first.
    std::vector<int> visible, stale;
    for (int ti = 0; ti < level.tilesY; ++ti)
        for (int tj = 0; tj < level.tilesX; ++tj) {
            SurfaceTile& tile = level.tiles[size_t(ti) * level.tilesX + tj];
            const int index = ti * level.tilesX + tj;
            if (wrap == Wrap::Flat) {
                const GridPos& c0 = level.cols[size_t(tj) * TileQuads];
                const GridPos& c1 = level.cols[std::min(size_t(tj) * TileQuads + TileQuads, size_t(C - 1))];
                const GridPos& r0 = level.rows[size_t(ti) * TileQuads];
                const GridPos& r1 = level.rows[std::min(size_t(ti) * TileQuads + TileQuads, size_t(R - 1))];
                float lo[3] = {c0.coord, r0.coord, tile.lo[2]}, hi[3] = {c1.coord, r1.coord, tile.hi[2]};
                if (!tile.built || lo[2] > hi[2]) {
                    lo[2] = -1e6f;
                    hi[2] = 1e6f;
                }
                if (outsideFrustum(mvp, lo, hi))
                    continue;
            } else if (tile.built && outsideFrustum(mvp, tile.lo, tile.hi)) {
                continue;
            }
            if (m_holdSurfaces) {
                // The maps are being rendered: what was built stays until the
                // render has ended, and what was not (a view's first frames,
                // a new level of detail) is built once it has.
                if (tile.built)
                    visible.push_back(index);
                continue;
            }
            float zLo = 0, zHi = 0;
            const quint64 digest = tileDigest(level, grid, W, ti, tj, wrap, k, n, &zLo, &zHi);
            if (!tile.built || tile.digest != digest) {
                if (m_surfaceProbe) {
                    // A probe only asks: the pass that draws builds it.
                    m_probeMissed = true;
                    return true;
                }
                tile.digest = digest;
                stale.push_back(index);
            }
            visible.push_back(index);
        }
    // What this surface puts in the picture: its field, its level, its look
    // and the tiles in view as built.
    mixSurfaceDigest(quint64(quintptr(grid)));
    mixSurfaceDigest(quint64(step) << 32 | quint64(int(wrap)) << 8 | (texture && m_textureEnabled ? 1 : 0));
    mixSurfaceDigest(quint64(quintptr(texture)));
    for (const int index : visible)
        mixSurfaceDigest(level.tiles[size_t(index)].digest ^ (quint64(index) << 40));
    if (m_surfaceProbe) {
        // The state the draw would leave.
        setLighting(true);
        return true;
    }

    QElapsedTimer clock;
    clock.start();
    for (size_t s = 0; s < stale.size(); ++s) {
        const int index = stale[s];
        buildTile(level, level.tiles[size_t(index)], grid, W, H, index / level.tilesX, index % level.tilesX, k, n,
                  wrap);
        if (interruptible && !m_offscreen && s + 1 < stale.size() &&
            (clock.elapsed() >= BuildBudgetMs || shouldGiveUp(interruptible))) {
            // Those not built keep their old digest cleared: the next pass builds them.
            for (size_t r = s + 1; r < stale.size(); ++r)
                level.tiles[size_t(stale[r])].digest = 0;
            endDraw();
            return false;
        }
    }

    // Input that came meanwhile ends a refinement pass here, as between the
    // rows of an immediate-mode surface.
    if (shouldGiveUp(interruptible))
        return false;
    if (m_buildOnly)
        return true;
    endDraw();
    setLighting(true);
    if (m_shader)
        m_shader->setup();
    const bool textured = texture && m_textureEnabled;
    if (textured) {
        setTexture(texture);
        setTexturing(true);
        checkTextureBinding(texture, "drawSurface");
    }
    const GLboolean normalizing = glIsEnabled(GL_NORMALIZE);
    glEnable(GL_NORMALIZE);
    glFrontFace(GL_CCW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (textured)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const GLsizei stride = VertexFloats * sizeof(float);
    for (const int index : visible) {
        const SurfaceTile& tile = level.tiles[size_t(index)];
        if (tile.indexCount == 0 || !drawSliceUnit())
            continue;
        f->glBindBuffer(GL_ARRAY_BUFFER, tile.vertexBuffer);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, tile.indexBuffer);
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        if (textured)
            glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        glDrawElements(GL_TRIANGLES, tile.indexCount, GL_UNSIGNED_INT, nullptr);
        m_trianglesDrawn += size_t(tile.indexCount / 3);
    }
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!normalizing)
        glDisable(GL_NORMALIZE);
    // The arrays leave GL's current normal undefined for the immediate calls after.
    m_haveNormal = false;
    if (m_shader)
        m_shader->tearDown();
    return true;
}

void GLWin::freeSurfaceLevel(SurfaceLevel& level)
{
    QOpenGLFunctions* f = glFunctions();
    for (SurfaceTile& tile : level.tiles) {
        if (f && tile.vertexBuffer)
            f->glDeleteBuffers(1, &tile.vertexBuffer);
        if (f && tile.indexBuffer)
            f->glDeleteBuffers(1, &tile.indexBuffer);
        tile = SurfaceTile();
    }
    m_surfaceBytes -= std::min(m_surfaceBytes, level.bytes);
    level.bytes = 0;
}

void GLWin::trimSurfaces()
{
    // Levels not drawn for a long while go (the fields of closed bands, old
    // levels of detail); then, over the budget, the oldest first, never what
    // this pass drew.
    for (SurfaceEntry& e : m_surfaces)
        std::erase_if(e.levels, [this](SurfaceLevel& level) {
            if (level.lastUsed + StaleAfterPasses >= m_surfacePass)
                return false;
            freeSurfaceLevel(level);
            return true;
        });
    while (m_surfaceBytes > SurfaceBudget) {
        SurfaceEntry* oldestEntry = nullptr;
        size_t oldestLevel = 0;
        quint64 oldest = m_surfacePass;
        for (SurfaceEntry& e : m_surfaces)
            for (size_t i = 0; i < e.levels.size(); ++i)
                if (e.levels[i].lastUsed < oldest) {
                    oldest = e.levels[i].lastUsed;
                    oldestEntry = &e;
                    oldestLevel = i;
                }
        if (!oldestEntry)
            break;
        freeSurfaceLevel(oldestEntry->levels[oldestLevel]);
        oldestEntry->levels.erase(oldestEntry->levels.begin() + std::ptrdiff_t(oldestLevel));
    }
    std::erase_if(m_surfaces, [](const SurfaceEntry& e) { return e.levels.empty(); });
}

void GLWin::freeSurfaces()
{
    for (SurfaceEntry& e : m_surfaces)
        for (SurfaceLevel& level : e.levels)
            freeSurfaceLevel(level);
    m_surfaces.clear();
    m_surfaceBytes = 0;
}

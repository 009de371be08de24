// The plaque's relief: height images and relief meshes read into patterns,
// the background tidy-up of a mesh relief, and the placing of a relief into
// the plaque board.
#include "generators/PictureCarving.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "generators/PictureDecode.h"
#include "mesh/Mesh3mf.h"
#include "mesh/MeshTriangle.h"
#include "core/JobShare.h"
#include "patterns/Pattern.h"
#include "core/RowThreads.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double Scale = PictureCarving::ReliefScale;
constexpr double Unseen = -std::numeric_limits<double>::infinity();

int fileResolution(int largestSide)
{
    return std::clamp(static_cast<int>(std::round(largestSide * 0.125)), 48, 400);
}

Pattern made(const QString& name, int w, int h, const std::vector<float>& grid)
{
    Pattern p(name, w, h, grid.data(), PictureCarving::ReliefScale, 0, 0, 0, 0);
    if (!p.body || !p.body->grid)
        return Pattern();
    p.body->resolution = fileResolution(std::max(w, h));
    p.body->rise = 0.4f;
    return p;
}

// The mean of the inside values within r along one line of n values, a
// running window summed in double precision; outside values stay.
void smoothLine(float* v, const bool* in, int n, int step, int r, std::vector<double>& tmp)
{
    tmp.assign(static_cast<size_t>(n), 0);
    double sum = 0;
    int count = 0;
    auto add = [&](int j, int sign) {
        if (j >= 0 && j < n && in[j * step]) {
            sum += sign * double(v[j * step]);
            count += sign;
        }
    };
    for (int j = 0; j < r && j < n; ++j)
        add(j, 1);
    for (int j = 0; j < n; ++j) {
        add(j + r, 1);
        add(j - r - 1, -1);
        tmp[j] = in[j * step] && count > 0 ? sum / count : v[j * step];
    }
    for (int j = 0; j < n; ++j)
        v[j * step] = static_cast<float>(tmp[j]);
}

// Binary STL: 80-byte header, the count, then 50-byte records; the size must
// match the count exactly (worked out in 64 bits: 84 + 50n wraps in 32).
// The records are kept as read.
bool readStl(const QString& path, QByteArray& records, size_t& count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size <= 83)
        return false;
    if (!file.seek(80))
        return false;
    uchar countBytes[4];
    if (file.read(reinterpret_cast<char*>(countBytes), 4) != 4)
        return false;
    const qint64 n = qFromLittleEndian<quint32>(countBytes);
    if (size != 84 + 50 * n)
        return false;
    records = file.read(50 * n);
    if (records.size() != 50 * n)
        return false;
    count = static_cast<size_t>(n);
    return true;
}

// The triangles of a relief mesh, nine coordinates each (the corners a, b
// and c in turn): a binary STL's records as read, its floats 50 bytes apart,
// or a 3MF model's placed triangles.
struct MeshSource {
    const uchar* records = nullptr;
    const MeshTriangle* placed = nullptr;
    size_t n = 0;

    void corners(size_t t, double* c) const
    {
        if (records) {
            const uchar* p = records + 50 * t + 12;
            for (int i = 0; i < 9; ++i)
                c[i] = qFromLittleEndian<float>(p + 4 * i);
        } else {
            const MeshTriangle& m = placed[t];
            std::copy(m.a, m.a + 3, c);
            std::copy(m.b, m.b + 3, c + 3);
            std::copy(m.c, m.c + 3, c + 6);
        }
    }
};

// The threads a pass over n triangles deserves, from 1 on a small mesh up to
// 8, past which the memory bus sets the pace. The passes start threads of
// their own: a handful per relief, and the thread checker sees how each job
// is handed over, which it cannot inside Qt's pool.
int meshThreads(size_t n)
{
    return static_cast<int>(std::clamp<size_t>(n / 20000, 1, std::min(8u, RowThreads::hardwareThreads())));
}

struct Box {
    double lo[3], hi[3];
};

// The box of the triangles' corners, and whether they all are finite.
bool finiteBox(const MeshSource& mesh, double lo[3], double hi[3])
{
    const int threads = meshThreads(mesh.n);
    const int chunks = threads == 1 ? 1 : 4 * threads;
    struct Part {
        double lo[3], hi[3];
        bool finite = true;
    };
    std::vector<Part> parts(static_cast<size_t>(chunks));
    JobShare::run(chunks, threads, JobShare::Helpers::OwnThreads, [&](int chunk) {
        // Gathered in locals: neighbouring parts share cache lines.
        Part part;
        std::fill(part.lo, part.lo + 3, std::numeric_limits<double>::infinity());
        std::fill(part.hi, part.hi + 3, -std::numeric_limits<double>::infinity());
        double c[9];
        for (size_t t = mesh.n * chunk / chunks; t < mesh.n * (chunk + 1) / chunks; ++t) {
            mesh.corners(t, c);
            bool finite = true;
            for (int i = 0; i < 9; ++i)
                finite = finite && std::isfinite(c[i]);
            part.finite = part.finite && finite;
            for (int k = 0; k < 9; k += 3)
                for (int i = 0; i < 3; ++i) {
                    part.lo[i] = std::min(part.lo[i], c[k + i]);
                    part.hi[i] = std::max(part.hi[i], c[k + i]);
                }
        }
        parts[static_cast<size_t>(chunk)] = part;
    });
    std::fill(lo, lo + 3, std::numeric_limits<double>::infinity());
    std::fill(hi, hi + 3, -std::numeric_limits<double>::infinity());
    bool finite = true;
    for (const Part& part : parts) {
        finite = finite && part.finite;
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], part.lo[i]);
            hi[i] = std::max(hi[i], part.hi[i]);
        }
    }
    return finite;
}

bool finiteCorners(const double* c)
{
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(c[i]))
            return false;
    return true;
}

// Where the relief grid of one side lies: the axis looked along, the grid's
// axes, the sign of the heights and whether rows run down the second axis.
struct Frame {
    int s, d, u, v;
    bool down;
    double lo[3], hi[3];
    double du, dv;
    int W, H;
};

double gridX(const Frame& f, const double* p)
{
    return (p[f.u] - f.lo[f.u]) * (f.W - 1) / f.du;
}

double gridY(const Frame& f, const double* p)
{
    return f.down ? (f.hi[f.v] - p[f.v]) * (f.H - 1) / f.dv : (p[f.v] - f.lo[f.v]) * (f.H - 1) / f.dv;
}

constexpr double Eps = 0.000001;

// One triangle on the grid: corners in grid units, the rows and columns of
// its box, and the weights of vertices 1 and 2, linear in x along a row
// (w = a x + b), that of vertex 0 what they leave.
struct GridTriangle {
    double X[3], Y[3], Z[3];
    double D, a0, a1, a2;
    int r0, r1, cMin, cMax;
};

int firstRow(const double* Y)
{
    return std::max(0, static_cast<int>(std::floor(std::min({Y[0], Y[1], Y[2]}))));
}

int lastRow(const double* Y, int H)
{
    return std::min(H - 1, static_cast<int>(std::ceil(std::max({Y[0], Y[1], Y[2]}))));
}

// False for a triangle seen edge-on.
bool place(const Frame& f, const double* corners, GridTriangle& g)
{
    const double* p[3] = {corners, corners + 3, corners + 6};
    for (int k = 0; k < 3; ++k) {
        g.X[k] = gridX(f, p[k]);
        g.Y[k] = gridY(f, p[k]);
        g.Z[k] = f.s * p[k][f.d];
    }
    const double* X = g.X;
    const double* Y = g.Y;
    g.D = (Y[2] - Y[0]) * (X[1] - X[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (std::abs(g.D) < 1e-12)
        return false;
    g.r0 = firstRow(Y);
    g.r1 = lastRow(Y, f.H);
    g.cMin = std::max(0, static_cast<int>(std::floor(std::min({X[0], X[1], X[2]}))));
    g.cMax = std::min(f.W - 1, static_cast<int>(std::ceil(std::max({X[0], X[1], X[2]}))));
    g.a1 = (Y[2] - Y[0]) / g.D;
    g.a2 = -(Y[1] - Y[0]) / g.D;
    g.a0 = -g.a1 - g.a2;
    return true;
}

// Raises the cells of row i that the triangle covers (all three weights
// above -Eps) to its height there. The covered span is worked out from the
// weights, so only it is visited.
void rasterRow(const GridTriangle& g, int i, double* grid, int W)
{
    const double* X = g.X;
    const double* Y = g.Y;
    const double y = i;
    const double a1 = g.a1, b1 = (-X[0] * (Y[2] - Y[0]) - (X[2] - X[0]) * (y - Y[0])) / g.D;
    const double a2 = g.a2, b2 = ((X[1] - X[0]) * (y - Y[0]) + X[0] * (Y[1] - Y[0])) / g.D;
    const double a0 = g.a0, b0 = 1 - b1 - b2;
    double lo = g.cMin, hi = g.cMax;
    for (auto [a, b] : {std::pair{a0, b0}, {a1, b1}, {a2, b2}}) {
        if (std::abs(a) < 1e-300) {
            if (b < -Eps)
                return;
        } else if (a > 0) {
            lo = std::max(lo, (-Eps - b) / a);
        } else {
            hi = std::min(hi, (-Eps - b) / a);
        }
    }
    if (lo > hi)
        return;
    const int j0 = std::max(g.cMin, static_cast<int>(std::ceil(lo - 1e-9)));
    const int j1 = std::min(g.cMax, static_cast<int>(std::floor(hi + 1e-9)));
    double* line = grid + static_cast<size_t>(i) * W;
    for (int j = j0; j <= j1; ++j) {
        const double w1 = a1 * j + b1, w2 = a2 * j + b2, w0 = 1 - w1 - w2;
        if (w0 < -Eps || w1 < -Eps || w2 < -Eps)
            continue;
        line[j] = std::max(line[j], w0 * g.Z[0] + w1 * g.Z[1] + w2 * g.Z[2]);
    }
}

// A cheap test of whether a row can hold a covered cell, so that a long thin
// triangle costs its covered cells and not every row it crosses: each weight's
// bound on x is a line in y, anchored on the triangle's own edge, without a
// division per row. The test is widened by far more than the rounding of
// either form can differ, so it never turns down a row where the exact span
// has cells; a triangle whose edges are too flat for that to be sure visits
// every row.
struct RowFilter {
    // Two lower and two upper bounds (weights rising and falling along x);
    // a spare one bounds nothing.
    double lowBase[2] = {-Far, -Far}, lowSlope[2] = {0, 0};
    double highBase[2] = {Far, Far}, highSlope[2] = {0, 0};
    double margin = 0;

    static constexpr double Far = 1e300;

    bool make(const GridTriangle& g)
    {
        // Weight k is zero on the edge from `from` to `to`.
        const int from[3] = {1, 0, 0}, to[3] = {2, 2, 1};
        const double a[3] = {g.a0, g.a1, g.a2};
        double flattest = std::numeric_limits<double>::infinity();
        double xAbs = 0, yAbs = 0, xLo = g.X[0], xHi = g.X[0], yLo = g.Y[0], yHi = g.Y[0];
        for (int k = 0; k < 3; ++k) {
            xAbs = std::max(xAbs, std::abs(g.X[k]));
            yAbs = std::max(yAbs, std::abs(g.Y[k]));
            xLo = std::min(xLo, g.X[k]);
            xHi = std::max(xHi, g.X[k]);
            yLo = std::min(yLo, g.Y[k]);
            yHi = std::max(yHi, g.Y[k]);
        }
        int lows = 0, highs = 0;
        for (int k = 0; k < 3; ++k) {
            const double dy = g.Y[to[k]] - g.Y[from[k]];
            // A level edge bounds no x; the exact span still applies it.
            if (dy == 0)
                continue;
            flattest = std::min(flattest, std::abs(dy));
            const double slope = (g.X[to[k]] - g.X[from[k]]) / dy;
            const double base = g.X[from[k]] - g.Y[from[k]] * slope - Eps / a[k];
            if (a[k] > 0) {
                if (lows == 2)
                    return false;
                lowBase[lows] = base;
                lowSlope[lows++] = slope;
            } else {
                if (highs == 2)
                    return false;
                highBase[highs] = base;
                highSlope[highs++] = slope;
            }
        }
        const double scale = 4 * (xAbs + yAbs + 2) * (xHi - xLo + yHi - yLo + 2);
        margin = 2e-9 + 1e-9 * scale / flattest;
        return lows + highs > 0 && margin < 0.25;
    }

    // Whether [lo, hi] of row y, widened by the margin and kept within the
    // triangle's columns (from 0 up), holds a whole number.
    bool mayCover(const GridTriangle& g, double y) const
    {
        const double lo = std::max(
            {double(g.cMin), lowBase[0] + lowSlope[0] * y - margin, lowBase[1] + lowSlope[1] * y - margin});
        const double hi = std::min({double(g.cMax), highBase[0] + highSlope[0] * y + margin,
                                    highBase[1] + highSlope[1] * y + margin});
        // lo >= 0, so truncation is the floor of hi.
        return hi >= lo && static_cast<double>(static_cast<int>(hi)) >= lo;
    }
};

// Triangles over this many rows go through the row filter first.
constexpr int FilteredRows = 4;

void rasterRows(const GridTriangle& g, int first, int last, double* grid, int W)
{
    RowFilter filter;
    if (last - first >= FilteredRows && filter.make(g)) {
        for (int i = first; i <= last; ++i)
            if (filter.mayCover(g, double(i)))
                rasterRow(g, i, grid, W);
    } else {
        for (int i = first; i <= last; ++i)
            rasterRow(g, i, grid, W);
    }
}

// The upper surfaces seen from side +1 (grids[0]) and -1 (grids[1]) along
// axis d, on W x H grids of points over the box, with the variance of each
// one's covered points; uncovered points stay at -infinity.
void rasterizeReliefMesh(const MeshSource& mesh, const double lo[3], const double hi[3], int d, int W, int H,
                         std::unique_ptr<double[]> grids[2], double variances[2])
{
    Frame frames[2];
    for (int side = 0; side < 2; ++side) {
        Frame& f = frames[side];
        f.s = side == 0 ? +1 : -1;
        f.d = d;
        f.u = d == 0 ? 1 : 0;
        f.v = d == 2 ? 1 : 2;
        f.down = d == 1 ? f.s < 0 : f.s > 0;
        std::copy(lo, lo + 3, f.lo);
        std::copy(hi, hi + 3, f.hi);
        f.du = hi[f.u] - lo[f.u];
        f.dv = hi[f.v] - lo[f.v];
        f.W = W;
        f.H = H;
        grids[side].reset(new double[static_cast<size_t>(W) * H]);
    }
    const size_t n = mesh.n;
    // Each side splits into bands of rows, each band raising its own rows
    // from the triangles that reach into it: a cell's height is the largest
    // of the same values whichever band or order it comes from.
    const int threads = meshThreads(n);
    const int bands = threads == 1 ? 1 : std::clamp(H / 64, 1, 2 * threads);
    // The rows each triangle spans on each side, two numbers per triangle.
    std::vector<int> spans[2];
    if (bands > 1) {
        const int chunks = 4 * threads;
        for (auto& rows : spans)
            rows.resize(2 * n);
        JobShare::run(2 * chunks, threads, JobShare::Helpers::OwnThreads, [&](int job) {
            const int side = job / chunks, chunk = job % chunks;
            const Frame& f = frames[side];
            int* rows = spans[side].data();
            double c[9];
            for (size_t t = n * chunk / chunks; t < n * (chunk + 1) / chunks; ++t) {
                mesh.corners(t, c);
                const double Y[3] = {gridY(f, c), gridY(f, c + 3), gridY(f, c + 6)};
                rows[2 * t] = firstRow(Y);
                rows[2 * t + 1] = lastRow(Y, H);
            }
        });
    }
    JobShare::run(2 * bands, threads, JobShare::Helpers::OwnThreads, [&](int job) {
        const int side = job / bands, band = job % bands;
        const Frame& f = frames[side];
        const int top = static_cast<int>(static_cast<long long>(H) * band / bands);
        const int bottom = static_cast<int>(static_cast<long long>(H) * (band + 1) / bands) - 1;
        double* grid = grids[side].get();
        std::fill(grid + static_cast<size_t>(top) * W, grid + static_cast<size_t>(bottom + 1) * W, Unseen);
        const int* rows = bands > 1 ? spans[side].data() : nullptr;
        GridTriangle g;
        double c[9];
        for (size_t t = 0; t < n; ++t) {
            if (rows && (rows[2 * t] > bottom || rows[2 * t + 1] < top))
                continue;
            mesh.corners(t, c);
            if (!place(f, c, g))
                continue;
            rasterRows(g, std::max(g.r0, top), std::min(g.r1, bottom), grid, W);
        }
    });
    const size_t cells = static_cast<size_t>(W) * H;
    JobShare::run(2, threads, JobShare::Helpers::OwnThreads, [&](int side) {
        const double* grid = grids[side].get();
        double sum = 0, squares = 0;
        long long count = 0;
        for (size_t i = 0; i < cells; ++i) {
            const double c = grid[i];
            if (std::isfinite(c)) {
                sum += c;
                squares += c * c;
                ++count;
            }
        }
        variances[side] = count ? squares / count - (sum / count) * (sum / count) : 0;
    });
}

} // namespace

Pattern PictureCarving::loadHeightmap(const QString& path, const QString& name)
{
    const QImage read = PictureDecode::read(path);
    if (read.isNull()) {
        qDebug() << "Picture relief: the height image could not be read";
        return Pattern();
    }
    const QImage image = read.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    std::vector<float> v(static_cast<size_t>(w) * h);
    std::vector<char> in(v.size());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb px = line[x];
            in[static_cast<size_t>(y) * w + x] = qAlpha(px) >= 128;
            v[static_cast<size_t>(y) * w + x] = static_cast<float>((qRed(px) * 256 + qGreen(px)) / 65535.0);
        }
    }
    const int r = std::max(1, std::max(w, h) / 900);
    const bool* inside = reinterpret_cast<const bool*>(in.data());
    std::vector<double> tmp;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            smoothLine(v.data() + static_cast<size_t>(y) * w, inside + static_cast<size_t>(y) * w, w, 1, r,
                       tmp);
        for (int x = 0; x < w; ++x)
            smoothLine(v.data() + x, inside + x, h, w, r, tmp);
    }
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = in[i] ? static_cast<float>(std::max(v[i] * Scale, 1.0)) : 0.0f;
    return made(name, w, h, v);
}

Pattern PictureCarving::loadReliefMesh(const QString& path, const QString& name)
{
    MeshSource mesh;
    QByteArray records;
    Mesh3mf model;
    if (Mesh3mf::looksLike3mf(path)) {
        QString error;
        if (!model.read(path, error, nullptr)) {
            qDebug() << "Picture relief: the 3MF model could not be read:" << error;
            return Pattern();
        }
        mesh.placed = model.triangles.constData();
        mesh.n = static_cast<size_t>(model.triangles.size());
    } else if (readStl(path, records, mesh.n)) {
        mesh.records = reinterpret_cast<const uchar*>(records.constData());
    } else {
        qDebug() << "Picture relief: not a binary STL of the size its count gives";
        return Pattern();
    }
    Box box;
    if (!finiteBox(mesh, box.lo, box.hi)) {
        // A vertex at infinity or NaN would make the grid size meaningless:
        // such triangles are dropped, the others keep their order.
        double c[9];
        size_t kept = 0;
        if (mesh.records) {
            uchar* out = reinterpret_cast<uchar*>(records.data());
            mesh.records = out;
            for (size_t t = 0; t < mesh.n; ++t) {
                mesh.corners(t, c);
                if (finiteCorners(c))
                    std::memmove(out + 50 * kept++, out + 50 * t, 50);
            }
        } else {
            model.triangles.removeIf([&](const MeshTriangle& t) {
                const double corners[9] = {t.a[0], t.a[1], t.a[2], t.b[0], t.b[1],
                                           t.b[2], t.c[0], t.c[1], t.c[2]};
                return !finiteCorners(corners);
            });
            kept = static_cast<size_t>(model.triangles.size());
            mesh.placed = model.triangles.constData();
        }
        mesh.n = kept;
        finiteBox(mesh, box.lo, box.hi);
    }
    if (mesh.n <= 1) {
        qDebug() << "Picture relief: the mesh has no usable triangles";
        return Pattern();
    }
    const double ex = box.hi[0] - box.lo[0], ey = box.hi[1] - box.lo[1], ez = box.hi[2] - box.lo[2];
    int d = ex > ey ? 1 : 0;
    if (std::min(ex, ey) > ez)
        d = 2;
    const int u = d == 0 ? 1 : 0;
    const int v = d == 2 ? 1 : 2;
    const double du = box.hi[u] - box.lo[u];
    const double dv = box.hi[v] - box.lo[v];

    const size_t n = mesh.n;
    const size_t k = std::max<size_t>(1, n / 20000);
    std::vector<double> lengths;
    for (size_t t = 0; t < n && lengths.size() < 20000; t += k) {
        double p[9];
        mesh.corners(t, p);
        const double l = std::hypot(p[3 + u] - p[u], p[3 + v] - p[v]);
        if (l > 0)
            lengths.push_back(l);
    }
    if (lengths.empty() || du <= 0 || dv <= 0 || !std::isfinite(du) || !std::isfinite(dv)) {
        qDebug() << "Picture relief: the mesh has no extent to project";
        return Pattern();
    }
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const double median = lengths[lengths.size() / 2];
    const double c = std::max(std::max(du, dv) / 2048, median / 1.5);
    const int W = std::max(2, static_cast<int>(std::ceil(du / c)));
    const int H = std::max(2, static_cast<int>(std::ceil(dv / c)));

    std::unique_ptr<double[]> sides[2];
    double variances[2] = {0, 0};
    rasterizeReliefMesh(mesh, box.lo, box.hi, d, W, H, sides, variances);
    const double* kept = variances[0] >= variances[1] ? sides[0].get() : sides[1].get();
    const size_t cells = static_cast<size_t>(W) * H;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (size_t i = 0; i < cells; ++i)
        if (std::isfinite(kept[i])) {
            lo = std::min(lo, kept[i]);
            hi = std::max(hi, kept[i]);
        }
    if (!(hi > lo)) {
        qDebug() << "Picture relief: the mesh projection has no height differences";
        return Pattern();
    }
    std::vector<float> grid(cells);
    for (size_t i = 0; i < cells; ++i)
        grid[i] = std::isfinite(kept[i])
                      ? static_cast<float>(std::max((kept[i] - lo) * Scale / (hi - lo), 1.0))
                      : 0;
    return made(name, W, H, grid);
}

void PictureCarving::lowerReliefBackground(Pattern& relief)
{
    if (!relief.body)
        return;
    // The body may be shared with other patterns: the change is this one's.
    relief.detach();
    relief.body->ensureFullRes();
    float* g = relief.body->grid;
    const int w = relief.body->width();
    const int h = relief.body->height();
    const long long cells = static_cast<long long>(w) * h;
    if (!g || cells < 4)
        return;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (long long i = 0; i < cells; ++i)
        if (g[i] > 0) {
            lo = std::min<double>(lo, g[i]);
            hi = std::max<double>(hi, g[i]);
        }
    if (!(hi > lo))
        return;
    std::vector<double> t(static_cast<size_t>(cells), 0);
    std::vector<char> background(static_cast<size_t>(cells));
    for (long long i = 0; i < cells; ++i) {
        t[i] = g[i] > 0 ? (g[i] - lo) / (hi - lo) : 0;
        background[i] = g[i] <= 0 || t[i] <= 0.06;
    }
    std::vector<int> label(static_cast<size_t>(cells), -1);
    std::vector<long long> sizes;
    std::vector<long long> stack;
    for (long long start = 0; start < cells; ++start) {
        if (background[start] || label[start] >= 0)
            continue;
        const int id = static_cast<int>(sizes.size());
        long long count = 0;
        stack.push_back(start);
        label[start] = id;
        while (!stack.empty()) {
            const long long i = stack.back();
            stack.pop_back();
            ++count;
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            const long long next[4] = {x > 0 ? i - 1 : -1, x < w - 1 ? i + 1 : -1, y > 0 ? i - w : -1,
                                       y < h - 1 ? i + w : -1};
            for (long long j : next)
                if (j >= 0 && !background[j] && label[j] < 0) {
                    label[j] = id;
                    stack.push_back(j);
                }
        }
        sizes.push_back(count);
    }
    const long long largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    const long long threshold = std::max<long long>(40, static_cast<long long>(largest * 0.02));
    for (long long i = 0; i < cells; ++i) {
        if (g[i] <= 0)
            continue;
        double tt = t[i];
        if (background[i] || sizes[label[i]] < threshold)
            tt = std::max(tt * 0.5, 0.15);
        g[i] = static_cast<float>(std::max(tt * (hi - lo) + lo, 1.0));
    }
    relief.body->renewSerial();
}

bool PictureCarving::placeRelief(Board* board, const Spec& spec, const Pattern& relief)
{
    if (!board || !relief.body)
        return false;
    const QRectF picture = pictureRectIn(spec);
    const int rw = relief.body->width();
    const int rh = relief.body->height();
    if (rw <= 0 || rh <= 0 || picture.width() <= 0 || picture.height() <= 0)
        return false;
    if (!relief.body->grid && !relief.body->isReduced())
        return false;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int r = 0; r < rh; ++r)
        for (int c = 0; c < rw; ++c) {
            const double v = relief.body->cell(c, r);
            if (v > 0) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    if (!std::isfinite(lo))
        return false;
    const double range = hi == lo ? 1 : hi - lo;
    const double pw = picture.width(), ph = picture.height();
    const double m = reliefMarginIn(spec);
    const double BW = pw + 2 * m, BH = ph + 2 * m;
    const double x = spec.borderIn + supportIn(spec) - m;
    const double y = x;
    const double hx = BW / 2, hy = BH / 2;
    const double res = std::clamp(std::max(rw / pw, rh / ph), 32.0, 256.0);
    const int W = std::max(2, static_cast<int>(std::ceil(res * BW)));
    const int H = std::max(2, static_cast<int>(std::ceil(res * BH)));
    double sx = res * BW / rw, sy = res * BH / rh;
    if (std::abs(sx / sy - 1) > 0.03)
        sx = sy = std::min(sx, sy);
    const double ox = (W - rw * sx) / 2, oy = (H - rh * sy) / 2;

    std::vector<float> grid(static_cast<size_t>(W) * H, 1.0f);
    for (int i = 0; i < H; ++i) {
        for (int k = 0; k < W; ++k) {
            float& cell = grid[static_cast<size_t>(i) * W + k];
            if (spec.innerShape == Oval) {
                const double ex = ((k + 0.5) / res - hx) / hx, ey = ((i + 0.5) / res - hy) / hy;
                if (ex * ex + ey * ey > 1) {
                    cell = 0;
                    continue;
                }
            }
            const double u = (k + 0.5 - ox) / sx - 0.5, v = (i + 0.5 - oy) / sy - 0.5;
            if (u < -0.5 || v < -0.5 || u > rw - 0.5 || v > rh - 0.5)
                continue;
            const int c0 = std::clamp(static_cast<int>(std::floor(u)), 0, rw - 1);
            const int r0 = std::clamp(static_cast<int>(std::floor(v)), 0, rh - 1);
            const int c1 = std::min(c0 + 1, rw - 1), r1 = std::min(r0 + 1, rh - 1);
            const double fx = std::clamp(u - c0, 0.0, 1.0), fy = std::clamp(v - r0, 0.0, 1.0);
            const struct {
                int c, r;
                double w;
            } corners[4] = {{c0, r0, (1 - fx) * (1 - fy)},
                            {c1, r0, fx * (1 - fy)},
                            {c0, r1, (1 - fx) * fy},
                            {c1, r1, fx * fy}};
            double sum = 0, weight = 0;
            for (const auto& q : corners) {
                const double hgt = relief.body->cell(q.c, q.r);
                if (hgt > 0 && q.w > 0) {
                    sum += hgt * q.w;
                    weight += q.w;
                }
            }
            if (weight < 0.5)
                continue;
            cell = static_cast<float>(std::max((sum / weight - lo) * Scale / range, 1.0));
        }
    }
    Pattern pattern(relief.name.isEmpty() ? QCoreApplication::translate("QObject", "Picture") : relief.name,
                    W, H, grid.data(), ReliefScale, 0, 0, 0, 0);
    if (!pattern.body || !pattern.body->grid)
        return false;
    pattern.body->resolution = static_cast<int>(std::round(res));

    const double upi = board->unitsPerInch();
    const double depth = spec.carveDepthIn * upi;
    auto* pic = new Carving(board, Board::Face0, pattern, x * upi, y * upi, BW * upi, BH * upi, depth);
    QImage icon;
    if (pattern.body->genThumbnail(icon, 16))
        pic->iconImage = icon;
    pic->setFeather(0);
    pic->setDraft(0);
    pic->setOptLevel(100);
    pic->currentCut->setDepth(depth);

    Carving* back =
        makeShapeCarving(board, spec.innerShape, (x + hx) * upi, (y + hy) * upi, hx * upi, hy * upi);
    back->setName(QCoreApplication::translate("QObject", "Background"));
    back->setRegion(true);
    back->setFeather(0);
    back->setDraft(0);
    back->setOptLevel(100);
    back->currentCut->setDepth(depth);
    back->updateCarving(0);
    return true;
}

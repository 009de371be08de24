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
#include "patterns/Pattern.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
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

bool finite3(const double* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Binary STL: 80-byte header, the count, then 50-byte records; the size must
// match the count exactly (worked out in 64 bits: 84 + 50n wraps in 32).
bool readStl(const QString& path, std::vector<MeshTriangle>& out)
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
    const QByteArray bytes = file.read(50 * n);
    if (bytes.size() != 50 * n)
        return false;
    out.reserve(static_cast<size_t>(n));
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    for (qint64 t = 0; t < n; ++t, p += 50) {
        MeshTriangle tri;
        double* corner[3] = {tri.a, tri.b, tri.c};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                corner[k][i] = qFromLittleEndian<float>(p + 12 + 12 * k + 4 * i);
        out.push_back(tri);
    }
    return true;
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

std::vector<double> PictureCarving::rasterizeReliefMesh(int s, const std::vector<MeshTriangle>& triangles,
                                                        const Box& box, int d, int W, int H, double* variance)
{
    const int u = d == 0 ? 1 : 0;
    const int vAxis = d == 2 ? 1 : 2;
    const double du = box.hi[u] - box.lo[u];
    const double dv = box.hi[vAxis] - box.lo[vAxis];
    const bool down = d == 1 ? s < 0 : s > 0;
    std::vector<double> grid(static_cast<size_t>(W) * H, Unseen);
    constexpr double eps = 0.000001;
    for (const MeshTriangle& t : triangles) {
        const double* p[3] = {t.a, t.b, t.c};
        double X[3], Y[3], Z[3];
        for (int k = 0; k < 3; ++k) {
            X[k] = (p[k][u] - box.lo[u]) * (W - 1) / du;
            Y[k] = down ? (box.hi[vAxis] - p[k][vAxis]) * (H - 1) / dv
                        : (p[k][vAxis] - box.lo[vAxis]) * (H - 1) / dv;
            Z[k] = s * p[k][d];
        }
        const double D = (Y[2] - Y[0]) * (X[1] - X[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
        if (std::abs(D) < 1e-12)
            continue;
        const int r0 = std::max(0, static_cast<int>(std::floor(std::min({Y[0], Y[1], Y[2]}))));
        const int r1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({Y[0], Y[1], Y[2]}))));
        const int cMin = std::max(0, static_cast<int>(std::floor(std::min({X[0], X[1], X[2]}))));
        const int cMax = std::min(W - 1, static_cast<int>(std::ceil(std::max({X[0], X[1], X[2]}))));
        for (int i = r0; i <= r1; ++i) {
            // The weights of vertices 1 and 2 are linear in x along the row
            // (w = a x + b), that of vertex 0 is what they leave: the covered
            // span is where all three stay above -eps, so only it is visited
            // and a long thin triangle costs its area, not its box.
            const double y = i;
            const double a1 = (Y[2] - Y[0]) / D,
                         b1 = (-X[0] * (Y[2] - Y[0]) - (X[2] - X[0]) * (y - Y[0])) / D;
            const double a2 = -(Y[1] - Y[0]) / D,
                         b2 = ((X[1] - X[0]) * (y - Y[0]) + X[0] * (Y[1] - Y[0])) / D;
            const double a0 = -a1 - a2, b0 = 1 - b1 - b2;
            double lo = cMin, hi = cMax;
            bool empty = false;
            for (auto [a, b] : {std::pair{a0, b0}, {a1, b1}, {a2, b2}}) {
                if (std::abs(a) < 1e-300) {
                    if (b < -eps)
                        empty = true;
                } else if (a > 0) {
                    lo = std::max(lo, (-eps - b) / a);
                } else {
                    hi = std::min(hi, (-eps - b) / a);
                }
            }
            if (empty || lo > hi)
                continue;
            const int j0 = std::max(cMin, static_cast<int>(std::ceil(lo - 1e-9)));
            const int j1 = std::min(cMax, static_cast<int>(std::floor(hi + 1e-9)));
            for (int j = j0; j <= j1; ++j) {
                const double w1 = a1 * j + b1, w2 = a2 * j + b2, w0 = 1 - w1 - w2;
                if (w0 < -eps || w1 < -eps || w2 < -eps)
                    continue;
                double& cell = grid[static_cast<size_t>(i) * W + j];
                cell = std::max(cell, w0 * Z[0] + w1 * Z[1] + w2 * Z[2]);
            }
        }
    }
    double sum = 0, squares = 0;
    long long count = 0;
    for (double c : grid)
        if (std::isfinite(c)) {
            sum += c;
            squares += c * c;
            ++count;
        }
    *variance = count ? squares / count - (sum / count) * (sum / count) : 0;
    return grid;
}

Pattern PictureCarving::loadReliefMesh(const QString& path, const QString& name)
{
    std::vector<MeshTriangle> read;
    if (Mesh3mf::looksLike3mf(path)) {
        Mesh3mf model;
        QString error;
        if (!model.read(path, error, nullptr)) {
            qDebug() << "Picture relief: the 3MF model could not be read:" << error;
            return Pattern();
        }
        read.assign(model.triangles.begin(), model.triangles.end());
    } else if (!readStl(path, read)) {
        qDebug() << "Picture relief: not a binary STL of the size its count gives";
        return Pattern();
    }
    // A vertex at infinity or NaN would make the grid size meaningless.
    std::vector<MeshTriangle> triangles;
    triangles.reserve(read.size());
    for (const MeshTriangle& t : read)
        if (finite3(t.a) && finite3(t.b) && finite3(t.c))
            triangles.push_back(t);
    read = {};
    if (triangles.size() <= 1) {
        qDebug() << "Picture relief: the mesh has no usable triangles";
        return Pattern();
    }
    Box box{{triangles[0].a[0], triangles[0].a[1], triangles[0].a[2]},
            {triangles[0].a[0], triangles[0].a[1], triangles[0].a[2]}};
    for (const MeshTriangle& t : triangles)
        for (const double* p : {t.a, t.b, t.c})
            for (int i = 0; i < 3; ++i) {
                box.lo[i] = std::min(box.lo[i], p[i]);
                box.hi[i] = std::max(box.hi[i], p[i]);
            }
    const double ex = box.hi[0] - box.lo[0], ey = box.hi[1] - box.lo[1], ez = box.hi[2] - box.lo[2];
    int d = ex > ey ? 1 : 0;
    if (std::min(ex, ey) > ez)
        d = 2;
    const int u = d == 0 ? 1 : 0;
    const int v = d == 2 ? 1 : 2;
    const double du = box.hi[u] - box.lo[u];
    const double dv = box.hi[v] - box.lo[v];

    const size_t n = triangles.size();
    const size_t k = std::max<size_t>(1, n / 20000);
    std::vector<double> lengths;
    for (size_t t = 0; t < n && lengths.size() < 20000; t += k) {
        const double l =
            std::hypot(triangles[t].b[u] - triangles[t].a[u], triangles[t].b[v] - triangles[t].a[v]);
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

    double varUp = 0, varDown = 0;
    std::vector<double> up = rasterizeReliefMesh(+1, triangles, box, d, W, H, &varUp);
    std::vector<double> down = rasterizeReliefMesh(-1, triangles, box, d, W, H, &varDown);
    const std::vector<double>& kept = varUp >= varDown ? up : down;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double h : kept)
        if (std::isfinite(h)) {
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    if (!(hi > lo)) {
        qDebug() << "Picture relief: the mesh projection has no height differences";
        return Pattern();
    }
    std::vector<float> grid(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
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

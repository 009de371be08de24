// A surface of the curve kernel layer as a board sees it.
#include "curves/SmSurface.h"

#include "core/PerfPrint.h"
#include "curves/CurveView.h"

#include <algorithm>
#include <climits>
#include <cmath>

using nurbs::Vec3;

namespace {

// Box samples per parameter direction.
constexpr int kBoxSamples = 64;
// Samples per parameter direction when a surface is drawn.
constexpr int kDrawSamples = 48;
// Bounds on a height grid; a surface beyond them is not sampled.
constexpr long kMaxCells = 64L * 1024 * 1024;

} // namespace

bool SmSurface::readFromFile(const char* path)
{
    if (!path)
        return false;
    nurbs::SplineSurface s;
    if (!s.readFromFile(path))
        return false;
    m_surface = std::make_unique<nurbs::SplineSurface>(std::move(s));
    return true;
}

void SmSurface::setSurface(const nurbs::SplineSurface& surface)
{
    m_surface = std::make_unique<nurbs::SplineSurface>(surface);
}

bool SmSurface::evaluate(double u, double v, double& z) const
{
    if (!m_surface)
        return false;
    z = m_surface->point(u, v).z;
    return true;
}

nurbs::Box SmSurface::box() const
{
    return m_surface ? m_surface->sampledBox(kBoxSamples) : nurbs::Box();
}

void SmSurface::range(double& uMin, double& uMax, double& vMin, double& vMax) const
{
    if (!m_surface) {
        uMin = uMax = vMin = vMax = 0.0;
        return;
    }
    m_surface->range(uMin, uMax, vMin, vMax);
}

void SmSurface::evaluateForHeightData(int& x0, int& y0, int& w, int& h, double*& data) const
{
    data = nullptr;
    if (!m_surface)
        return;
    nurbs::Box b = box();
    // A surface read from a file may lie anywhere, or nowhere (NaN): its box
    // is checked as doubles before any cast.
    const double spanX = b.max.x - b.min.x, spanY = b.max.y - b.min.y;
    const double reach = double(INT_MAX) / 2;
    if (!(std::fabs(b.min.x) < reach && std::fabs(b.min.y) < reach && spanX >= 0 && spanY >= 0 &&
          (spanX + 1) * (spanY + 1) <= double(kMaxCells)))
        return;
    x0 = int(b.min.x);
    y0 = int(b.min.y);
    w = int(spanX) + 1;
    h = int(spanY) + 1;
    if (w <= 0 || h <= 0 || long(w) * long(h) > kMaxCells)
        return;
    data = new double[size_t(w) * size_t(h)]();
    perfPrintInSeconds("Start surface evaluation");
    // Dense samples, three per cell along each side, each written as its height's size into its
    // cell where it is the highest seen so far (what a projection from above meets first).
    std::vector<double> top(size_t(w) * size_t(h), -HUGE_VAL);
    double u0, u1, v0, v1;
    m_surface->range(u0, u1, v0, v1);
    int nu = 3 * std::max(w, h) + 1, nv = nu;
    for (int i = 0; i <= nu; ++i) {
        double u = u0 + (u1 - u0) * i / nu;
        for (int j = 0; j <= nv; ++j) {
            Vec3 p = m_surface->point(u, v0 + (v1 - v0) * j / nv);
            // Inside the box as doubles first: a point past it (or NaN) is never cast.
            const double dc = std::floor(p.x) - x0, dr = std::floor(p.y) - y0;
            if (!(dc >= 0 && dr >= 0 && dc < w && dr < h))
                continue;
            int c = int(p.x) - x0, r = int(p.y) - y0;
            if (c < 0 || r < 0 || c >= w || r >= h)
                continue;
            size_t idx = size_t(r) * size_t(w) + size_t(c);
            if (p.z > top[idx]) {
                top[idx] = p.z;
                data[idx] = std::fabs(p.z);
            }
        }
    }
    perfPrintInSeconds("End surface evaluation");
}

void SmSurface::scaleTo(int w, int h, int d)
{
    if (!m_surface)
        return;
    nurbs::Box b = box();
    double X = b.max.x - b.min.x, Y = b.max.y - b.min.y, Z = b.max.z - b.min.z;
    // A surface of no width or depth keeps that direction's scale.
    double sx = X > 0 ? w / X : 1.0, sy = Y > 0 ? h / Y : 1.0, sz = Z > 0 ? d / Z : 1.0;
    double m[9] = {sx, 0, 0, 0, sy, 0, 0, 0, sz};
    m_surface->transform(m, {0, 0, 0});
}

void SmSurface::moveTo(int x, int y, int z)
{
    if (!m_surface)
        return;
    nurbs::Box b = box();
    double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    m_surface->transform(id, Vec3(x - b.min.x, y - b.min.y, z - b.min.z));
}

void SmSurface::draw(CurveView* view) const
{
    if (!view || !m_surface || !view->makeCurrent())
        return;
    double u0, u1, v0, v1;
    m_surface->range(u0, u1, v0, v1);
    QList<QVector3D> points;
    points.reserve(kDrawSamples * kDrawSamples);
    for (int j = 0; j < kDrawSamples; ++j) {
        const double v = v0 + (v1 - v0) * j / (kDrawSamples - 1);
        for (int i = 0; i < kDrawSamples; ++i) {
            const Vec3 p = m_surface->point(u0 + (u1 - u0) * i / (kDrawSamples - 1), v);
            points.append(QVector3D(float(p.x), float(p.y), float(p.z)));
        }
    }
    // The selection name is the low 32 bits of the object's address, as picking expects.
    const auto name = static_cast<quint32>(reinterpret_cast<quintptr>(this) & 0xffffffffu);
    view->drawSurfaceGrid(name, points, kDrawSamples, kDrawSamples);
}

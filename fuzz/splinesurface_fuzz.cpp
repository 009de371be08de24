// Reads B-spline surface files as a board's surface carving does: the text form (degrees, counts, knots,
// weighted points) through the curve kernel layer, then its range, a height, and the scaling, move and height
// grid a board makes of it.
#include "FuzzSupport.h"

#include "curves/SmSurface.h"
#include "platform/nurbs/SplineSurface.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

QByteArray written(const nurbs::SplineSurface& surface)
{
    const QString path = FuzzSupport::file({}, QStringLiteral(".srf"));
    if (path.isEmpty() || !surface.writeToFile(path.toStdString()))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bilinear patch (degree 1) or a bicubic one over a grid of points.
nurbs::SplineSurface patch(int degree, int count, double scale, bool weighted)
{
    std::vector<double> knots;
    for (int i = 0; i <= degree; ++i)
        knots.push_back(0);
    for (int i = 1; i < count - degree; ++i)
        knots.push_back(double(i) / (count - degree));
    for (int i = 0; i <= degree; ++i)
        knots.push_back(1);
    std::vector<nurbs::Vec3> points;
    std::vector<double> weights;
    for (int u = 0; u < count; ++u)
        for (int v = 0; v < count; ++v) {
            points.emplace_back(scale * u, scale * v, (u * v) % 3);
            weights.push_back(weighted ? 1.0 + 0.25 * ((u + v) % 2) : 1.0);
        }
    return nurbs::SplineSurface(degree, degree, count, count, std::move(points), knots, knots,
                                std::move(weights));
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    seeds.add(QStringLiteral("bilinear"), written(patch(1, 2, 10, false)));
    seeds.add(QStringLiteral("bicubic"), written(patch(3, 5, 4, true)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".srf"));
    if (path.isEmpty())
        return 0;
    SmSurface surface;
    if (!surface.readFromFile(path.toLocal8Bit().constData()))
        return 0;
    double u0, u1, v0, v1, z = 0;
    surface.range(u0, u1, v0, v1);
    surface.evaluate((u0 + u1) / 2, (v0 + v1) / 2, z);
    // As a board uses it: scaled onto its face, moved to its corner, sampled.
    surface.scaleTo(48, 32, 8);
    surface.moveTo(2, 3, 0);
    int x0 = 0, y0 = 0, w = 0, h = 0;
    double* heights = nullptr;
    surface.evaluateForHeightData(x0, y0, w, h, heights);
    delete[] heights;
    return 0;
}

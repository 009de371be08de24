// Draws the sample models the 3-D import start screen offers into the
// "samples" folder beside the program: a rocket to slice and a dragster body
// with its axle holes. Both are made here from numbers, never taken from
// elsewhere.
#include "mesh/StlShape.h"

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

using P = Point3d<double>;

P minus(const P& a, const P& b)
{
    return P(a.x - b.x, a.y - b.y, a.z - b.z);
}

P cross(const P& a, const P& b)
{
    return P(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double dot(const P& a, const P& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A triangle wound so that its normal points along `outward`; a triangle
// without area is left out.
void facet(StlShape& shape, P a, P b, P c, const P& outward)
{
    const P n = cross(minus(b, a), minus(c, a));
    if (dot(n, n) == 0)
        return;
    if (dot(n, outward) < 0)
        std::swap(b, c);
    StlFile::Facet f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    shape.append(f);
}

void quad(StlShape& shape, const P& a, const P& b, const P& c, const P& d, const P& outward)
{
    facet(shape, a, b, c, outward);
    facet(shape, a, c, d, outward);
}

// A rocket standing on its nozzle, 6.2 inches tall: a closed surface of
// revolution about the z axis, its profile running from the axis at the
// bottom to the axis at the tip.
StlShape rocket()
{
    const double profile[][2] = {{0, 0},   {0.6, 0},   {0.45, 0.4}, {0.5, 0.6},
                                 {0.5, 4.5}, {0.42, 5.0}, {0.3, 5.6}, {0, 6.2}};
    const int rings = int(std::size(profile));
    const int steps = 48;
    StlShape shape;
    const auto at = [&](int i, int k) {
        const double a = 2 * std::numbers::pi * k / steps;
        return P(profile[i][0] * std::cos(a), profile[i][0] * std::sin(a), profile[i][1]);
    };
    for (int i = 0; i + 1 < rings; ++i)
        for (int k = 0; k < steps; ++k) {
            const P a = at(i, k), b = at(i, k + 1), c = at(i + 1, k + 1), d = at(i + 1, k);
            // Outward: away from the axis, and down at the base.
            const double am = 2 * std::numbers::pi * (k + 0.5) / steps;
            const double dr = profile[i + 1][0] - profile[i][0], dz = profile[i + 1][1] - profile[i][1];
            const P out(dz * std::cos(am), dz * std::sin(am), -dr);
            quad(shape, a, b, c, d, out);
        }
    return shape;
}

// The side of a CO2 dragster, 11 inches long and up to 2.4 high, 1.5 thick
// (z): the nose low at x 0, the cartridge housing high at the rear. Two axle
// holes of 1/8 inch go through its thickness near the bottom, 1.5 and 9
// inches from the nose. Drawn on a grid of 1/32 inch.
StlShape dragster()
{
    constexpr double cell = 1.0 / 32;
    const int columns = 11 * 32, rows = int(2.5 * 32);
    const auto top = [](double x) {
        if (x < 8)
            return 0.45 + x / 8 * 0.95;
        if (x < 9.5)
            return 1.4 + (x - 8) / 1.5 * 1.0;
        return 2.4;
    };
    const double holes[2][2] = {{1.5, 0.3}, {9.0, 0.3}};
    std::vector<char> solid(size_t(columns) * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double x = (c + 0.5) * cell, y = (r + 0.5) * cell;
            bool inside = y < top(x);
            for (const auto& h : holes)
                if (std::abs(x - h[0]) < 1.0 / 16 && std::abs(y - h[1]) < 1.0 / 16)
                    inside = false;
            solid[size_t(r) * columns + c] = inside;
        }
    const auto isSolid = [&](int c, int r) {
        return c >= 0 && r >= 0 && c < columns && r < rows && solid[size_t(r) * columns + c];
    };
    const double front = 0.75, back = -0.75;
    StlShape shape;
    for (int r = 0; r < rows; ++r) {
        // The two faces a run of solid cells at a time.
        for (int c = 0; c < columns;) {
            if (!isSolid(c, r)) {
                ++c;
                continue;
            }
            int end = c;
            while (isSolid(end, r))
                ++end;
            const double x0 = c * cell, x1 = end * cell, y0 = r * cell, y1 = (r + 1) * cell;
            for (const double z : {front, back})
                quad(shape, P(x0, y0, z), P(x1, y0, z), P(x1, y1, z), P(x0, y1, z), P(0, 0, z));
            c = end;
        }
        // The walls where solid meets empty.
        for (int c = 0; c < columns; ++c) {
            if (!isSolid(c, r))
                continue;
            const double x0 = c * cell, x1 = x0 + cell, y0 = r * cell, y1 = y0 + cell;
            if (!isSolid(c - 1, r))
                quad(shape, P(x0, y0, back), P(x0, y1, back), P(x0, y1, front), P(x0, y0, front), P(-1, 0, 0));
            if (!isSolid(c + 1, r))
                quad(shape, P(x1, y0, back), P(x1, y1, back), P(x1, y1, front), P(x1, y0, front), P(1, 0, 0));
            if (!isSolid(c, r - 1))
                quad(shape, P(x0, y0, back), P(x1, y0, back), P(x1, y0, front), P(x0, y0, front), P(0, -1, 0));
            if (!isSolid(c, r + 1))
                quad(shape, P(x0, y1, back), P(x1, y1, back), P(x1, y1, front), P(x0, y1, front), P(0, 1, 0));
        }
    }
    return shape;
}

bool write(StlShape shape, const QString& path)
{
    TransformMatrix identity;
    shape.transform(identity);
    if (shape.saveBinary(path, nullptr))
        return true;
    std::fprintf(stderr, "hb-samples: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hb-samples FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path()))
        return 1;
    const bool ok = write(rocket(), dir.filePath(QStringLiteral("rocket.stl"))) &&
                    write(dragster(), dir.filePath(QStringLiteral("co2_racer.stl")));
    return ok ? 0 : 1;
}

// hb-appdata FOLDER: writes the data files the program looks for beside
// itself: the wood textures of "woods1" ("Pine_Natural.jpg" first, the
// default), grains drawn here from growth rings bent by smooth noise, and
// "data/surfaces.mpn", the contours and textures the surface dialog offers,
// and "data/materials.src", the wood materials the library browser copies into
// the user's library.
#include "library/ShippedMaterials.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdint>

namespace {

// Smooth value noise on a lattice of hashed corners; the same picture on
// every build.
double lattice(int x, int y)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double noise(double x, double y)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = lattice(ix, iy), b = lattice(ix + 1, iy);
    const double c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double fractal(double x, double y)
{
    double sum = 0, amp = 0.5, freq = 1;
    for (int i = 0; i < 4; ++i, amp *= 0.5, freq *= 2)
        sum += amp * noise(x * freq, y * freq);
    return sum;
}

// A wood's colours: earlywood (light) and latewood (dark), and how wide a
// year's ring is in pixels.
struct Wood {
    const char* file;
    int light[3];
    int dark[3];
    double ringWidth;
};

const Wood woods[] = {
    {"Pine_Natural.jpg", {236, 204, 150}, {166, 120, 72}, 9.0},
    {"Maple_Natural.jpg", {240, 222, 190}, {206, 178, 136}, 6.0},
    {"Cherry_Natural.jpg", {200, 128, 90}, {150, 82, 52}, 7.0},
    {"Walnut_Oiled.jpg", {120, 82, 56}, {66, 42, 28}, 8.0},
};

QImage woodGrain(const Wood& wood, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Growth rings around a pith far to the left, so they run as long
    // streaks along the board.
    const double pithX = -3.0 * width, pithY = 0.45 * height;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double dx = (x - pithX) * 0.12, dy = (y - pithY);
            const double wobble = 18.0 * fractal(x / 140.0, y / 40.0);
            const double r = std::sqrt(dx * dx + dy * dy) + wobble;
            const double ring = r / wood.ringWidth - std::floor(r / wood.ringWidth); // 0..1 across one year
            // Earlywood light, latewood a narrow darker band at the year's end.
            const double late = std::pow(qBound(0.0, (ring - 0.72) / 0.28, 1.0), 1.5);
            const double fibre = 0.06 * (fractal(x / 3.0, y / 60.0) - 0.5);
            const double t = qBound(0.0, 0.15 + 0.7 * late + fibre, 1.0);
            int rgb[3];
            for (int i = 0; i < 3; ++i)
                rgb[i] = int(wood.light[i] + (wood.dark[i] - wood.light[i]) * t);
            row[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hb-appdata FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("woods1"));
    out.mkpath(QStringLiteral("data"));
    for (const Wood& wood : woods) {
        const QString file = out.filePath(QStringLiteral("woods1/") + QLatin1String(wood.file));
        if (!woodGrain(wood, 512, 512).save(file, "JPG", 90)) {
            std::fprintf(stderr, "hb-appdata: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    QString error;
    if (!ShippedSurfaces::writeCollection(out.filePath(QStringLiteral("data/surfaces.mpn")), &error)) {
        std::fprintf(stderr, "hb-appdata: %s\n", qPrintable(error));
        return 1;
    }
    if (!ShippedMaterials::writeCollection(out.filePath(QStringLiteral("data/materials.src")), &error)) {
        std::fprintf(stderr, "hb-appdata: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// hb-basiclibrary FOLDER [STORE]: draws the basic pattern library, "01_Basic"
// with its category folders of domes, ripples, stars, borders and lettering,
// into FOLDER; the build packs it as the archive a first start downloads.
// With STORE it also draws the patterns the web services' stand-in offers in
// its store, as it serves their downloads ("patterns/ID/NAME.ptn").
#include "patterns/Pattern.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Cells along one side of a square pattern; lettering is twice as wide.
constexpr int Side = 96;
constexpr double Pi = 3.14159265358979323846;

using Height = std::function<double(double, double)>; // u, v in -1..1 -> 0..1

// Takes w * h heights in 0..255, row by row, and makes the missing folders first, since a
// category's first pattern arrives before its folder exists.
bool save(const QString& path, const std::vector<float>& cells, int w, int h)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The pattern's name is what follows the first underscore of the file name: "01_Round
    // Dome.ptn" gives "Round Dome". A file name without an underscore would give an empty name.
    const QString name = QFileInfo(path).completeBaseName().section(QLatin1Char('_'), 1);
    return Pattern(name, w, h, cells.data(), 255, 0, 0, 0, 0).save(path);
}

// Samples the height function once per cell and saves the result. Both w and h must be at least 2,
// because the mapping divides by w - 1 and h - 1.
bool drawField(const QString& path, const Height& height, int w = Side, int h = Side)
{
    std::vector<float> cells(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The outermost cells land exactly on the borders: with w = 96, x = 0 gives -1 and x =
            // 95 gives 190 / 95 - 1 = 1.
            const double u = 2.0 * x / (w - 1) - 1, v = 2.0 * y / (h - 1) - 1;
            // Clamping comes before scaling, so a height function may leave 0..1. The cone, for
            // one, is 1 - 1.41 = -0.41 in a corner and becomes 0 there.
            cells[size_t(y) * size_t(w) + size_t(x)] = float(std::clamp(height(u, v), 0.0, 1.0) * 255);
        }
    }
    return save(path, cells, w, h);
}

// Lettering: the text filled white on black, softened so its edges slope.
bool drawText(const QString& path, const QString& text, const QString& family)
{
    const int w = Side * 2, h = Side;
    // One byte per pixel, which lets the smoothing below index a scan line directly by x.
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(Qt::black);
    {
        // The scope ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(family);
        font.setBold(true);
        // As large as fits: six tenths of the height, narrower for long words.
        for (int size = h * 6 / 10; size > 8; --size) {
            // Sizes run from 57 pixels down to 9, and the first whose text is at most 172 of the
            // 192 pixels wide wins. If none fits, the font stays at 9.
            font.setPixelSize(size);
            if (QFontMetrics(font).horizontalAdvance(text) <= w * 9 / 10)
                break;
        }
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    std::vector<float> cells(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            int n = 0;
            // Mean of the 3 x 3 block around the pixel. Along a straight vertical edge the white
            // side becomes 6 / 9 of 255 = 170 and the black side 85, so the step turns into a
            // slope.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) {
                        sum += image.constScanLine(y + dy)[x + dx];
                        ++n;
                    }
            // Divides by the neighbours that exist, 4 in a corner and 6 on a border, so the rim is
            // not darkened. The mean is already in 0..255 and needs no scaling.
            cells[size_t(y) * size_t(w) + size_t(x)] = float(sum / n);
        }
    }
    return save(path, cells, w, h);
}

double radius(double u, double v)
{
    return std::sqrt(u * u + v * v);
}

// Height of a star that slopes from its centre down to its outline. The inner radius must be above
// 0, since the outline's radius is a divisor. The result reaches 1.4 and relies on the caller to
// clamp it.
double star(double u, double v, int points, double inner)
{
    const double a = std::atan2(v, u), r = radius(u, v);
    const double sector = 2 * Pi / points;
    // Adding 10 pi keeps fmod's argument positive without turning the star, as it is a whole
    // number of sectors (5 * points). The tips lie half a sector off angle 0: at 36 degrees for
    // five points.
    const double t = std::abs(std::fmod(a + 10 * Pi, sector) - sector / 2) / (sector / 2); // 0 at a point, 1 between
    // The outline's radius falls linearly from 0.95 at a tip to the inner radius in a notch.
    const double edge = 0.95 - (0.95 - inner) * t;
    // The factor 1.4 flattens the middle once clamped: with inner 0.4, r = 0.2 gives 0.5 * 1.4 =
    // 0.7 towards a notch, but 0.79 * 1.4 = 1.1, cut to 1, towards a tip.
    return std::clamp(1 - r / edge, 0.0, 1.0) * 1.4;
}

// The stand-in's seeded store patterns, by their store ids and titles.
bool drawStore(const QString& folder)
{
    struct Item {
        int id;
        const char* title;
        const char* fileId; // the store's identity of the pattern, as its catalogue lists it
        Height height;
    };
    const Item items[] = {
        {1001, "Oak leaf", "{3f2a1c5e-7b44-4d0e-9a61-0c5e2b7d9a01}",
         [](double u, double v) {
             // A lobed blade, domed, with a raised middle vein and side veins.
             const double half = 0.55 * (1 - v * v) * (0.75 + 0.25 * std::cos(7 * Pi * v));
             const double inside = half - std::abs(u);
             if (inside <= 0)
                 return 0.0;
             // The blade rises over the first sixth of a unit from its outline and is then level
             // at 0.6. With the middle vein's 0.25 and the side veins' 0.1 the sum stays at or
             // below 0.95, so the veins are not clipped.
             const double blade = std::min(1.0, inside * 6) * 0.6;
             const double rib = 0.25 * std::max(0.0, 1 - std::abs(u) * 25);
             // Distance to the nearest side vein, one every 0.3 along the leaf. Using the absolute
             // u mirrors the veins about the middle, and the 4 keeps fmod's argument positive.
             const double side = std::abs(std::fmod(std::abs(u) * 1.2 - v + 4, 0.3) - 0.15);
             return blade + rib + 0.1 * std::max(0.0, 1 - side * 40);
         }},
        {1002, "Rose medallion", "{8c1d0e2f-3a4b-4c5d-8e6f-7a8b9c0d1e02}",
         [](double u, double v) {
             const double r = radius(u, v);
             // Adding 6 * r to the angle twists the five petals into a swirl. The whole number 5
             // makes the cosine agree at angles -pi and pi, so no seam shows.
             return std::max(0.0, 1 - r) * (0.6 + 0.4 * std::cos(5 * std::atan2(v, u) + 6 * r));
         }},
        {1003, "Celtic knot border", "{0b9a8c7d-6e5f-4a3b-9c2d-1e0f2a3b4c03}",
         [](double u, double v) {
             // Two mirrored sine strands, which cross wherever u is a multiple of 1/3.
             const double a = std::sin(3 * Pi * u) * 0.5, b = -a;
             // The higher strand wins instead of both being added, so a crossing is no taller than
             // a single strand.
             return std::max(std::max(0.0, 1 - std::abs(v - a) * 6), std::max(0.0, 1 - std::abs(v - b) * 6)) *
                    std::max(0.0, 1 - v * v);
         }},
    };
    for (const Item& item : items) {
        // The shared save() does not serve here: it would name "Oak_leaf.ptn" just "leaf", and it
        // has no place to set the store's identity.
        const int w = Side, h = Side;
        std::vector<float> cells(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double u = 2.0 * x / (w - 1) - 1, v = 2.0 * y / (h - 1) - 1;
                cells[size_t(y) * size_t(w) + size_t(x)] = float(std::clamp(item.height(u, v), 0.0, 1.0) * 255);
            }
        const QString name = QString::fromUtf8(item.title);
        // The stand-in serves plain file names only; the pattern keeps its title.
        const QString path =
            folder + QStringLiteral("/patterns/%1/%2.ptn").arg(item.id).arg(QString(name).replace(' ', '_'));
        QDir().mkpath(QFileInfo(path).absolutePath());
        Pattern pattern(name, w, h, cells.data(), 255, 0, 0, 0, 0);
        // The identity is set before saving so that the file carries it. The body is tested first
        // because the next condition dereferences it; fromUuid reports success as 0.
        if (!pattern.body || pattern.body->uuid.fromUuid(QUuid(QString::fromLatin1(item.fileId))) != 0 ||
            !pattern.save(path))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform when constructed; the tool
    // then runs without a display. The lettering's fonts need that object in turn.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: hb-basiclibrary FOLDER [STORE]\n");
        return 2;
    }
    // The store comes first, so a failure there ends the run before the library is begun.
    if (argc == 3 && !drawStore(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "hb-basiclibrary: cannot write the store patterns\n");
        return 1;
    }
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/01_Basic/");
    struct Field {
        const char* path;
        Height height;
    };
    // Paths are relative to root, and their numbers give the order by name. The functions need not
    // stay within 0..1, since drawField clamps them.
    const Field fields[] = {
        {"01_Domes/01_Round Dome.ptn", [](double u, double v) { return std::sqrt(std::max(0.0, 1 - u * u - v * v)); }},
        {"01_Domes/02_Low Dome.ptn", [](double u, double v) { return 0.5 * std::max(0.0, 1 - u * u - v * v); }},
        {"01_Domes/03_Pillow.ptn",
         [](double u, double v) { return (1 - std::pow(std::abs(u), 4)) * (1 - std::pow(std::abs(v), 4)); }},
        {"01_Domes/04_Cone.ptn", [](double u, double v) { return 1 - radius(u, v); }},
        {"02_Ripples/01_Rings.ptn",
         [](double u, double v) { return (0.5 + 0.5 * std::cos(6 * Pi * radius(u, v))) * std::max(0.0, 1 - radius(u, v) * 0.7); }},
        {"02_Ripples/02_Waves.ptn", [](double u, double) { return 0.5 + 0.5 * std::sin(4 * Pi * u); }},
        {"02_Ripples/03_Cross Waves.ptn",
         [](double u, double v) { return 0.5 + 0.25 * std::sin(4 * Pi * u) + 0.25 * std::sin(4 * Pi * v); }},
        {"02_Ripples/04_Drop.ptn",
         [](double u, double v) { return 0.5 + 0.5 * std::cos(10 * radius(u, v)) * std::exp(-2 * radius(u, v)); }},
        {"03_Stars/01_Five Point Star.ptn", [](double u, double v) { return star(u, -v, 5, 0.4); }},
        {"03_Stars/02_Six Point Star.ptn", [](double u, double v) { return star(u, v, 6, 0.5); }},
        {"03_Stars/03_Compass Rose.ptn",
         [](double u, double v) { return std::max(star(u, v, 4, 0.2), 0.6 * star(u * 1.4, v * 1.4, 8, 0.3)); }},
        {"03_Stars/04_Sunburst.ptn",
         [](double u, double v) {
             return std::max(0.0, 1 - radius(u, v)) * (0.7 + 0.3 * std::cos(16 * std::atan2(v, u)));
         }},
        {"04_Borders/01_Rope.ptn",
         [](double u, double v) { return std::max(0.0, 1 - v * v * 4) * (0.6 + 0.4 * std::sin(4 * Pi * (u + v * 0.3))); }},
        {"04_Borders/02_Bead.ptn",
         [](double u, double v) {
             // Repeats -1..1 four times across the width, one bead each: u = -1 gives -1, u =
             // -0.75 gives 0, the bead's middle.
             const double cu = std::fmod(u + 1, 0.5) * 4 - 1;
             return std::sqrt(std::max(0.0, 1 - cu * cu - v * v * 4));
         }},
        {"04_Borders/03_Scallop.ptn",
         [](double u, double v) { return std::clamp((std::abs(std::sin(3 * Pi * u)) * 0.6 - v) * 2, 0.0, 1.0); }},
        {"04_Borders/04_Fluted.ptn", [](double u, double) { return 0.5 + 0.5 * std::cos(8 * Pi * u); }},
    };
    // Stops at the first failure; the patterns already written stay in the folder.
    for (const Field& field : fields) {
        if (!drawField(root + QString::fromUtf8(field.path), field.height)) {
            std::fprintf(stderr, "hb-basiclibrary: cannot write %s\n", field.path);
            return 1;
        }
    }
    struct Lettering {
        const char* path;
        const char* text;
        // If the family is not installed, Qt substitutes another font and the lettering's shape
        // changes with it.
        const char* family;
    };
    const Lettering letterings[] = {
        {"05_Text/01_Welcome.ptn", "Welcome", "DejaVu Serif"},
        {"05_Text/02_Home.ptn", "Home", "DejaVu Sans"},
        {"05_Text/03_Number 1.ptn", "1", "DejaVu Sans"},
        {"05_Text/04_Ampersand.ptn", "&", "DejaVu Serif"},
    };
    for (const Lettering& lettering : letterings) {
        if (!drawText(root + QString::fromUtf8(lettering.path), QString::fromUtf8(lettering.text),
                      QString::fromUtf8(lettering.family))) {
            std::fprintf(stderr, "hb-basiclibrary: cannot write %s\n", lettering.path);
            return 1;
        }
    }
    return 0;
}

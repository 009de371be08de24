// hb-ptnsamples FOLDER: writes the small sample patterns the build indexes
// into the program's built-in index, in numbered category folders, so that
// the index and its search have something of the program's own to show.
#include "patterns/Pattern.h"

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Cells along each side of a sample, which is always square.
constexpr int Side = 48;

struct Sample {
    // Relative to the output folder; its directories become the categories.
    const char* path;
    std::function<double(double, double)> height; // x, y in -1..1; 0..1 out
};

// Samples the height function over the square, then saves it below the folder, making the sample's
// category folders on the way.
bool write(const QString& folder, const Sample& sample)
{
    std::vector<float> cells(Side * Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            // Maps the first cell to -1 and the last to 1: x = 47 gives 94 / 47 - 1 = 1.
            const double u = 2.0 * x / (Side - 1) - 1, v = 2.0 * y / (Side - 1) - 1;
            // The functions overshoot on both sides, so they are limited before scaling. The
            // rosette peaks at up to 1.15, cut to 1, and the owl eye's cosine is negative from a
            // radius of about 0.49 out to the corners, which leaves one round dome on a flat
            // ground.
            cells[y * Side + x] = float(std::max(0.0, std::min(1.0, sample.height(u, v))) * 255);
        }
    }
    const QString path = folder + QLatin1Char('/') + QString::fromUtf8(sample.path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Drops the order number: "02_Turtle" gives "Turtle".
    const QString name = QFileInfo(path).completeBaseName().section(QLatin1Char('_'), 1);
    return Pattern(name, Side, Side, cells.data(), 255, 0, 0, 0, 0).save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hb-ptnsamples FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Distance from the centre, up to 1.41 in a corner; the height functions capture their own
    // copy.
    auto r = [](double u, double v) { return std::sqrt(u * u + v * v); };
    const Sample samples[] = {
        {"Rosette.ptn", [r](double u, double v) { return 1 - r(u, v) + 0.15 * std::cos(8 * std::atan2(v, u)); }},
        {"01_Animals/01_Shell.ptn",
         [r](double u, double v) { return (1 - r(u, v)) * (0.6 + 0.4 * std::cos(12 * std::atan2(v, u))); }},
        {"01_Animals/02_Turtle.ptn",
         [](double u, double v) { return 0.9 - u * u - 1.5 * v * v + 0.1 * std::cos(10 * u) * std::cos(10 * v); }},
        {"02_Birds/01_Feather.ptn",
         [](double u, double v) { return (1 - std::abs(u) * 3) * (1 - v * v) + 0.2 * std::sin(20 * v); }},
        {"02_Birds/03_Owls/01_Owl Eye.ptn", [r](double u, double v) { return std::cos(3.2 * r(u, v)); }},
    };
    for (const Sample& sample : samples) {
        // The first failure ends the run with status 1, and samples written before it remain.
        if (!write(folder, sample)) {
            std::fprintf(stderr, "hb-ptnsamples: cannot write %s\n", sample.path);
            return 1;
        }
    }
    return 0;
}

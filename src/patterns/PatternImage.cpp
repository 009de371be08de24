// Conversions between relief patterns and pictures, and the content digest
// that surface fills keep as a change key.
#include "patterns/Pattern.h"

#include "core/Md5.h"
#include "geometry/Path.h"
#include "patterns/FullResGrid.h"
#include "patterns/PatternOutline.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each spline item traced as a raster path from its start point; the cells
// it passes that lie in the relief are drawn in entry 1.
void drawOutline(QImage& image, const QList<PatternOutline::Item>& items, int width, int height)
{
    const int w = std::min(width, image.width());
    const int h = std::min(height, image.height());
    for (const PatternOutline::Item& item : items) {
        Path path(1);
        path.put(item.start.x, item.start.y, item.start.z);
        if (item.kind == 3)
            path.putBezier(item.control1.x, item.control1.y, item.control1.z, item.control2.x,
                           item.control2.y, item.control2.z, item.end.x, item.end.y, item.end.z);
        else
            path.put(item.end.x, item.end.y, item.end.z);
        path.end();
        for (const Path::GridPoint& p : path.gridPoints())
            if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h)
                image.scanLine(p.y)[p.x] = 1;
    }
}

} // namespace

void Pattern::importImage(const QImage& image, const QString& newName, bool alphaCut)
{
    if (!newName.isNull())
        name = newName;
    release();
    body = new Data(image.width(), image.height(), nullptr, true);
    if (!body->grid)
        return;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = image.hasAlphaChannel();
    const int w = body->gridWidth;
    for (int y = 0; y < body->gridHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        float* out = body->grid + static_cast<long long>(y) * w;
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            // Dark is high: black and the darkest grey are both 255, white 1.
            const int e = 459 * qRed(p) + 900 * qGreen(p) + 170 * qBlue(p);
            float cell = e < 1529 ? 255.0f : static_cast<float>(256 - e / 1529);
            if (alpha) {
                const int a = qAlpha(p);
                if (alphaCut)
                    cell = a < 255 ? 0.0f : cell;
                else
                    cell = (cell * static_cast<float>(a) + 127.0f) / 255.0f;
            }
            out[x] = cell;
        }
    }
    body->fix(false);
}

void Pattern::importImg(const QImage& image, int width, int height, float stepX, float stepY)
{
    // Steps that are no number or below zero sample nothing: no cast of them.
    const bool steps = std::isfinite(stepX) && std::isfinite(stepY) && stepX >= 0 && stepY >= 0;
    const bool sampled = width != 0 && height != 0;
    release();
    body = sampled ? new Data(width, height, nullptr, true)
                   : new Data(image.width(), image.height(), nullptr, true);
    if (!body->grid)
        return;
    // Light is high; black still counts as relief.
    auto grey = [](QRgb p) { return std::max(1, rgbToGrey(qRed(p), qGreen(p), qBlue(p))); };
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = body->gridWidth;
    if (sampled && steps) {
        float yi = 0;
        for (int i = 0; i < body->gridHeight; ++i, yi += stepY) {
            // Past the picture (and past any int) a sample finds no picture.
            const int py = yi + 0.5f < float(argb.height()) ? static_cast<int>(yi + 0.5f) : argb.height();
            float xj = 0;
            for (int j = 0; j < w; ++j, xj += stepX) {
                const int px = xj + 0.5f < float(argb.width()) ? static_cast<int>(xj + 0.5f) : argb.width();
                // Samples beyond the picture find no picture there.
                const bool inside = px >= 0 && py >= 0 && px < argb.width() && py < argb.height();
                body->grid[j + static_cast<long long>(i) * w] =
                    inside
                        ? static_cast<float>(grey(reinterpret_cast<const QRgb*>(argb.constScanLine(py))[px]))
                        : 0.0f;
            }
        }
    } else if (width == 0 && height == 0) {
        for (int y = 0; y < body->gridHeight; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < w; ++x)
                body->grid[x + static_cast<long long>(y) * w] = static_cast<float>(grey(line[x]));
        }
    }
    body->fix(false);
}

int Pattern::rgbToGrey(int red, int green, int blue)
{
    return static_cast<int>(static_cast<float>(red) * 0.3f + static_cast<float>(green) * 0.59f +
                            static_cast<float>(blue) * 0.11f);
}

QImage Pattern::getImage(bool transparentZero) const
{
    if (!body)
        return QImage();
    QImage image(body->gridWidth, body->gridHeight, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    QList<QRgb> colours(256);
    // An empty height cell is black one step short of opaque; the
    // background of an outline drawing is opaque.
    colours[0] = transparentZero ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, body->vdata ? 255 : 254);
    for (int i = 1; i < 256; ++i)
        colours[i] = qRgb(i, i, i);
    image.setColorTable(colours);
    image.fill(0);
    if (body->vdata) {
        drawOutline(image, body->vdata->items(), width(), height());
        return image;
    }
    FullResGrid heights(body, "Pattern::getImage");
    if (!heights.values())
        return image;
    const long long cells = static_cast<long long>(heights.width()) * heights.height();
    float top = 0;
    for (long long k = 0; k < cells; ++k)
        top = std::max(top, heights.values()[k]);
    // A relief whose highest cell is below 1 still spreads over the scale.
    const double m = std::max(1.0, std::min(std::trunc(static_cast<double>(top)), 1048576.0));
    for (int y = 0; y < heights.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < heights.width(); ++x) {
            const float v = heights.at(x, y);
            if (v == 0)
                continue;
            const double entry =
                std::trunc((m - std::min(static_cast<double>(v), 1048576.0)) * 254.0 / m + 1);
            line[x] = static_cast<uchar>(std::clamp(entry, 1.0, 255.0));
        }
    }
    return image;
}

void Pattern::dumpImage(const QString& path) const
{
    if (!body)
        return;
    getImage(true).save(path + QStringLiteral(".png"), "PNG");
}

QString Pattern::md5Sum() const
{
    if (!body || !body->grid)
        return QString();
    Md5 md5;
    md5.reset();
    const long long cells = body->storedCells();
    for (long long k = 0; k < cells; ++k) {
        quint32 bits;
        std::memcpy(&bits, body->grid + k, sizeof bits);
        const unsigned char block[4] = {0, 0, 0, static_cast<unsigned char>(bits & 0xFF)};
        md5.addBlock(block, 4);
    }
    return md5.finish();
}

// The tracing picture's texture image.
#include "mesh/TracingTexture.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The power of two at or above the side (counted, not through logarithms,
// whose rounding could step past an exact power).
int nextPowerOfTwo(int side)
{
    int p = 1;
    while (p < side && p < (1 << 30))
        p <<= 1;
    return p;
}

} // namespace

QImage prepareTracingTexture(const QImage& picture, const QRect& selection, double scale,
                             const TextureLimits& limits)
{
    const QRect area = selection & picture.rect();
    if (picture.isNull() || area.isEmpty() || !(scale > 0) || !std::isfinite(scale) || limits.maxSize < 1)
        return {};
    const int w = area.width(), h = area.height();
    // Within int before any rounding: a scale that far out would be past the limit anyway.
    const double most = double(limits.maxSize) * 128;
    double tw = std::min(std::round(scale * w), most), th = std::min(std::round(scale * h), most);
    tw = std::max(tw, 1.0);
    th = std::max(th, 1.0);
    if (!limits.nonPowerOfTwo) {
        qDebug("This OpenGL doesn't support non ^2 textures. The aspect ratio will be affected.");
        tw = nextPowerOfTwo(int(tw));
        th = nextPowerOfTwo(int(th));
    }

    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage texture(w, h, QImage::Format_ARGB32);
    if (texture.isNull())
        return {};
    for (int k = 0; k < h; ++k)
        std::memcpy(texture.scanLine(h - 1 - k), source.constScanLine(area.top() + k) + 4 * area.left(),
                    size_t(w) * 4);

    const double larger = std::max(tw, th);
    if (larger > limits.maxSize) {
        const double f = std::floor(limits.maxSize / larger * 128) / 128;
        tw = std::max(1.0, std::round(f * tw));
        th = std::max(1.0, std::round(f * th));
    }
    return texture.scaled(int(tw), int(th), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

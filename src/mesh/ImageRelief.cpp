// Picture and height-map reliefs, the raise and the smoothing of the
// image-to-relief wizard.
#include "mesh/ImageRelief.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ImageRelief {

namespace {

QImage readFrom(QImageReader& reader)
{
    // Qt's allocation limit stays as it is: a picture past it is refused.
    QImage image;
    // A failed read returns a fresh null image instead of whatever was decoded so far, so callers
    // need only test isNull().
    if (!reader.read(&image))
        return QImage();
    return image;
}

// Heights of the body at full resolution, or null when it cannot have them.
float* heights(Pattern& pattern)
{
    if (!pattern.body)
        return nullptr;
    // The grid pointer is read only after both of these calls have run, so callers never hold one
    // taken before them.
    pattern.detach();
    if (!pattern.body->tryEnsureFullRes())
        return nullptr;
    return pattern.body->grid;
}

} // namespace

QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    return readFrom(reader);
}

QImage pictureFromBytes(const QByteArray& bytes)
{
    // The reader keeps only a pointer to this buffer, so the buffer is declared first and outlives
    // it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readFrom(reader);
}

QSize cappedSize(int w, int h)
{
    // Multiplying as doubles avoids int overflow: 50000 x 50000 is already past the int range.
    const double pixels = double(w) * double(h);
    if (!(pixels > MaxCells))
        return QSize(w, h);
    // Scaling both sides by f scales the area by f squared, hence the root. For 4000 x 3000, f is
    // about 0.7071, giving 2828 x 2121, or 5998188 cells.
    const double f = std::sqrt(MaxCells / pixels);
    return QSize(int(std::lround(w * f)), int(std::lround(h * f)));
}

Pattern pictureRelief(const QImage& picture, const QString& name, int width, int height)
{
    Pattern relief(name);
    if (picture.isNull())
        return relief;
    // The cap applies only when no full size is given; a width without a height, or the reverse,
    // is ignored.
    const QSize target =
        width > 0 && height > 0 ? QSize(width, height) : cappedSize(picture.width(), picture.height());
    const QImage source = target == picture.size()
                              ? picture
                              : picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (source.isNull())
        return relief;
    relief.importImage(source, name, true);
    return relief;
}

Pattern heightmapRelief(const QImage& map, double size, const QString& name)
{
    if (map.isNull())
        return Pattern(name);
    // This format has 32 bits per pixel, which the QRgb cast below relies on, and its colours are
    // not premultiplied, so alpha cannot distort the height bytes.
    const QImage argb = map.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    std::vector<float> values(size_t(w) * size_t(h), 0.0f);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            // Skipped pixels keep the 0 the vector was filled with. Red 128 and green 0 give 32768
            // / 65535 * 16384, about 8192.1; blue is ignored.
            if (qAlpha(p) >= 128)
                values[size_t(y) * size_t(w) + size_t(x)] =
                    float((qRed(p) * 256 + qGreen(p)) / 65535.0 * HeightmapDepth);
        }
    }
    Pattern relief(name, w, h, values.data(), HeightmapDepth, 0, 0, w, w * h);
    if (!relief.body)
        return relief;
    // With the default 8 inches, 2000 cells give 250 per inch. 4000 cells would give 500 and are
    // held at 400, so that relief comes out 10 inches long instead.
    const double inches = size > 0 ? size : 8.0;
    const long resolution = std::lround(std::max(w, h) / inches);
    relief.body->resolution =
        int(std::clamp<long>(resolution, MinHeightmapResolution, MaxHeightmapResolution));
    relief.setRise(0.4f);
    return relief;
}

void lower(Pattern& pattern, int v)
{
    if (v == 0)
        return;
    float* grid = heights(pattern);
    if (!grid)
        return;
    const long long cells = (long long)pattern.body->gridWidth * pattern.body->gridHeight;
    // A cell lowered to 0 becomes background for good: 100 lowered by 150 ends at 0, and a later
    // call with -150 skips it.
    for (long long i = 0; i < cells; ++i)
        if (grid[i] > 0)
            grid[i] = std::clamp(grid[i] - float(v), 0.0f, Pattern::FullScale);
    pattern.body->renewSerial();
}

void smooth(Pattern& pattern, int steps, int k)
{
    // Returning here leaves the pattern undetached when there is nothing to do, and keeps sigma
    // above 0 for the divisions below.
    if (steps <= 0 || k <= 0)
        return;
    float* grid = heights(pattern);
    if (!grid)
        return;
    const int w = pattern.body->gridWidth, h = pattern.body->gridHeight;
    const int n = 2 * k + 1;
    // For k = 2 the kernel is 5 x 5 with sigma 1, so a cell two steps away along one axis weighs
    // exp(-2), about 0.135 of the centre.
    const double sigma = k * 0.5;
    std::vector<float> kernel(size_t(n) * size_t(n));
    double total = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double gi = std::exp(-0.5 * std::pow((i - k) / sigma, 2));
            const double gj = std::exp(-0.5 * std::pow((j - k) / sigma, 2));
            const float value = float(gi * gj);
            kernel[size_t(i * n + j)] = value;
            total += value;
        }
    for (float& value : kernel)
        value = float(value / total);

    const size_t cells = size_t(w) * size_t(h);
    // Each pass reads only a and writes only b, so no cell sees a neighbour already smoothed in
    // the same pass. After the swap a holds the newest heights, which is why a is copied back.
    std::vector<float> a(grid, grid + cells);
    std::vector<float> b(cells, 0.0f);
    for (int step = 0; step < steps; ++step) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t at = size_t(y) * size_t(w) + size_t(x);
                // Without this, raised edges would spread into the background by k cells per pass.
                if (a[at] == 0) {
                    b[at] = 0;
                    continue;
                }
                double sum = 0, weights = 0;
                for (int dy = -k; dy <= k; ++dy) {
                    const int yy = y + dy;
                    // Neighbours outside the grid are left out of both sums, so dividing by
                    // weights keeps a flat relief flat up to the border. Background inside the
                    // grid does add its weight and pulls nearby heights down.
                    if (yy < 0 || yy >= h)
                        continue;
                    for (int dx = -k; dx <= k; ++dx) {
                        const int xx = x + dx;
                        if (xx < 0 || xx >= w)
                            continue;
                        const float weight = kernel[size_t((dy + k) * n + dx + k)];
                        sum += a[size_t(yy) * size_t(w) + size_t(xx)] * weight;
                        weights += weight;
                    }
                }
                b[at] = weights > 0 ? float(sum / weights) : 0.0f;
            }
        a.swap(b);
    }
    std::copy(a.begin(), a.end(), grid);
    pattern.body->renewSerial();
}

} // namespace ImageRelief

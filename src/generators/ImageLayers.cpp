// Image tone layers: the grey working picture, edge-keeping median smoothing,
// the three ways of numbering layers, the merging of scraps, and the preview
// and relief made from the layer numbers.
#include "generators/ImageLayers.h"

#include "patterns/Pattern.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int Far = 268435456; // 2^28: no zero pixel reached
// 2^27 - 1, which lies between any distance counted as real and Far, so unreached pixels can be
// told apart. Far itself leaves room to add a step cost without overflowing an int.
constexpr int FarestCounted = 134217727;

// The lower bound of 2 also keeps the division by n - 1 in preview from being one by zero.
int layerCount(int layers)
{
    return std::clamp(layers, 2, 32);
}

// A grey picture as one contiguous block of bytes, row-major.
struct Grey {
    int w = 0;
    int h = 0;
    std::vector<unsigned char> px;
};

// Copies row by row because QImage may pad its scan lines, while the code below steps from row to
// row by exactly w bytes. A null picture gives an empty px, which callers test for.
Grey fromImage(const QImage& image)
{
    Grey g;
    if (image.isNull())
        return g;
    const QImage grey = image.format() == QImage::Format_Grayscale8
                            ? image
                            : image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return g;
    g.w = grey.width();
    g.h = grey.height();
    g.px.resize(size_t(g.w) * g.h);
    for (int y = 0; y < g.h; ++y)
        std::memcpy(g.px.data() + size_t(y) * g.w, grey.constScanLine(y), size_t(g.w));
    return g;
}

// The reverse of fromImage; px must hold at least w x h bytes.
QImage toImage(const std::vector<unsigned char>& px, int w, int h)
{
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), px.data() + size_t(y) * w, size_t(w));
    return out;
}

// Edge strength as (|gx| + |gy|) / 4, capped at 255. The division brings it back to grey levels:
// an upright step from 0 to 100 gives gx = 400 and a strength of 100. The outermost pixels lack
// neighbours and stay 0, as does a whole picture under 3 pixels in either direction.
std::vector<unsigned char> sobel(const Grey& g)
{
    const int w = g.w, h = g.h;
    std::vector<unsigned char> edges(size_t(w) * h, 0);
    if (w <= 2 || h <= 2)
        return edges;
    for (int y = 1; y < h - 1; ++y) {
        const unsigned char* up = g.px.data() + size_t(y - 1) * w;
        const unsigned char* row = up + w;
        const unsigned char* down = row + w;
        unsigned char* out = edges.data() + size_t(y) * w;
        for (int x = 1; x < w - 1; ++x) {
            const int gx =
                up[x + 1] + 2 * row[x + 1] + down[x + 1] - up[x - 1] - 2 * row[x - 1] - down[x - 1];
            const int gy = down[x - 1] + 2 * down[x] + down[x + 1] - up[x - 1] - 2 * up[x] - up[x + 1];
            out[x] = static_cast<unsigned char>(std::min((std::abs(gx) + std::abs(gy)) >> 2, 255));
        }
    }
    return edges;
}

// The larger of the smaller of a and b, and the smaller of their larger with c. For 9, 2, 5 that
// is max(2, min(9, 5)) = 5.
inline int medianOf3(int a, int b, int c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// 3 x 3 median passes over the interior; pixels at or above the edge
// threshold keep their value. The median of nine comes from the sorted
// columns: the middle of (largest column low, middle column middle,
// smallest column high).
void smooth(Grey& g, const std::vector<unsigned char>& edges, int passes, int edgeThreshold)
{
    const int w = g.w, h = g.h;
    if (passes <= 0 || w < 3 || h < 3)
        return;
    std::vector<unsigned char> copy(g.px.size());
    std::vector<unsigned char> lo(static_cast<size_t>(w)), mid(static_cast<size_t>(w)),
        hi(static_cast<size_t>(w));
    // Without this flag a threshold of 0 would protect every pixel, as every strength is at least
    // 0.
    const bool protect = edgeThreshold > 0;
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reads from the copy, so pixels already smoothed in this pass do not influence
        // their neighbours. The edge map is not recomputed between passes.
        copy = g.px;
        for (int y = 1; y < h - 1; ++y) {
            const unsigned char* a = copy.data() + size_t(y - 1) * w;
            const unsigned char* b = a + w;
            const unsigned char* c = b + w;
            for (int x = 0; x < w; ++x) {
                // Sorts the three pixels of each column once; the three windows that share the
                // column then reuse the result.
                const int p = a[x], q = b[x], r = c[x];
                const int mn = std::min(p, q), mx = std::max(p, q);
                lo[x] = static_cast<unsigned char>(std::min(mn, r));
                hi[x] = static_cast<unsigned char>(std::max(mx, r));
                mid[x] = static_cast<unsigned char>(std::max(mn, std::min(mx, r)));
            }
            unsigned char* out = g.px.data() + size_t(y) * w;
            const unsigned char* edge = edges.data() + size_t(y) * w;
            for (int x = 1; x < w - 1; ++x) {
                // A lone 255 among tens shows the effect: the column lows and middles are all 10,
                // the highs 10, 255 and 10, so l, m and u are all 10 and the speck vanishes.
                const int l = std::max({lo[x - 1], lo[x], lo[x + 1]});
                const int m = medianOf3(mid[x - 1], mid[x], mid[x + 1]);
                const int u = std::min({hi[x - 1], hi[x], hi[x + 1]});
                const int median = medianOf3(l, m, u);
                out[x] = protect && edge[x] >= edgeThreshold ? b[x] : static_cast<unsigned char>(median);
            }
        }
    }
}

// Finds k representative grey levels by seeding at quantiles and refining with k-means, and
// returns them in ascending order. The list is empty only for k below 1.
QList<int> centresOf(const std::array<long long, 256>& hist, int k)
{
    QList<int> centres;
    if (k < 1)
        return centres;
    long long total = 0;
    for (long long c : hist)
        total += c;
    centres.resize(k);
    // With no pixels the centres are spread evenly: k = 4 gives 31, 95, 159 and 223.
    if (total == 0) {
        for (int j = 0; j < k; ++j)
            centres[j] = int((j + 0.5) * 255 / k);
        return centres;
    }

    // Seeds at the quantiles of the tones.
    std::fill(centres.begin(), centres.end(), 255);
    // Seed d is the first level where the running count reaches the share (d + 0.5) / k of all
    // pixels: with 100 pixels and k = 2, the counts 25 and 75. A level holding many pixels can
    // take several seeds, hence the inner loop.
    int d = 0;
    long long running = 0;
    for (int level = 0; level < 256 && d < k; ++level) {
        running += hist[level];
        while (d < k && running >= static_cast<long long>((d + 0.5) * double(total) / k))
            centres[d++] = level;
    }

    // k-means over the 256 levels, not over the pixels.
    std::vector<long long> weight(static_cast<size_t>(k)), sum(static_cast<size_t>(k));
    // Stops as soon as no centre moves; the limit of 24 rounds bounds the work otherwise.
    for (int round = 0; round < 24; ++round) {
        std::fill(weight.begin(), weight.end(), 0);
        std::fill(sum.begin(), sum.end(), 0);
        for (int level = 0; level < 256; ++level) {
            if (hist[level] == 0)
                continue;
            int best = 0;
            // The strict comparison gives a tie to the earlier centre. Of two equal centres only
            // the first receives pixels.
            for (int j = 1; j < k; ++j)
                if (std::abs(level - centres[j]) < std::abs(level - centres[best]))
                    best = j;
            weight[size_t(best)] += hist[level];
            sum[size_t(best)] += level * hist[level];
        }
        bool changed = false;
        for (int j = 0; j < k; ++j) {
            // A centre that drew no pixels keeps its place, which also avoids dividing by zero.
            if (weight[size_t(j)] <= 0)
                continue;
            // The weighted mean rounded to the nearest level: three pixels of 10 and one of 13
            // give 43 / 4 = 10.75, so 11.
            const int c = int(double(sum[size_t(j)]) / double(weight[size_t(j)]) + 0.5);
            changed = changed || c != centres[j];
            centres[j] = c;
        }
        if (!changed)
            break;
    }
    // nearestCentre uses the position in this list as the layer number, so the order must be
    // ascending for brighter tones to get higher layers.
    std::sort(centres.begin(), centres.end());
    return centres;
}

std::array<long long, 256> histogram(const Grey& g)
{
    std::array<long long, 256> hist{};
    for (unsigned char v : g.px)
        ++hist[v];
    return hist;
}

// For every grey level, the index of the nearest centre (the lower on a tie).
std::array<unsigned char, 256> nearestCentre(const QList<int>& centres)
{
    // The index is stored in a byte, which the limit of 32 layers fits easily. With the table
    // built once, labelling a pixel is a single lookup.
    std::array<unsigned char, 256> lut{};
    for (int level = 0; level < 256; ++level) {
        int best = 0;
        for (int j = 1; j < centres.size(); ++j)
            if (std::abs(level - centres[j]) < std::abs(level - centres[best]))
                best = j;
        lut[size_t(level)] = static_cast<unsigned char>(best);
    }
    return lut;
}

// Distance of each nonzero pixel to the nearest zero one, in steps of 3 for a straight move and 4
// for a diagonal one, so about three times the distance in pixels. The row 0 1 1 1 0 becomes 0 3 6
// 9 0 after the forward pass and 0 3 6 3 0 after the backward one. Pixels with no zero to reach
// stay at Far.
std::vector<int> chamfer(const unsigned char* px, int w, int h)
{
    std::vector<int> d(size_t(w) * h);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = px[i] == 0 ? 0 : Far;
    for (int y = 0; y < h; ++y) {
        int* row = d.data() + size_t(y) * w;
        // Outside the picture counts as nothing, not as zero, so a shape touching the border does
        // not get shallower there.
        const int* up = y > 0 ? row - w : nullptr;
        for (int x = 0; x < w; ++x) {
            int v = row[x];
            if (v == 0)
                continue;
            if (x > 0)
                v = std::min(v, row[x - 1] + 3);
            if (up) {
                v = std::min(v, up[x] + 3);
                if (x > 0)
                    v = std::min(v, up[x - 1] + 4);
                if (x + 1 < w)
                    v = std::min(v, up[x + 1] + 4);
            }
            row[x] = v;
        }
    }
    // The forward pass knows only zeros above and to the left; this one brings in those below and
    // to the right. It must come second and walk in the opposite order, as it builds on the values
    // already found.
    for (int y = h - 1; y >= 0; --y) {
        int* row = d.data() + size_t(y) * w;
        const int* down = y + 1 < h ? row + w : nullptr;
        for (int x = w - 1; x >= 0; --x) {
            int v = row[x];
            if (v == 0)
                continue;
            if (x + 1 < w)
                v = std::min(v, row[x + 1] + 3);
            if (down) {
                v = std::min(v, down[x] + 3);
                if (x + 1 < w)
                    v = std::min(v, down[x + 1] + 4);
                if (x > 0)
                    v = std::min(v, down[x - 1] + 4);
            }
            row[x] = v;
        }
    }
    return d;
}

// Regions (4-connected, one label) of fewer than minRegion pixels take the
// label their outside neighbours carry most (the lowest on a tie), at once,
// so that regions met later see the merged labels.
void mergeRegions(std::vector<unsigned char>& labels, int w, int h, int minRegion)
{
    const size_t cells = size_t(w) * h;
    std::vector<unsigned char> seen(cells, 0);
    std::vector<int> stack;
    std::vector<int> region;
    // minRegion must not be negative, as the cast would turn it into a huge size;
    // computeSegmentation calls this only for values above 1.
    region.reserve(size_t(minRegion));
    for (size_t start = 0; start < cells; ++start) {
        if (seen[start])
            continue;
        const unsigned char label = labels[start];
        region.clear();
        long long size = 0;
        stack.push_back(int(start));
        // Pixels are marked when pushed, not when popped, so none can be on the stack twice. An
        // explicit stack also spares the call stack when a region covers much of the picture.
        seen[start] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            // Only a region that stays small is merged: keep its pixels
            // until it outgrows the limit.
            if (++size < minRegion)
                region.push_back(p);
            const int x = p % w, y = p / w;
            const auto visit = [&](int q) {
                if (!seen[size_t(q)] && labels[size_t(q)] == label) {
                    seen[size_t(q)] = 1;
                    stack.push_back(q);
                }
            };
            if (x > 0)
                visit(p - 1);
            if (x + 1 < w)
                visit(p + 1);
            if (y > 0)
                visit(p - w);
            if (y + 1 < h)
                visit(p + w);
        }
        // The fill above runs to the end even for large regions, so that all their pixels are
        // marked seen and not measured again as separate pieces.
        if (size >= minRegion)
            continue;
        std::array<long long, 256> counts{};
        for (int p : region) {
            const int x = p % w, y = p / w;
            // Counts shared pixel sides rather than distinct neighbours: an outside pixel touching
            // the region on two sides counts twice. The label with the longest common border
            // therefore wins.
            const auto count = [&](int q) {
                if (labels[size_t(q)] != label)
                    ++counts[labels[size_t(q)]];
            };
            if (x > 0)
                count(p - 1);
            if (x + 1 < w)
                count(p + 1);
            if (y > 0)
                count(p - w);
            if (y + 1 < h)
                count(p + w);
        }
        // Stays -1 when the region fills the whole picture and has no neighbours; its label is
        // then left alone.
        int best = -1;
        for (int l = 0; l < 256; ++l)
            if (counts[size_t(l)] > 0 && (best < 0 || counts[size_t(l)] > counts[size_t(best)]))
                best = l;
        // The relabelled pixels remain marked seen, so they are not measured again as part of the
        // region they joined.
        if (best >= 0)
            for (int p : region)
                labels[size_t(p)] = static_cast<unsigned char>(best);
    }
}

// The layer numbers of a picture, with the edge map of its working picture
// (before smoothing), which the preview draws.
struct Segmented {
    int w = 0;
    int h = 0;
    int n = 2;
    // One layer number per pixel, 0 to n - 1, row by row; edges has the same layout.
    std::vector<unsigned char> labels;
    std::vector<unsigned char> edges;
};

// Runs the whole chain: grey picture, edge map, smoothing, numbering by the chosen method, then
// merging of scraps. Returns null when no grey picture could be made.
std::shared_ptr<const Segmented> computeSegmentation(const QImage& image, const ImageLayerOptions& options)
{
    // Inversion happens here, before anything else, so every method below can treat bright as
    // high.
    Grey g = fromImage(ImageLayers::toGray(image, options.invert));
    if (g.px.empty())
        return nullptr;
    auto s = std::make_shared<Segmented>();
    s->w = g.w;
    s->h = g.h;
    s->n = layerCount(options.layers);
    const int n = s->n;
    // Has to come before smooth, which changes g in place and needs the edges of the untouched
    // picture to know what to protect.
    s->edges = sobel(g);
    smooth(g, s->edges, std::clamp(options.smoothing, 0, 6), options.edgeThreshold);

    s->labels.resize(g.px.size());
    switch (options.method) {
    case ImageLayerOptions::ToneClusters: {
        const auto lut = nearestCentre(centresOf(histogram(g), n));
        for (size_t i = 0; i < g.px.size(); ++i)
            s->labels[i] = lut[g.px[i]];
        break;
    }
    case ImageLayerOptions::ShapeDepth: {
        // The midpoint between the two main tones separates shape from background: centres 40 and
        // 201 give t = 120, and only pixels brighter than that belong to a shape.
        const QList<int> c = centresOf(histogram(g), 2);
        const int t = (c[0] + c[1]) / 2;
        std::vector<unsigned char> mask(g.px.size());
        for (size_t i = 0; i < g.px.size(); ++i)
            mask[i] = g.px[i] > t ? 1 : 0;
        const std::vector<int> d = chamfer(mask.data(), g.w, g.h);
        // Unreached pixels are left out, as a single one at 2^28 would press all real distances
        // into layer 0.
        int deepest = 0;
        for (int v : d)
            if (v <= FarestCounted)
                deepest = std::max(deepest, v);
        // One more than the deepest distance, so that the deepest pixel still lands in layer n -
        // 1. With deepest = 30 and n = 4, q is 31: distance 3 gives 12 / 31 = 0, distance 9 gives
        // 36 / 31 = 1 and distance 30 gives 120 / 31 = 3. The background, at distance 0, shares
        // layer 0 with the outer rim.
        const long long q = deepest >= 2 ? deepest + 1LL : 2;
        // In 64 bits: a picture with no dark pixel leaves every distance at
        // 2^28, and 2^28 x 32 is past an int.
        for (size_t i = 0; i < d.size(); ++i)
            s->labels[i] =
                static_cast<unsigned char>(std::clamp<long long>(d[i] * (long long)n / q, 0, n - 1));
        break;
    }
    default:
        // Splits the 256 levels evenly: with n = 4, grey 63 gives 252 >> 8 = 0, grey 64 gives 256
        // >> 8 = 1 and grey 255 gives 1020 >> 8 = 3.
        for (size_t i = 0; i < g.px.size(); ++i)
            s->labels[i] = static_cast<unsigned char>(std::min((n * g.px[i]) >> 8, n - 1));
        break;
    }
    // Works on the finished numbers, so it is the same for all methods. It can empty a layer
    // altogether; n is not lowered then.
    if (options.minRegion > 1)
        mergeRegions(s->labels, g.w, g.h, options.minRegion);
    return s;
}

// The wizard's source page asks for the preview and the relief of the same
// picture and options one after the other: the last segmentation is kept for
// the second ask. A picture changed in place has another cache key.
std::shared_ptr<const Segmented> segmentation(const QImage& image, const ImageLayerOptions& options)
{
    if (image.isNull())
        return nullptr;
    struct Key {
        qint64 image = 0;
        ImageLayerOptions options;
        // Must compare every option that influences the layers. A new field left out here would
        // bring back the layers of the earlier setting.
        bool operator==(const Key& o) const
        {
            return image == o.image && options.method == o.options.method &&
                   options.layers == o.options.layers && options.smoothing == o.options.smoothing &&
                   options.edgeThreshold == o.options.edgeThreshold &&
                   options.minRegion == o.options.minRegion && options.invert == o.options.invert;
        }
    };
    // Guards lastKey and last, which all callers in the program share and which must change
    // together.
    static QMutex lock;
    static Key lastKey;
    static std::shared_ptr<const Segmented> last;
    const Key key{image.cacheKey(), options};
    {
        QMutexLocker held(&lock);
        // A failed computation leaves `last` null and is thus tried again instead of being served
        // from here.
        if (last && lastKey == key)
            return last;
    }
    // Computed without holding the lock, so a long run does not block other threads. Two threads
    // may then do the same work, and the later one to finish is remembered. Replacing `last` does
    // not disturb earlier callers, whose shared pointers keep their result alive.
    std::shared_ptr<const Segmented> s = computeSegmentation(image, options);
    QMutexLocker held(&lock);
    lastKey = key;
    last = s;
    return s;
}

} // namespace

QImage ImageLayers::toGray(const QImage& image, bool invert)
{
    if (image.isNull())
        return QImage();
    QImage source = image;
    const int w = image.width(), h = image.height();
    const int longSide = std::max(w, h);
    const int limit = workingSizeLimit();
    if (longSide > limit) {
        // Each side rounded to the nearest pixel; a sliver keeps one.
        const int sw = std::max(1, int(std::lround(double(w) * limit / longSide)));
        // If the limit were 1000, a 4000 x 3000 picture would become 1000 x 750, and one of 5000 x
        // 1 would become 1000 x 1, since 0.2 rounds to 0 and is raised to 1.
        const int sh = std::max(1, int(std::lround(double(h) * limit / longSide)));
        source = image.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The loop below reads each scan line as QRgb values, which holds only for these 32-bit
    // formats.
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32)
        source = source.convertToFormat(QImage::Format_ARGB32);
    // Catches a failed scaling as well as a failed conversion, since converting a null image gives
    // a null image.
    if (source.isNull())
        return QImage();
    QImage grey(source.width(), source.height(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return QImage();
    const int gw = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < gw; ++x) {
            // The weights add up to 32, so the shift by 5 is the matching division and white stays
            // 255. Pure red gives 11 * 255 >> 5 = 87. Alpha is ignored: a transparent pixel counts
            // with its stored colour.
            const int v = (11 * qRed(in[x]) + 16 * qGreen(in[x]) + 5 * qBlue(in[x])) >> 5;
            out[x] = static_cast<uchar>(invert ? 255 - v : v);
        }
    }
    return grey;
}

QImage ImageLayers::edgeMap(const QImage& grey)
{
    const Grey g = fromImage(grey);
    if (g.px.empty())
        return QImage();
    return toImage(sobel(g), g.w, g.h);
}

QString ImageLayers::methodName(ImageLayerOptions::Method method)
{
    switch (method) {
    case ImageLayerOptions::ToneBands: return QStringLiteral("Tone bands (even)");
    case ImageLayerOptions::ShapeDepth: return QStringLiteral("Shape depth (domed)");
    default: return QStringLiteral("Tone clusters (automatic)");
    }
}

// Measures the picture at its full size, without the scaling of toGray. Values are in the
// chamfer's units, 3 for one straight step, and a picture without any zero pixel gives 2^28
// throughout.
QList<int> ImageLayers::distanceTransform(const QImage& image)
{
    const Grey g = fromImage(image);
    if (g.px.empty())
        return {};
    const std::vector<int> d = chamfer(g.px.data(), g.w, g.h);
    return QList<int>(d.begin(), d.end());
}

// A null picture has an empty histogram, so it yields evenly spread centres rather than an empty
// list.
QList<int> ImageLayers::toneCentres(const QImage& grey, int k)
{
    return centresOf(histogram(fromImage(grey)), k);
}

// The pixels hold the bare layer numbers, 0 to n - 1, so the image looks almost black when shown
// directly.
QImage ImageLayers::segment(const QImage& image, const ImageLayerOptions& options)
{
    const std::shared_ptr<const Segmented> s = segmentation(image, options);
    if (!s)
        return QImage();
    return toImage(s->labels, s->w, s->h);
}

QImage ImageLayers::preview(const QImage& image, const ImageLayerOptions& options, bool showEdges)
{
    const std::shared_ptr<const Segmented> s = segmentation(image, options);
    if (!s)
        return QImage();
    const int w = s->w, h = s->h, n = s->n;
    // Dark brown for the lowest layer to light tan for the highest.
    std::array<QRgb, 256> palette;
    palette.fill(0);
    for (int i = 0; i < n; ++i) {
        // Runs from 0 for the lowest layer to 1 for the highest. With three layers the middle one
        // has x = 0.5 and the colour 152, 125, 95.
        const double x = double(i) / (n - 1);
        palette[size_t(i)] = qRgb(int(70 + 165 * x), int(50 + 150 * x), int(35 + 120 * x));
    }
    for (int i = n; i < 256; ++i)
        palette[size_t(i)] = palette[0];
    const QRgb boundary = qRgb(0x19, 0x19, 0x19);
    const QRgb edgeColour = qRgb(0x5A, 0xAA, 0xFF);
    // With a threshold of 0 or less every pixel would pass the test below and the whole preview
    // would turn into edge colour.
    const bool edges = showEdges && options.edgeThreshold > 0;

    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = s->labels.data() + size_t(y) * w;
        const unsigned char* below = y + 1 < h ? row + w : nullptr;
        const unsigned char* edge = s->edges.data() + size_t(y) * w;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = palette[row[x]];
            // Looks only right and down, so a border between two layers is drawn one pixel wide,
            // on its left or upper side, instead of on both sides.
            if ((x + 1 < w && row[x + 1] != row[x]) || (below && below[x] != row[x]))
                c = boundary;
            // Comes after the boundary test and so paints over it. It uses the same threshold as
            // smooth and thereby shows which pixels were protected from smoothing.
            if (edges && edge[x] >= options.edgeThreshold)
                c = edgeColour;
            line[x] = c;
        }
    }
    return out;
}

// Turns the layer numbers into a stepped relief, reusing the segmentation that preview made for
// the same picture and options. An unusable picture gives a default Pattern.
Pattern ImageLayers::toPattern(const QImage& image, const ImageLayerOptions& options, double rise)
{
    const std::shared_ptr<const Segmented> s = segmentation(image, options);
    if (!s)
        return Pattern();
    const int n = s->n;
    // Heights 1 .. n: even the lowest layer stands above the uncarved 0.
    std::vector<float> heights(s->labels.size());
    // Four layers give the heights 1, 2, 3 and 4, so the tallest equals the depth of n set below.
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(std::min<int>(s->labels[i], n - 1) + 1);
    Pattern pattern(QStringLiteral("Image Layers"), s->w, s->h, heights.data(), n, 0, 0, 0, 0);
    pattern.setDepth(n);
    // A rise of zero or less, or one that is not a number, falls back to 0.5.
    pattern.setRise(rise > 0 ? float(rise) : 0.5f);
    return pattern;
}

// Reads pictures as the lithophane maker and the layered-art wizard take
// them, the first byte choosing the road: a picture file through the
// generators' one picture reader into the lithophane's relief (despeckled,
// its tone range, its contrast) and onto a small panel board; or a picture
// split into tone layers (its options from the next bytes), with the layer
// preview and the stepped relief. Every layer number lies below the layer
// count, and the working picture within its size limit.
#include "FuzzSupport.h"

#include "board/Board.h"
#include "generators/ImageLayers.h"
#include "generators/Lithophane.h"
#include "generators/PictureDecode.h"
#include "patterns/Pattern.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using FuzzSupport::encoded;

enum Reader : unsigned char { LithophaneReader, LayersReader, ReaderCount };

// The most cells a picture may declare: both roads are linear in the
// picture's cells (the layers after bringing it within its working size),
// and the reader allows 64 million. A picture wider than the working size
// still fits (4000 x 16).
constexpr qint64 kCellBudget = qint64(1) << 16;

// The lithophane's settings first: width and height in eighths of an inch
// (1 to 32 eighths), border in sixteenths, a cylinder of that diameter in
// eighths (0: flat), the contrast in hundredths and the board's units per
// inch in steps of 8 (8 to 64): a small board, as each input makes one.
constexpr size_t kLithophaneParams = 6;
// The layer options: method, layers, smoothing, edge threshold, smallest
// region (two bytes, big-endian), invert.
constexpr size_t kLayerParams = 7;

void lithophane(const uint8_t* p, const QByteArray& bytes)
{
    if (!FuzzSupport::pictureWithin(bytes, kCellBudget))
        return;
    const QImage image = PictureDecode::read(FuzzSupport::file(bytes, QStringLiteral(".img")), true);
    if (image.isNull())
        return;
    Pattern relief;
    relief.importImage(image.copy(), QStringLiteral("fuzz"), false);
    if (!relief.body)
        return;
    const Pattern clean = Lithophane::despeckle(relief);
    double low = 0, high = 0;
    Lithophane::toneRange(clean, &low, &high);
    if (!(low >= 0 && low <= high && high <= 1))
        std::abort();
    const Pattern toned = Lithophane::contrast(clean, p[4] / 100.0);
    Lithophane::Spec spec;
    spec.widthIn = (1 + p[0] % 32) / 8.0;
    spec.heightIn = (1 + p[1] % 32) / 8.0;
    spec.borderIn = p[2] / 16.0;
    spec.rotary = p[3] != 0;
    spec.diameterIn = (p[3] % 32) / 8.0;
    spec.upm = 8 * (1 + p[5] % 8);
    const std::unique_ptr<Board> board(Lithophane::buildBoard(toned, spec));
}

void layers(const uint8_t* p, const QByteArray& bytes)
{
    if (!FuzzSupport::pictureWithin(bytes, kCellBudget))
        return;
    const QImage image = PictureDecode::fromBytes(bytes);
    if (image.isNull())
        return;
    ImageLayerOptions options;
    options.method = ImageLayerOptions::Method(p[0] % 3);
    // Past the ranges the operations hold them to, as a stored setting may be.
    options.layers = int(int8_t(p[1]));
    options.smoothing = p[2] % 9;
    options.edgeThreshold = int(int8_t(p[3])) * 2;
    options.minRegion = p[4] << 8 | p[5];
    options.invert = p[6] & 1;
    const int count = std::clamp(options.layers, 2, 32);
    const QImage labels = ImageLayers::segment(image, options);
    if (labels.isNull())
        return;
    const int limit = ImageLayers::workingSizeLimit();
    if (labels.format() != QImage::Format_Grayscale8 || labels.width() > limit || labels.height() > limit)
        std::abort();
    for (int y = 0; y < labels.height(); ++y)
        for (int x = 0; x < labels.width(); ++x)
            if (labels.constScanLine(y)[x] >= count)
                std::abort();
    const QImage preview = ImageLayers::preview(image, options, p[6] & 2);
    if (preview.size() != labels.size())
        std::abort();
    ImageLayers::toPattern(image, options, p[6] >> 4);
}

// A small photo-like picture: a dark disc on a light gradient, with speckle.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(120 + x * 100 / w, 140 + y * 80 / h, 160));
    QPainter painter(&image);
    painter.setBrush(QColor(40, 30, 20));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
    painter.end();
    for (int i = 0; i < w; i += 5)
        image.setPixel(i, (i * 7) % h, qRgb(255, 255, 255));
    return image;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    const QImage picture = photo(48, 32);
    // A flat 2 x 1.5 in panel with an eighth of a border; a cylinder.
    const QByteArray flat("\x0f\x0b\x02\x00\x64\x03", kLithophaneParams);
    const QByteArray cylinder("\x17\x17\x00\x10\x96\x07", kLithophaneParams);
    seeds.add(QStringLiteral("lithophane-png"), LithophaneReader, flat + encoded(picture, "PNG"));
    seeds.add(QStringLiteral("lithophane-jpeg"), LithophaneReader, cylinder + encoded(picture, "JPEG"));
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    seeds.add(QStringLiteral("lithophane-grey-bmp"), LithophaneReader, flat + encoded(grey, "BMP"));
    // Wider than the layers' working size: it is brought within it.
    seeds.add(QStringLiteral("lithophane-wide"), LithophaneReader, flat + encoded(photo(1700, 4), "PNG"));

    // Each method, with the settings the wizard starts from and at the ends of their ranges.
    const QByteArray bands("\x00\x04\x02\x28\x00\x96\x00", kLayerParams);
    const QByteArray clusters("\x01\x06\x00\x00\x00\x01\x01", kLayerParams);
    const QByteArray depth("\x02\x20\x06\x7f\x03\xe8\x03", kLayerParams);
    seeds.add(QStringLiteral("layers-bands"), LayersReader, bands + encoded(picture, "PNG"));
    seeds.add(QStringLiteral("layers-clusters"), LayersReader, clusters + encoded(picture, "JPEG"));
    seeds.add(QStringLiteral("layers-depth"), LayersReader, depth + encoded(grey, "PNG"));
    seeds.add(QStringLiteral("layers-wide"), LayersReader, bands + encoded(photo(1700, 4), "PNG"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size < 1 + std::max(kLithophaneParams, kLayerParams))
        return 0;
    const uint8_t* p = data + 1;
    switch (data[0] % ReaderCount) {
    case LithophaneReader:
        lithophane(p, FuzzSupport::bytes(p + kLithophaneParams, size - 1 - kLithophaneParams));
        break;
    case LayersReader: layers(p, FuzzSupport::bytes(p + kLayerParams, size - 1 - kLayerParams)); break;
    }
    return 0;
}

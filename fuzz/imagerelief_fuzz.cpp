// Reads pictures into reliefs: a picture file decoded as the image import does, then turned into heights by
// the relief import (dark is high, with or without its alpha as a cut) and by the sampled import at a size
// and steps.
#include "FuzzSupport.h"

#include "patterns/Pattern.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The parameters of the sampled import come first: width and height (one
// byte each), the two steps (floats), the alpha-cut flag.
constexpr size_t kParams = 2 + 2 * sizeof(float) + 1;

QImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The picture import's own bound; a picture past it is not read.
    reader.setAllocationLimit(64);
    return reader.read();
}

QByteArray params(unsigned char w, unsigned char h, float stepX, float stepY, bool alphaCut)
{
    QByteArray p;
    p.append(char(w)).append(char(h));
    p.append(reinterpret_cast<const char*>(&stepX), sizeof stepX)
        .append(reinterpret_cast<const char*>(&stepY), sizeof stepY);
    p.append(char(alphaCut));
    return p;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    // Pictures as the program writes a relief's (Pattern::getImage), and one
    // with an alpha channel.
    Pattern relief;
    QImage source(12, 9, QImage::Format_ARGB32);
    source.fill(qRgba(40, 40, 40, 255));
    for (int x = 0; x < 12; ++x)
        source.setPixel(x, x % 9, qRgba(200, 120, 30, x * 20));
    relief.importImage(source, QStringLiteral("seed"));
    seeds.add(QStringLiteral("relief-png"), params(6, 4, 2.0f, 2.0f, false) + png(relief.getImage(false)));
    seeds.add(QStringLiteral("alpha-png"), params(0, 0, 1.0f, 1.0f, true) + png(source));
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        relief.getImage(true).save(&buffer, "BMP");
    }
    seeds.add(QStringLiteral("relief-bmp"), params(30, 30, 0.5f, 0.25f, false) + bmp);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size < kParams)
        return 0;
    float stepX = 0, stepY = 0;
    std::memcpy(&stepX, data + 2, sizeof stepX);
    std::memcpy(&stepY, data + 2 + sizeof stepX, sizeof stepY);
    const bool alphaCut = data[kParams - 1] & 1;
    const QImage image = decode(FuzzSupport::bytes(data + kParams, size - kParams));
    if (image.isNull())
        return 0;
    Pattern relief;
    relief.importImage(image, QStringLiteral("fuzz"), alphaCut);
    Pattern sampled;
    sampled.importImg(image, data[0], data[1], stepX, stepY);
    return 0;
}

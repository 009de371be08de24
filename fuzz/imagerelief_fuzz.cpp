// Reads pictures into reliefs, the first byte choosing the road: a picture
// decoded as the image import does and turned into heights by the relief
// import (dark is high, with or without its alpha as a cut) and by the sampled
// import at a size and steps; a picture through the image wizard's picture and
// height-map conversions at a small size; a regenerate reply of the AI
// relief service (its JSON, then the model or height map in it); and a
// tracing picture made into a board's texture.
#include "FuzzSupport.h"

#include "mesh/ImageRelief.h"
#include "mesh/MeshTriangle.h"
#include "mesh/StlFile.h"
#include "mesh/StlShape.h"
#include "mesh/TracingTexture.h"
#include "patterns/Pattern.h"
#include "web/NetworkManager.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using FuzzSupport::encoded;

enum Reader { SampledImport, WizardPicture, RegenerateReply, TracingPicture, ReaderCount };

// The tracing texture's parameters come first: the selection's left, top,
// width and height (one byte each), the scale in 16ths, the largest size in
// steps of 64 (0 to 1024) and the non-power-of-two support.
constexpr size_t kTracingParams = 7;

// The parameters of the sampled import come first: width and height (one
// byte each), the two steps (floats), the alpha-cut flag.
constexpr size_t kParams = 2 + 2 * sizeof(float) + 1;

// The most cells a picture may declare here. The relief imports are linear
// in the cells (a 1 KB BMP may declare 9 million, 11 s under the
// sanitizers), and the program's own bound, ImageRelief::MaxCells, still
// allows 6 million.
constexpr qint64 kCellBudget = qint64(1) << 18;

QImage budgeted(const QByteArray& bytes)
{
    return FuzzSupport::pictureWithin(bytes, kCellBudget) ? ImageRelief::pictureFromBytes(bytes) : QImage();
}

QImage decode(const QByteArray& bytes)
{
    if (!FuzzSupport::pictureWithin(bytes, kCellBudget))
        return QImage();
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


void sampledImport(const QByteArray& input)
{
    if (size_t(input.size()) < kParams)
        return;
    const auto* data = reinterpret_cast<const unsigned char*>(input.constData());
    float stepX = 0, stepY = 0;
    std::memcpy(&stepX, data + 2, sizeof stepX);
    std::memcpy(&stepY, data + 2 + sizeof stepX, sizeof stepY);
    const bool alphaCut = data[kParams - 1] & 1;
    const QImage image = decode(input.mid(qsizetype(kParams)));
    if (image.isNull())
        return;
    Pattern relief;
    relief.importImage(image, QStringLiteral("fuzz"), alphaCut);
    Pattern sampled;
    sampled.importImg(image, data[0], data[1], stepX, stepY);
}

// The wizard's conversions, at a size that keeps every input quick.
void wizardConversions(const QImage& picture)
{
    if (picture.isNull())
        return;
    Pattern relief = ImageRelief::pictureRelief(picture, QStringLiteral("fuzz"), 64, 48);
    ImageRelief::lower(relief, 300);
    ImageRelief::smooth(relief, 1, 1);
    const QImage small = picture.width() > 128 || picture.height() > 128
                             ? picture.scaled(128, 128, Qt::KeepAspectRatio, Qt::FastTransformation)
                             : picture;
    ImageRelief::heightmapRelief(small, 0, QStringLiteral("fuzz"));
}

void regenerateReply(const QByteArray& input)
{
    const QVariantMap reply = NetworkManager::decodeBody(input, QByteArray(), "application/json", QByteArray());
    const QByteArray model =
        QByteArray::fromBase64(reply.value(QStringLiteral("stl")).toString().toLatin1());
    if (!model.isEmpty()) {
        const QString path = FuzzSupport::file(model, QStringLiteral(".stl"));
        StlFile file(path, StlFile::Read);
        if (!path.isEmpty() && file.isOpen()) {
            StlShape shape(&file, nullptr);
            if (!shape.facets.isEmpty() && shape.hasFiniteExtents())
                shape.makePattern(StlShape::TopFace, 16, 1.0, true, nullptr, true, false);
        }
    }
    const QByteArray map =
        QByteArray::fromBase64(reply.value(QStringLiteral("heightmap")).toString().toLatin1());
    if (!map.isEmpty())
        wizardConversions(budgeted(map));
}

void tracingTexture(const QByteArray& input)
{
    if (size_t(input.size()) < kTracingParams)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(input.constData());
    const QImage tracing = budgeted(input.mid(qsizetype(kTracingParams)));
    if (tracing.isNull())
        return;
    TextureLimits limits;
    limits.maxSize = 64 * (p[5] % 17); // 0 (refused) to 1024
    limits.nonPowerOfTwo = p[6] & 1;
    prepareTracingTexture(tracing, QRect(p[0], p[1], p[2], p[3]), p[4] / 16.0, limits);
}

QByteArray replyOf(const QByteArray& field, const QByteArray& bytes)
{
    return QJsonDocument(QJsonObject{{QString::fromLatin1(field), QString::fromLatin1(bytes.toBase64())}})
        .toJson(QJsonDocument::Compact);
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
    seeds.add(QStringLiteral("relief-png"), SampledImport,
              params(6, 4, 2.0f, 2.0f, false) + encoded(relief.getImage(false), "PNG"));
    seeds.add(QStringLiteral("alpha-png"), SampledImport, params(0, 0, 1.0f, 1.0f, true) + encoded(source, "PNG"));
    seeds.add(QStringLiteral("relief-bmp"), SampledImport,
              params(30, 30, 0.5f, 0.25f, false) + encoded(relief.getImage(true), "BMP"));

    // A photo-like picture and a grey height map for the wizard.
    QImage photo(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            photo.setPixel(x, y, qRgb(6 * x, 8 * y, 128));
    seeds.add(QStringLiteral("photo-png"), WizardPicture, encoded(photo, "PNG"));
    seeds.add(QStringLiteral("photo-jpeg"), WizardPicture, encoded(photo, "JPEG"));
    QImage grey(32, 32, QImage::Format_Grayscale8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            grey.setPixel(x, y, qRgb(x * 8, x * 8, x * 8));
    seeds.add(QStringLiteral("heightmap-png"), WizardPicture, encoded(grey, "PNG"));

    // Regenerate replies: a height map, and a model written by the mesh's own writer.
    seeds.add(QStringLiteral("reply-heightmap"), RegenerateReply, replyOf("heightmap", encoded(grey, "PNG")));
    // One sloping facet is a model the reader and the rasteriser take.
    StlShape shape;
    StlFile::Facet facet;
    facet.vertex[1] = Point3d<double>(1, 0, 0);
    facet.vertex[2] = Point3d<double>(0, 1, 0.5);
    shape.append(facet);
    TransformMatrix identity;
    shape.transform(identity);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.stl"));
    QFile written(path);
    if (shape.saveBinary(path, nullptr) && written.open(QIODevice::ReadOnly))
        seeds.add(QStringLiteral("reply-stl"), RegenerateReply, replyOf("stl", written.readAll()));

    // A tracing photo: the whole of it at twice its size, then a corner without non-power-of-two support.
    seeds.add(QStringLiteral("tracing-whole"), TracingPicture,
              QByteArray("\x00\x00\x28\x1e\x20\x10\x01", 7) + encoded(photo, "PNG"));
    seeds.add(QStringLiteral("tracing-corner"), TracingPicture,
              QByteArray("\x05\x04\x10\x0c\x18\x02\x00", 7) + encoded(photo, "JPEG"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size < 1)
        return 0;
    // As in the model readers' target: a few kilobytes may not ask for millions of triangles.
    MeshLimits::setTriangleLimit(100000);
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case SampledImport: sampledImport(input); break;
    case WizardPicture: wizardConversions(budgeted(input)); break;
    case RegenerateReply: regenerateReply(input); break;
    case TracingPicture: tracingTexture(input); break;
    default: break;
    }
    return 0;
}

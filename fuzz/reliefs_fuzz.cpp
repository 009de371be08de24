// Reads the plaque's relief files as the AI relief service returns them: a
// height image, a binary STL or 3MF relief mesh, or a picture through the
// generators' one picture decoder. What is read must hold the promised
// heights: 0 outside, 1 .. 16384 inside.
#include "FuzzSupport.h"

#include "generators/PictureCarving.h"
#include "generators/PictureDecode.h"
#include "mesh/StlFile.h"
#include "mesh/StlShape.h"
#include "patterns/Pattern.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdlib>

namespace {

// The first input byte modulo ReaderCount selects one of these: with four readers, 6 gives 2,
// Relief3mf. The seeds pass the same values, so the order is part of the input format.
enum Reader { Heightmap, ReliefStl, Relief3mf, Picture, ReaderCount };

// Checks a loaded relief twice, as read and after its background is lowered, and aborts on a
// height out of range.
void checkRelief(const Pattern& p)
{
    // No body means that the loader refused the input, which is a valid outcome.
    if (!p.body)
        return;
    if (!p.body->grid)
        std::abort();
    // One factor is widened before the multiplication, so the cell count is not computed in int.
    const long long cells = static_cast<long long>(p.body->width()) * p.body->height();
    for (long long i = 0; i < cells; ++i) {
        const float v = p.body->grid[i];
        // The condition is negated as a whole so that NaN aborts: every comparison with it is
        // false. A height of 0.5 aborts as well, lying between outside (0) and the lowest inside
        // height (1).
        if (!(v == 0.0f || (v >= 1.0f && v <= PictureCarving::ReliefScale)))
            std::abort();
    }
    // The tidy-up reads every cell and keeps them in range.
    Pattern copy(p);
    PictureCarving::lowerReliefBackground(copy);
    // The range is looser here than above: 0.5 passes after the tidy-up, while negative heights
    // and those over the scale abort.
    for (long long i = 0; i < cells; ++i)
        if (copy.body->grid[i] < 0 || copy.body->grid[i] > PictureCarving::ReliefScale)
            std::abort();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two triangles sharing the edge between corners 1 and 2 cover a 10 x 10 square. The corner
// heights 0, 1, 2 and 0 give the mesh a slope, and both faces run counterclockwise seen from
// above.
QByteArray stlSeed()
{
    StlShape shape;
    const double corners[4][3] = {{0, 0, 0}, {10, 0, 1}, {0, 10, 2}, {10, 10, 0}};
    const int faces[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (const auto& face : faces) {
        StlFile::Facet facet;
        for (int i = 0; i < 3; ++i)
            facet.vertex[i] = Point3d<double>(corners[face[i]][0], corners[face[i]][1], corners[face[i]][2]);
        shape.append(facet);
    }
    TransformMatrix identity;
    shape.transform(identity);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.stl"));
    // The bytes are read before dir goes out of scope, which deletes the folder and the file in
    // it.
    return shape.saveBinary(path, nullptr) ? fileBytes(path) : QByteArray();
}

// Packs the same two triangles as the STL seed into a zip archive holding a single model part.
QByteArray package3mf()
{
    static const char* model =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<model unit=\"millimeter\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
        " <resources><object id=\"1\" type=\"model\"><mesh>\n"
        "  <vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"10\" y=\"0\" z=\"1\"/>"
        "<vertex x=\"0\" y=\"10\" z=\"2\"/><vertex x=\"10\" y=\"10\" z=\"0\"/></vertices>\n"
        "  <triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/><triangle v1=\"1\" v2=\"3\" "
        "v3=\"2\"/></triangles>\n"
        " </mesh></object></resources>\n"
        " <build><item objectid=\"1\"/></build>\n"
        "</model>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.3mf"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return QByteArray();
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, "3D/3dmodel.model", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
    zipWriteInFileInZip(zip, model, unsigned(qstrlen(model)));
    zipCloseFileInZip(zip);
    // Closing writes the archive's central directory, so the file is complete only after this call
    // and must not be read earlier.
    zipClose(zip, nullptr);
    return fileBytes(path);
}

QByteArray heightPng()
{
    QImage image(12, 9, QImage::Format_ARGB32);
    // Red grows by 20 a column up to 220 and green by 25 a row up to 200, so neither passes 255.
    // Column 0 is fully transparent, giving the seed pixels with and without alpha.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 20, y * 25, 0, x == 0 ? 0 : 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("height-png"), Heightmap, heightPng());
    seeds.add(QStringLiteral("stl"), ReliefStl, stlSeed());
    seeds.add(QStringLiteral("3mf"), Relief3mf, package3mf());
    // The same PNG serves two readers: the height-png seed goes through a file on disk, this one
    // is decoded from memory.
    seeds.add(QStringLiteral("picture"), Picture, heightPng());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size < 1)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case Heightmap: {
        const QString path = FuzzSupport::file(input, QStringLiteral(".png"));
        if (!path.isEmpty())
            checkRelief(PictureCarving::loadHeightmap(path, QStringLiteral("H")));
        break;
    }
    case ReliefStl:
    case Relief3mf: {
        // Both mesh kinds share one loader and differ only in the suffix of the scratch file, so
        // the selector is worked out again here. An empty path skips the input.
        const QString path = FuzzSupport::file(
            input, data[0] % ReaderCount == ReliefStl ? QStringLiteral(".stl") : QStringLiteral(".3mf"));
        if (!path.isEmpty())
            checkRelief(PictureCarving::loadReliefMesh(path, QStringLiteral("M")));
        break;
    }
    case Picture: {
        const QImage image = PictureDecode::fromBytes(input);
        // A null image is a refusal. Otherwise the size at four bytes a pixel must stay within the
        // decoder's limit; it is computed in 64 bits, as 40000 x 40000 pixels would need 6.4
        // billion bytes.
        if (!image.isNull() && qint64(image.width()) * image.height() * 4 > PictureDecode::AllocationLimit)
            std::abort();
        break;
    }
    }
    return 0;
}

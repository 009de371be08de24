// Reads surfaces and materials: surface records in one stream or as header and detail, material records, and .mps files in their record and text forms.
#include "FuzzSupport.h"

#include "core/FioHeader.h"
#include "patterns/Material.h"
#include "patterns/Surface.h"

#include <QImage>

#include <memory>
#include <vector>

namespace {

// Chosen by the first input byte modulo ReaderCount: 6 gives 6 % 4 = 2, MaterialReader. A new
// reader belongs just before ReaderCount, and adding one remaps existing inputs.
enum Reader : unsigned char { RecordReader, HeaderDetailReader, MaterialReader, FileReader, ReaderCount };

// What a caller does with a surface it read: a small patch of its heights.
void use(const Surface& surface)
{
    // The buffer has to match the 8 by 8 size passed to fill, 64 floats.
    std::vector<float> out(8 * 8);
    surface.fill(out.data(), 8, 8, 16.0f, 0, 0, nullptr);
    surface.isValid();
}

// Returns a new object on each call, so the material given to the surface seed and the one held by
// the material seed are never the same pointer.
Material* oak()
{
    return new Material(0.015625, 0.03125, 4, true, 0.25, 0, 20, 1, false);
}

// Passes one stream as both header and detail, which puts the whole record in sequence as
// RecordReader expects it.
QByteArray record(const Surface& surface)
{
    return FuzzSupport::written([&](Fio* fio) { return surface.save(fio, fio); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size == 0)
        return 0;
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case RecordReader: {
        FuzzSupport::Stream fio(rest);
        // Records of a stream may refer back to earlier ones: read until one fails.
        std::vector<TykPtrToConst<Surface>> read;
        // Four records are enough to reach references between them while keeping the time spent on
        // one input bounded.
        for (int i = 0; i < 4; ++i) {
            TykPtrToConst<Surface> surface = Surface::load(fio.get(), true);
            if (!surface)
                break;
            use(*surface);
            // Holds earlier surfaces alive until the case ends, so a later record can still refer
            // to them.
            read.push_back(surface);
        }
        break;
    }
    case HeaderDetailReader: {
        const auto [header, detail] = FuzzSupport::split(rest);
        FuzzSupport::Stream headerFio(header);
        FuzzSupport::Stream detailFio(detail);
        Surface surface;
        // The detail is read only after the header loads, and a surface that fails either step is
        // not used.
        if (surface.loadHeader(headerFio.get()) && surface.loadDetail(detailFio.get()))
            use(surface);
        break;
    }
    case MaterialReader: {
        FuzzSupport::Stream fio(rest);
        // A material read again by reference belongs to its first reader.
        std::vector<std::unique_ptr<Material>> owned;
        for (int i = 0; i < 4; ++i) {
            bool shared = false;
            Material* material = Material::load(fio.get(), &shared);
            if (!material)
                break;
            // A shared material is already in owned; adding it again would delete it twice.
            if (!shared)
                owned.emplace_back(material);
            // The heights are released with free, not delete[], so the deleter has to be named.
            // unique_ptr skips it for a null result.
            std::unique_ptr<float[], decltype(&std::free)> heights(material->getMaterial(8, 8), &std::free);
        }
        break;
    }
    case FileReader:
        // An empty path means the temporary file could not be made, and the input is then passed
        // over.
        if (const QString path = FuzzSupport::file(rest, QStringLiteral(".mps")); !path.isEmpty())
            if (TykPtrToConst<Surface> surface = Surface::load(path, true))
                use(*surface);
        break;
    }
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    Surface texture(Surface::TypeTexture);
    texture.style = 6;
    texture.interval = 0.5f;
    texture.thumbnail = QImage(4, 4, QImage::Format_ARGB32);
    texture.thumbnail.fill(Qt::gray);
    seeds.add("texture", RecordReader, record(texture));
    Surface material(Surface::TypeMaterial);
    material.setMaterial(oak());
    material.itemName = QStringLiteral("Oak");
    seeds.add("material-surface", RecordReader, record(material));
    // Saves the same surface twice and then a different one, so the reading loop meets a repeat
    // and has to carry on correctly after it.
    seeds.add("material-twice", RecordReader, FuzzSupport::written([&](Fio* fio) {
                  return material.save(fio, fio) && material.save(fio, fio) && texture.save(fio, fio);
              }));

    QByteArray header, detail;
    {
        // The inner scope destroys both writers and then their buffers before the arrays are
        // joined, so nothing is still being written when they are read.
        QBuffer headerBuffer(&header), detailBuffer(&detail);
        Fio headerFio(headerBuffer, Fio::Write), detailFio(detailBuffer, Fio::Write);
        material.save(&headerFio, &detailFio);
    }
    seeds.add("header-detail", HeaderDetailReader, FuzzSupport::joined(header, detail));

    std::unique_ptr<Material> grain(oak());
    // Writing one material twice gives MaterialReader a second record that can come back as
    // shared.
    seeds.add("material", MaterialReader, FuzzSupport::written([&](Fio* fio) {
                  return grain->save(fio) && grain->save(fio);
              }));

    // A file starts with its own header, which the stream seeds lack; the surface record follows
    // it unchanged.
    seeds.add("file-record", FileReader, FuzzSupport::written([&](Fio* fio) {
                  return Fio::Header(Fio::FileTypeSurface, 1).save(fio) && material.save(fio, fio);
              }));
    // The two text seeds differ in their separator as well as their keyword: a space before the
    // number here, a tab in the next one.
    seeds.add("file-text", FileReader, QByteArray("TYKTEXTURE 12\nBirch bark\n"));
    seeds.add("file-contour", FileReader, QByteArray("TYKCONTOUR\t3\nRipples\n"));
}

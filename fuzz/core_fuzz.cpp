// Reads core records and headers: file headers, lengths, matrices, spline outlines, digest trailers, the record primitives, Base32 ids and machine definition files.
#include "FuzzSupport.h"

#include "core/Base32.h"
#include "core/Dim.h"
#include "core/FioHeader.h"
#include "core/MachineDefinitions.h"
#include "core/PathSplineRecord.h"
#include "core/RecordChecksumTrailer.h"
#include "core/TransformMatrixRecord.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/PathSpline.h"
#include "geometry/legacy/TransformMatrix.h"

#include <QDataStream>
#include <QFont>
#include <QImage>
#include <QUuid>

namespace {

// Runs one of nine readers on an input: the first byte modulo ReaderCount chooses it and the rest
// is its data. Most readers take that data through a Fio stream, while the Base32, machine and
// matrix stream readers use the bytes directly. The primitive reader is a small interpreter whose
// operation numbers must agree with the bytes its seed writes. The seeds use the same enumerators,
// so the order here fixes what a stored input means.
enum Reader : unsigned char {
    HeaderReader,
    DimReader,
    MatrixRecordReader,
    PathSplineReader,
    TrailerReader,
    PrimitiveReader,
    Base32Reader,
    MachineReader,
    MatrixStreamReader,
    ReaderCount
};

// The record primitives in an order the input chooses: each step reads an
// operation byte from the stream, then that operation's data.
void readPrimitives(Fio* fio)
{
    // The bound limits the work for one input. The step also serves as an object address for new
    // tags: storing step + 1 keeps it non-null at step 0, since null is how an unknown tag is
    // recognised.
    for (int step = 0; step < 64; ++step) {
        unsigned char op = 0;
        if (!fio->readByte(&op))
            return;
        bool ok = true;
        // The remainder is 0 to 12, so any byte is an operation; 15, for example, reads a float as
        // 2 does.
        switch (op % 13) {
        case 0: { unsigned short v; ok = fio->readShort(&v); break; }
        case 1: { int v; ok = fio->readInt(&v); break; }
        case 2: { double v; ok = fio->readFloat(&v); break; }
        case 3: { QString v; ok = fio->readString(&v); break; }
        case 4: { QFont v; ok = fio->readFont(&v); break; }
        case 5: { QImage v; ok = fio->readImage(&v); break; }
        case 6: { unsigned short m, v; ok = fio->readMagic(&m, &v); break; }
        // This call's result is compared with 0, and 0 ends the loop like any failed read.
        case 7: ok = fio->readVerifyMagic(0x4954, 3) != 0; break;
        // Tags refer to earlier objects by id; the objects here are the step numbers.
        case 8: { void* known = nullptr; ok = fio->readTag(0x4954, &known); if (ok && !known) fio->setTag(0x4954, reinterpret_cast<void*>(quintptr(step + 1))); break; }
        // Starting and taking a digest leave ok true, so the input may order them freely,
        // including a take with no start before it.
        case 9: fio->startMd5(); break;
        case 10: fio->getMd5(); break;
        case 11: { char raw[16]; ok = fio->readData(raw, sizeof raw); break; }
        case 12: { Dim d; ok = d.load(fio); break; }
        }
        // After a failed read the position in the stream means nothing, so no further operation
        // byte is taken from it.
        if (!ok)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size == 0)
        return 0;
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    // Built for every reader, even those that go on to use rest directly.
    FuzzSupport::Stream fio(rest);
    switch (data[0] % ReaderCount) {
    case HeaderReader: {
        Fio::Header header;
        // Properties are asked for only once the header has loaded; the seed header does set
        // property 1.
        if (header.load(fio.get()))
            header.getProperty(1);
        break;
    }
    case DimReader:
        for (int i = 0; i < 8; ++i) {
            Dim d;
            if (!d.load(fio.get()))
                break;
        }
        break;
    case MatrixRecordReader: {
        TransformMatrix m;
        TransformMatrixRecord::load(fio.get(), &m);
        break;
    }
    case PathSplineReader: {
        PathSpline spline;
        PathSplineRecord::load(fio.get(), &spline);
        break;
    }
    case TrailerReader: {
        // The digest has to start before the body is read, so that the eight bytes count towards
        // what the trailer is compared with. The trailer seed follows the same order. A short body
        // does not stop the trailer from being tried.
        fio->startMd5();
        char body[8];
        fio->readData(body, sizeof body);
        bool matches = false;
        RecordChecksumTrailer::read(fio.get(), RecordChecksumTrailer::Compare::Value, &matches);
        break;
    }
    case PrimitiveReader:
        readPrimitives(fio.get());
        break;
    case Base32Reader: {
        Base32 id;
        // Conversions run only on text that parsed. The id is then written out and parsed again,
        // which takes the parser through the text toString produces.
        if (id.fromString(QString::fromUtf8(rest)) == MP_OKAY) {
            unsigned int value = 0;
            QUuid uuid;
            id.toUInt(&value);
            id.toUuid(&uuid);
            Base32 again;
            again.fromString(id.toString());
        }
        break;
    }
    case MachineReader:
        // The machine reader wants a path, so the bytes go through a file first; an empty path
        // means there is none to read.
        if (const QString path = FuzzSupport::file(rest, QStringLiteral(".pp")); !path.isEmpty())
            readMachineDefinition(path);
        break;
    case MatrixStreamReader: {
        QDataStream stream(rest);
        // A different type from the TransformMatrix of the matrix record reader, with its own
        // stream format.
        TykMath::TransformMatrix m;
        TykMath::TransformMatrix::load(stream, &m);
        break;
    }
    }
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    Fio::Header header(Fio::FileTypeSurface, 3);
    header.setProperty(1, QStringLiteral("Oak leaf"));
    header.setProperty(7, QStringLiteral("author ✓"));
    seeds.add("header", HeaderReader, FuzzSupport::written([&](Fio* fio) { return header.save(fio); }));
    seeds.add("dims", DimReader, FuzzSupport::written([](Fio* fio) {
                  return Dim(12.5).save(fio) && Dim(-0.25).save(fio) && Dim(1e9).save(fio);
              }));
    TransformMatrix turned(0.6, 0, 0, 1);
    turned.a31 = 2;
    seeds.add("matrix", MatrixRecordReader,
              FuzzSupport::written([&](Fio* fio) { return TransformMatrixRecord::save(fio, turned); }));
    // The first pass stores the oval alone; the second adds a point 5 further along x with 2 as
    // its third coordinate.
    for (bool withZ : {false, true}) {
        Path p(1);
        p.putOval(50, 40, 20, 10, 0, 0.3);
        if (withZ)
            p.put(p.lastX() + 5, p.lastY(), 2);
        const PathSpline spline(PathIterator(p, 0), 1.5, 32);
        seeds.add(withZ ? "spline-z" : "spline", PathSplineReader,
                  FuzzSupport::written([&](Fio* fio) { return PathSplineRecord::save(fio, spline); }));
    }
    // The eight characters match the size of the body buffer in the trailer reader, so the trailer
    // starts exactly where the reader looks for it.
    seeds.add("trailer", TrailerReader, FuzzSupport::written([](Fio* fio) {
                  fio->startMd5();
                  return fio->writeData("8 bytes!", 8) && RecordChecksumTrailer::write(fio);
              }));
    // Each writeByte gives the operation number readPrimitives decodes, followed by that
    // operation's data: 0 then a short, 3 then a string, and so on. Operations 9 and 10 carry no
    // data; they only bracket the float in a digest. A changed case number there needs the same
    // change here.
    seeds.add("primitives", PrimitiveReader, FuzzSupport::written([](Fio* fio) {
                  QImage image(3, 2, QImage::Format_ARGB32);
                  image.fill(Qt::darkGreen);
                  // Only its address matters, as the identity of the tagged object. No object data
                  // follows the tag, because operation 8 reads none.
                  static int shared = 0;
                  bool written = false;
                  return fio->writeByte(0) && fio->writeShort(7) && fio->writeByte(3) &&
                         fio->writeString(QStringLiteral("walnut")) && fio->writeByte(4) &&
                         fio->writeFont(QFont(QStringLiteral("DejaVu Sans"), 11)) && fio->writeByte(5) &&
                         fio->writeImage(image) && fio->writeByte(7) && fio->writeMagic(0x4954, 2) &&
                         fio->writeByte(8) && fio->writeTag(0x4954, &shared, &written) && fio->writeByte(9) &&
                         fio->writeByte(2) && fio->writeFloat(3.25) && fio->writeByte(10);
              }));
    seeds.add("base32", Base32Reader, Base32::createUuid().toString().toUtf8());
    seeds.add("base32-small", Base32Reader, QByteArray("Z9"));
    seeds.add("machine", MachineReader,
              QByteArray(R"({"machine": {"name": "Router", "extension": "nc", "header": ["G20"]}})"));
    // Both this writer and the reader leave QDataStream at its default version, so the encodings
    // agree. The inner block closes the writer before the bytes are used.
    QByteArray stream;
    {
        QDataStream out(&stream, QIODevice::WriteOnly);
        TykMath::TransformMatrix(0.5, -0.8, 0, 0.8, 0.5, 0, 1, 2, 1).save(out);
    }
    seeds.add("matrix-stream", MatrixStreamReader, stream);
}

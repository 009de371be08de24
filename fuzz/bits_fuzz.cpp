// Reads router bits: bit records of every version, the XML bit library and the bit profile stream.
#include "FuzzSupport.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/BitProfile.h"
#include "bits/BitReader.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <set>

namespace {

// The first input byte modulo ReaderCount picks the reader, so 4 gives 4 % 3 = 1, LibraryReader.
// Reordering these values changes what saved inputs mean.
enum Reader : unsigned char { RecordReader, LibraryReader, ProfileReader, ReaderCount };

// The stock library, which records of stock bits refer to by name, is read
// from the working folder.
BitManager* manager()
{
    // The folder must be set before the first getInstance() call; the static initialiser keeps
    // that order and runs it once per process.
    static BitManager* held = [] {
        QDir::setCurrent(QStringLiteral(HB_BITS_DIR));
        return BitManager::getInstance();
    }();
    return held;
}

void use(const Bit& bit)
{
    // The results are dropped: the calls only run the code that derives a type and shapes from
    // whatever was read.
    bit.resolvedType();
    bit.description.profile.shapeList();
}

void readRecords(const QByteArray& input)
{
    FuzzSupport::Stream fio(input);
    // Bits read from records belong to the manager; the ones this stream
    // added leave it again once the stream is done.
    std::set<Bit*> read;
    for (int i = 0; i < 4; ++i) {
        Bit* bit = Bit::load(fio.get(), nullptr);
        if (!bit)
            break;
        use(*bit);
        read.insert(bit);
    }
    for (Bit* bit : read)
        if (manager()->holds(bit) && !bit->isStockBit())
            manager()->deleteBit(bit);
}

void readLibrary(const QByteArray& input)
{
    const QString path = FuzzSupport::file(input, QStringLiteral(".xml"));
    BitReader reader;
    if (path.isEmpty() || !reader.open(path))
        return;
    // Each bit returned here belongs to the caller, unlike those from records.
    while (Bit* bit = reader.readNext()) {
        use(*bit);
        delete bit;
    }
    reader.stoppedEarly();
    reader.close();
}

QByteArray libraryOf(const QList<Bit*>& bits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("userbits.xml"));
    BitReader writer;
    if (!writer.create(path))
        return {};
    int id = 0;
    for (Bit* bit : bits)
        if (!writer.writeNext(bit, ++id))
            return {};
    // The file is closed before it is read back, and its bytes are returned by value because the
    // folder goes away with dir.
    if (!writer.close())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // Runs even for an empty input, so the stock library is loaded before any reader needs it.
    manager();
    if (size == 0)
        return 0;
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case RecordReader:
        readRecords(rest);
        break;
    case LibraryReader:
        readLibrary(rest);
        break;
    case ProfileReader: {
        QDataStream stream(rest);
        BitProfile profile;
        stream >> profile;
        profile.shapeList();
        break;
    }
    }
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    const QList<Bit*> stock = manager()->getBitList();
    QList<Bit*> some;
    // Compares only with the last bit taken, so types A, A, B, A yield A, B, A, up to six bits.
    for (Bit* bit : stock)
        if (some.size() < 6 && (some.isEmpty() || bit->resolvedType() != some.last()->resolvedType()))
            some.append(bit);
    for (Bit* bit : std::as_const(some))
        seeds.add(QStringLiteral("stock-%1").arg(bit->description.id), RecordReader,
                  FuzzSupport::written([&](Fio* fio) { return bit->save(fio) && bit->save(fio); }));

    Bit custom(QStringLiteral("Wide flute"), Bit::Custom, 0.5f, 0, 0.0625f);
    custom.genId(true);
    custom.description.profile.addLine({0, 0}, {1, 0});
    custom.description.profile.addArc({1, 0}, {0.9f, 0.4f}, {0.7f, 0.6f});
    seeds.add("custom", RecordReader, FuzzSupport::written([&](Fio* fio) {
                  return custom.save(fio) && custom.save(fio) && (some.isEmpty() || some.first()->save(fio));
              }));

    // Small libraries: the fuzzer's inputs stay near the size of its seeds.
    seeds.add("library", LibraryReader, libraryOf(some.mid(0, 2) + QList<Bit*>{&custom}));

    QByteArray profile;
    {
        // The inner scope ends the stream before its bytes are used.
        QDataStream out(&profile, QIODevice::WriteOnly);
        out << custom.description.profile;
    }
    seeds.add("profile", ProfileReader, profile);
}

// Random and mutated streams fed to the record readers: every read must end
// cleanly, with success or with a kept error text, never a crash or a hang.
#include "core/Dim.h"
#include "core/Fio.h"
#include "core/FioHeader.h"
#include "core/RecordChecksumTrailer.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace fiofuzztest {

namespace {

constexpr unsigned short itemMagic = 0x4954;
constexpr unsigned short rootMagic = 0x524F;

// A shareable item as a model record would be: a tag, a name, a length, a
// real and optional children that may be references to earlier items.
struct Item {
    QString name;
    Dim length;
    float weight = 0;
    // Not owned: the items belong to the pool when reading and to local variables in writeStream.
    std::vector<Item*> children;
};

// Writes depth first: head, tag, then the body with its children. An item met again ends after its
// tag, and readItem relies on exactly this order.
bool writeItem(Fio* fio, Item* item)
{
    bool already = false;
    if (!fio->writeMagic(itemMagic, 2) || !fio->writeTag(itemMagic, item, &already))
        return false;
    if (already)
        return true;
    if (!fio->writeString(item->name) || !item->length.save(fio) || !fio->writeFloat(item->weight) ||
        !fio->writeShort(static_cast<short>(item->children.size())))
        return false;
    for (Item* child : item->children)
        if (!writeItem(fio, child))
            return false;
    return true;
}

// Returns an item owned by `pool`, or null with an error kept in the stream. Pointers stay valid
// while the pool lives, since it holds each item through a unique_ptr and may grow freely.
Item* readItem(Fio* fio, std::vector<std::unique_ptr<Item>>& pool, int depth)
{
    // Damaged data can nest items without end, and each level is a recursive call. The error is
    // set by hand because no read has failed at this point.
    if (depth > 64) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    const unsigned short version = fio->readVerifyMagic(itemMagic, 2);
    if (!version)
        return nullptr;
    void* object = nullptr;
    if (!fio->readTag(itemMagic, &object))
        return nullptr;
    // A non-null object is a reference to an item read earlier, and no body follows it in the
    // stream.
    if (object)
        return static_cast<Item*>(object);
    pool.push_back(std::make_unique<Item>());
    Item* item = pool.back().get();
    // Registered before the children are read, because the writer numbered the parent first. Done
    // later, the children would take the parent's number and references would point to the wrong
    // items.
    fio->setTag(itemMagic, item);
    unsigned short count;
    if (!fio->readString(&item->name) || !item->length.load(fio) || !fio->readFloat(&item->weight) ||
        !fio->readShort(&count))
        return nullptr;
    // A damaged count can reach 65535, but nothing is reserved for it: the loop ends at the first
    // child that cannot be read.
    for (unsigned i = 0; i < count; ++i) {
        Item* child = readItem(fio, pool, depth + 1);
        if (!child)
            return nullptr;
        item->children.push_back(child);
    }
    return item;
}

bool writeStream(Fio* fio)
{
    Fio::Header header(Fio::FileTypeProject, 1);
    header.setProperty(3, QStringLiteral("walnut"));
    if (!header.save(fio))
        return false;
    // The digest starts after the header, so reader and writer must both call this at the same
    // point.
    fio->startMd5();
    // The leaf is reached three times but written in full once. The stream holds the bodies of
    // top, mid and leaf, plus two bare references to leaf.
    Item leaf{QStringLiteral("leaf"), Dim(0.125), 2.5f, {}};
    Item mid{QStringLiteral("mid"), Dim(12.0), -1.0f, {&leaf, &leaf}};
    Item top{QStringLiteral("top \xe2\x9c\x93"), Dim(1.0 / 3.0), 0.0f, {&mid, &leaf}};
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    bool ok = fio->writeMagic(rootMagic, 1) && writeItem(fio, &top) &&
              fio->writeFont(QFont(QStringLiteral("Serif"), 9)) && fio->writeImage(image) &&
              fio->writeInt(-7) && fio->writeByte(1);
    // The trailer call stands first in the condition so that it runs even when the body has
    // failed.
    ok = RecordChecksumTrailer::write(fio) && ok;
    return ok;
}

// Reads what writeStream wrote; false with a kept error on any damage.
bool readStream(Fio* fio)
{
    Fio::Header header;
    if (!header.load(fio))
        return false;
    // Damage can turn the type letter into that of another valid kind, which the header loads
    // without complaint, so the error is set here.
    if (header.type != Fio::FileTypeProject) {
        fio->setError(QStringLiteral("Not a recognized board file"));
        return false;
    }
    fio->startMd5();
    std::vector<std::unique_ptr<Item>> pool;
    QFont font;
    QImage image;
    int tail;
    bool flag;
    bool ok = fio->readVerifyMagic(rootMagic, 1) && readItem(fio, pool, 0) && fio->readFont(&font) &&
              fio->readImage(&image) && fio->readInt(&tail) && fio->readByte(&flag);
    bool match = false;
    // Read even after a failed body; the stream keeps its first error, so a failure here cannot
    // hide the real cause.
    const bool trailerRead = RecordChecksumTrailer::read(fio, RecordChecksumTrailer::Compare::Value, &match);
    if (!ok || !trailerRead)
        return false;
    // A mismatch arrives through `match`, not as a failed read. Without this error the caller
    // would get false with an empty text.
    if (!match) {
        fio->setError(QStringLiteral("Checksum failed on Board::load"));
        return false;
    }
    // Bytes left behind the trailer count as damage too.
    return fio->assertEOF();
}

QByteArray validStream()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(writeStream(&fio)) << fio.errorText.toStdString();
    fio.close();
    return bytes;
}

// Applies one to four random edits: a flipped bit, a replaced byte, a cut, an inserted byte, a
// removed run of up to 8 bytes, or large values.
QByteArray mutate(QByteArray bytes, std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 5);
    const int edits = 1 + int(rng() % 4);
    // A cut can leave nothing, and the remainder by a size of zero just below would be undefined.
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng() % quint32(bytes.size()));
        switch (kind(rng)) {
        case 0: bytes[at] = char(bytes[at] ^ (1 << (rng() % 8))); break;
        case 1: bytes[at] = char(rng()); break;
        case 2: bytes.truncate(at); break;
        case 3: bytes.insert(at, char(rng())); break;
        case 4: bytes.remove(at, 1 + qsizetype(rng() % 8)); break;
        default: {
            // Large counts and ids where lengths are read.
            const char big[] = {char(0xFF), char(0xFA), char(0x7F), char(0xFF), char(0xFF), char(0xF0)};
            // Overwrites 2 to 5 bytes, stopping at the end of the data. The random step mixes the
            // table: position 0 gets FF, FA or 7F.
            const int n = 2 + int(rng() % 4);
            for (int i = 0; i < n && at + i < bytes.size(); ++i)
                bytes[at + i] = big[(i + int(rng() % 3)) % 6];
        }
        }
    }
    return bytes;
}

// Accepts either outcome but ties the two signals together: failure needs an error text, success
// must have none. A silent failure prints its input in hex so it can be replayed.
void expectCleanRead(const QByteArray& input)
{
    QByteArray bytes = input;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    const bool ok = readStream(&fio);
    if (!ok)
        EXPECT_FALSE(fio.errorText.isEmpty()) << input.toHex().toStdString();
    else
        EXPECT_TRUE(fio.errorText.isEmpty());
}

} // namespace

// The baseline for the tests below: if the unchanged stream did not read, failures on damaged ones
// would prove nothing.
TEST(FioFuzz, ValidStreamReads)
{
    const QByteArray bytes = validStream();
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    EXPECT_TRUE(readStream(&fio)) << fio.errorText.toStdString();
}

TEST(FioFuzz, MutatedStreamsFailCleanly)
{
    const QByteArray valid = validStream();
    // The fixed seed repeats the same inputs on every run with the same standard library.
    std::mt19937 rng(20261216);
    // Most damage inside the digested part still reads: the trailer is the
    // text 2 for most digests, so only the format itself can catch it.
    for (int i = 0; i < 20000; ++i)
        expectCleanRead(mutate(valid, rng));
}

TEST(FioFuzz, RandomStreamsFailCleanly)
{
    std::mt19937 rng(7);
    const QByteArray valid = validStream();
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 299; the loop below fills every byte before it is used.
        QByteArray bytes(qsizetype(rng() % 300), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(rng());
        // Half of them start with a good header so the readers behind it run.
        if (i % 2)
            bytes.prepend(valid.left(6 + 1 + 2 + 6 + 1 + int(rng() % 8)));
        // The good start is 6 bytes of type and version, then 1 + 2 + 6 for the property's number,
        // count and "walnut", and 1 end byte. That makes 16 bytes, followed by 0 to 7 bytes of the
        // body.
        expectCleanRead(bytes);
    }
}

TEST(FioFuzz, TruncatedFilesFailCleanly)
{
    // Through a file, where the remaining length comes from the file size.
    const QByteArray valid = validStream();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/cut.hbp";
    // Cuts at 0, 3, 6 and so on, always short of the full size, so every one of these reads has to
    // fail.
    for (qsizetype n = 0; n < valid.size(); n += 3) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(valid.left(n));
        // QFile buffers its writes, so it must be closed before the reader opens the path and
        // takes the size.
        f.close();
        Fio fio(path, Fio::Read);
        EXPECT_FALSE(readStream(&fio));
        EXPECT_FALSE(fio.errorText.isEmpty()) << n;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(valid);
    f.close();
    // The uncut stream reads from the same path, so the failures above come from the cuts and not
    // from reading through a file.
    Fio fio(path, Fio::Read);
    EXPECT_TRUE(readStream(&fio)) << fio.errorText.toStdString();
}

} // namespace fiofuzztest

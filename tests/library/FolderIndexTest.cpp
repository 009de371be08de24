// The folder index cache read back against a plain data-stream reading of the
// same bytes: whole files, every truncation and damaged bytes give the same
// entries, strings and byte arrays null or empty alike, thumbnails decoded.
#include "library/FolderIndex.h"

#include <QBuffer>
#include <QDataStream>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace folderindextest {

namespace {

// The reading as a data stream does it, field by field.
FolderIndex streamDecode(const QByteArray& bytes, bool namesOnly)
{
    FolderIndex index;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    // The version is pinned so that the stored form of strings and byte arrays does not follow the
    // default of the Qt in use. indexBytes() writes with the same setting.
    in.setVersion(QDataStream::Qt_5_0);
    in.setByteOrder(QDataStream::BigEndian);
    // Checks a length before the stream acts on it, so that a damaged value cannot start a huge
    // read. All ones is let through first because it means null. The position is still in front of
    // the length, so a claim up to four bytes too long passes here; the stream then runs past its
    // end and the status check drops the entry.
    auto fits = [&](quint32 length, qint64 unit) {
        if (in.status() != QDataStream::Ok)
            return false;
        if (length == 0xFFFFFFFFu)
            return true;
        return qint64(length) <= buffer.size() - buffer.pos() && (unit == 1 || length % unit == 0);
    };
    // The stream reads the length again itself, so the position is moved back by the four bytes
    // just taken. If those bytes were not there, the position stays, the stream's status is no
    // longer Ok, and fits() refuses whatever is returned.
    auto peekLength = [&]() {
        quint32 length = 0;
        in >> length;
        buffer.seek(buffer.pos() - (in.status() == QDataStream::Ok ? 4 : 0));
        return length;
    };
    quint32 magic = 0, version = 0, count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != FolderIndexFile::magic || version != FolderIndexFile::version ||
        count == 0)
        return index;
    // The count is only an upper limit. The loop ends at the first entry that is not whole, and
    // the entries inserted before it are kept.
    for (quint32 i = 0; i < count; ++i) {
        FolderIndexEntry entry;
        qint64 mtime = 0;
        qint8 flag = 0;
        if (!fits(peekLength(), 2))
            break;
        in >> entry.fileName >> mtime;
        if (!fits(peekLength(), 2))
            break;
        in >> entry.name >> flag;
        if (!fits(peekLength(), 1))
            break;
        in >> entry.png;
        // Catches a thumbnail that ran short as well as a missing mtime or flag, before the
        // partial entry can be inserted.
        if (in.status() != QDataStream::Ok)
            break;
        entry.mtime = mtime;
        // Any nonzero byte counts as set. indexBytes() writes 0, 1 and 2, so a 2 must come back as
        // 1.
        entry.flag = flag != 0 ? 1 : 0;
        // With namesOnly the png bytes are still kept and only the decoding is skipped. Bytes that
        // are no PNG leave the image null, but the entry stays.
        if (!namesOnly)
            entry.image.loadFromData(entry.png, "PNG");
        index.insert(entry.fileName, entry);
    }
    return index;
}

// The colour depends only on the seed, so the same call gives the same picture.
QByteArray png(int seed)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(QRandomGenerator{quint32(seed)}.generate()));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// An index of `count` entries, with null and empty names and thumbnails now
// and then, written with the stream's own string and byte array forms.
QByteArray indexBytes(int count, int seed)
{
    QRandomGenerator rng{quint32(seed)};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_0);
    out << FolderIndexFile::magic << FolderIndexFile::version << quint32(count);
    for (int i = 0; i < count; ++i) {
        // One draw per entry decides which single field is unusual: 0 and 1 the file name, 2 and 3
        // the pattern name, 4 to 6 the thumbnail. With 7 all fields are ordinary. File numbers are
        // drawn at random, so names can repeat within one index.
        const int kind = int(rng.bounded(8));
        const QString file = kind == 0 ? QString() : kind == 1 ? QStringLiteral("") : QStringLiteral("p%1 é.ptn").arg(rng.bounded(count + 1));
        const QString name = kind == 2 ? QString() : kind == 3 ? QStringLiteral("") : QStringLiteral("Pattern ✓ %1").arg(i);
        const QByteArray thumb = kind == 4 ? QByteArray() : kind == 5 ? QByteArray("") : kind == 6 ? QByteArray("not a png") : png(i + seed);
        // The order of fields must match the reading in streamDecode(). Casting 64 random bits to
        // qint64 also gives negative times.
        out << file << qint64(rng.generate64()) << name << qint8(rng.bounded(3)) << thumb;
    }
    return bytes;
}

void expectSame(const FolderIndex& got, const FolderIndex& want, const char* what)
{
    // The loop below tests only g against its end, so equal sizes are what keeps w in range. A
    // failure here leaves this helper but not the test that called it.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
        EXPECT_EQ(g.key(), w.key()) << what;
        EXPECT_EQ(g->fileName, w->fileName) << what;
        // Null and empty strings compare as equal, so nullness needs its own check here, as it
        // does for the name and the png bytes.
        EXPECT_EQ(g->fileName.isNull(), w->fileName.isNull()) << what;
        EXPECT_EQ(g->mtime, w->mtime) << what;
        EXPECT_EQ(g->name, w->name) << what;
        EXPECT_EQ(g->name.isNull(), w->name.isNull()) << what;
        EXPECT_EQ(g->flag, w->flag) << what;
        EXPECT_EQ(g->png, w->png) << what;
        EXPECT_EQ(g->png.isNull(), w->png.isNull()) << what;
        EXPECT_EQ(g->image.isNull(), w->image.isNull()) << what;
        EXPECT_TRUE(g->image == w->image) << what;
    }
}

TEST(FolderIndexRead, WholeFilesAsTheDataStreamReadsThem)
{
    // Few entries are decoded in line, many side by side.
    for (int count : {1, 5, 31, 32, 200}) {
        // The count doubles as the seed, so each size has its own fixed content.
        const QByteArray bytes = indexBytes(count, count);
        for (bool namesOnly : {true, false}) {
            SCOPED_TRACE(testing::Message() << count << " entries, names only " << namesOnly);
            const FolderIndex got = FolderIndexFile::decode(bytes, namesOnly);
            // Without this, the comparison would also pass if both readers gave up and returned
            // nothing.
            EXPECT_FALSE(got.isEmpty());
            expectSame(got, streamDecode(bytes, namesOnly), "whole");
        }
    }
}

TEST(FolderIndexRead, EveryTruncationAndDamagedBytes)
{
    const QByteArray bytes = indexBytes(12, 3);
    // The range includes 0 and the full size, so both the empty and the uncut file are tried.
    // Names only is used because decoding every thumbnail at each cut would cost much and add
    // little.
    for (qsizetype n = 0; n <= bytes.size(); ++n)
        expectSame(FolderIndexFile::decode(bytes.left(n), true), streamDecode(bytes.left(n), true),
                   qPrintable(QStringLiteral("cut at %1").arg(n)));
    QRandomGenerator rng(5);
    for (int trial = 0; trial < 300; ++trial) {
        // Each trial starts again from the good bytes, so damage does not add up. The three hits
        // may fall anywhere, header included.
        QByteArray damaged = bytes;
        for (int k = 0; k < 3; ++k)
            damaged[qsizetype(rng.bounded(int(damaged.size())))] = char(rng.bounded(256));
        // Lengths of all ones (null) and odd lengths where a string starts.
        if (trial % 3 == 0)
            damaged.replace(12, 4, QByteArray("\xff\xff\xff\xff", 4));
        // Offset 12 is the first file name's length, after three header fields of four bytes. When
        // the trial is a multiple of 15 this overwrites the null marker set above. A length of 7
        // cannot hold two-byte characters, so no entry is read.
        if (trial % 5 == 0)
            damaged.replace(12, 4, QByteArray("\x00\x00\x00\x07", 4));
        expectSame(FolderIndexFile::decode(damaged, trial % 2 == 0), streamDecode(damaged, trial % 2 == 0),
                   qPrintable(QStringLiteral("trial %1").arg(trial)));
    }
}

TEST(FolderIndexRead, ForeignHeadersGiveNothing)
{
    const QByteArray good = indexBytes(2, 1);
    QByteArray otherVersion = good;
    // Byte 7 is the lowest byte of the big-endian version, which fills bytes 4 to 7.
    otherVersion[7] = 1;
    // Only the count in bytes 8 to 11 becomes zero; the two entries still follow it and must be
    // ignored.
    QByteArray zero = good.left(8) + QByteArray(4, '\0') + good.mid(12);
    // A header takes 12 bytes, so left(11) is the longest cut that still lacks a whole one.
    for (const QByteArray& bytes : {QByteArray(), good.left(11), otherVersion, zero, QByteArray("PTNX") + good.mid(4)})
        EXPECT_TRUE(FolderIndexFile::decode(bytes, false).isEmpty());
}

} // namespace

} // namespace folderindextest

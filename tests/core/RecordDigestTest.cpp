#include "core/Checksum.h"
#include "core/Fio.h"
#include "core/Md5.h"
#include "core/RecordChecksumTrailer.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

QString md5Of(const QByteArray& bytes)
{
    Md5 md5;
    md5.addBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size()));
    return md5.finish();
}

} // namespace

TEST(RecordDigest, TrailerFromDigestText)
{
    struct Case {
        const char* digest;
        const char* trailer;
    } cases[] = {
        {"6dcc3f5bc2243e1f07bd4b7e1808223e", "2"}, // holds a 1 and a 0
        {"2a3b4c5d6e7f8a9b2c3d4e5f6a7b8c9d", "A3B4C5D6E7F8A9B2C3D4E5F6A7B8C9D"},
        {"22223c5d6e7f8a9b2c3d4e5f6a7b8c9d", "3C5D6E7F8A9B2C3D4E5F6A7B8C9D"},
        {"22222222222222222222222222222222", "2"},
        {"", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digest);
        EXPECT_EQ(RecordChecksumTrailer::fromDigest(QLatin1String(c.digest)), QLatin1String(c.trailer));
        EXPECT_EQ(Checksum(QLatin1String(c.digest)).getField32(0).toString(), QLatin1String(c.trailer));
    }
    EXPECT_TRUE(Checksum(QStringLiteral("abc")).getField32(1).isEmpty());
}

TEST(RecordDigest, TrailerComparisons)
{
    using C = RecordChecksumTrailer::Compare;
    EXPECT_TRUE(RecordChecksumTrailer::matches(QStringLiteral("2"), QStringLiteral("2"), C::Text));
    EXPECT_FALSE(RecordChecksumTrailer::matches(QStringLiteral("22"), QStringLiteral("2"), C::Text));
    EXPECT_TRUE(RecordChecksumTrailer::matches(QStringLiteral("22"), QStringLiteral("2"), C::Value));
    EXPECT_TRUE(RecordChecksumTrailer::matches(QStringLiteral("a3b"), QStringLiteral("A3B"), C::Value));
    EXPECT_FALSE(RecordChecksumTrailer::matches(QStringLiteral("a3b"), QStringLiteral("A3B"), C::Text));
    EXPECT_FALSE(RecordChecksumTrailer::matches(QStringLiteral("0"), QStringLiteral("0"), C::Value));
}

TEST(RecordDigest, GetMd5WithoutDigest)
{
    Fio fio;
    EXPECT_EQ(fio.getMd5(), QString());
    EXPECT_EQ(fio.getMd5(), QString());
}

TEST(RecordDigest, NestedDigestsSeeTheirBytes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    fio.startMd5();
    fio.writeData("ab", 2);
    fio.startMd5();
    fio.writeData("cd", 2);
    EXPECT_FALSE(fio.seek(0));
    EXPECT_EQ(fio.errorText, QStringLiteral("Seeking is not allowed while a record digest is running"));
    EXPECT_EQ(fio.getMd5(), md5Of("cd"));
    fio.writeData("ef", 2);
    EXPECT_EQ(fio.getMd5(), md5Of("abcdef"));
    fio.errorText.clear();
    EXPECT_TRUE(fio.seek(0));
}

TEST(RecordDigest, ReadBytesAreDigestedToo)
{
    QByteArray bytes("pine");
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    fio.startMd5();
    char in[4];
    EXPECT_TRUE(fio.readData(in, 4));
    EXPECT_EQ(fio.getMd5(), QStringLiteral("91cff227234ac7cf17b822ce68ac630d"));
}

namespace {

// A digested record as the board writes it: digest from before the head, the
// trailer after the fields; an inner record with its own digest and trailer.
bool writeRecord(Fio* fio, const QString& name, const QString& inner)
{
    fio->startMd5();
    bool ok = fio->writeMagic(0x7E01, 2) && fio->writeString(name);
    fio->startMd5();
    ok = ok && fio->writeString(inner);
    ok = RecordChecksumTrailer::write(fio) && ok;
    return RecordChecksumTrailer::write(fio) && ok;
}

bool readRecord(Fio* fio, QString* name, QString* inner)
{
    fio->startMd5();
    bool ok = fio->readVerifyMagic(0x7E01, 2) != 0 && fio->readString(name);
    fio->startMd5();
    ok = ok && fio->readString(inner);
    bool innerMatch = false, outerMatch = false;
    const bool innerRead =
        RecordChecksumTrailer::read(fio, RecordChecksumTrailer::Compare::Value, &innerMatch);
    ok = ok && innerRead;
    const bool outerRead =
        RecordChecksumTrailer::read(fio, RecordChecksumTrailer::Compare::Text, &outerMatch);
    ok = ok && outerRead;
    if (ok && (!innerMatch || !outerMatch)) {
        fio->setError(QStringLiteral("Checksum failed on Board::load"));
        return false;
    }
    return ok;
}

} // namespace

TEST(RecordDigest, DigestedRecordsRoundTrip)
{
    // Search a few names until both trailers carry a long text, so that the
    // check below exercises a real comparison and not only the text 2.
    QByteArray bytes;
    QString name;
    for (int i = 0; i < 2000; ++i) {
        bytes.clear();
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        name = QStringLiteral("board %1").arg(i);
        ASSERT_TRUE(writeRecord(&fio, name, QStringLiteral("inner")));
        if (!bytes.endsWith(QByteArray::fromHex("000132")))
            break;
    }
    ASSERT_FALSE(bytes.endsWith(QByteArray::fromHex("000132")));
    QBuffer buffer(&bytes);
    {
        Fio fio(buffer, Fio::Read);
        QString n, inner;
        EXPECT_TRUE(readRecord(&fio, &n, &inner)) << fio.errorText.toStdString();
        EXPECT_TRUE(fio.assertEOF());
        EXPECT_EQ(n, name);
        EXPECT_EQ(inner, QStringLiteral("inner"));
        EXPECT_TRUE(fio.seek(0)); // every digest ended
    }
    // Flip one byte of the name: the outer record's digest changes.
    QByteArray damaged = bytes;
    damaged[7] = char(damaged[7] ^ 0x01);
    QBuffer damagedBuffer(&damaged);
    Fio fio(damagedBuffer, Fio::Read);
    QString n, inner;
    EXPECT_FALSE(readRecord(&fio, &n, &inner));
    EXPECT_EQ(fio.errorText, QStringLiteral("Checksum failed on Board::load"));
}

TEST(RecordDigest, StoredTwoTwoFailsTheBoardButNotTheCarving)
{
    // Find a short record whose digest holds a 0 or a 1, so the computed trailer is 2.
    QByteArray body = QByteArray::fromHex("0001");
    ASSERT_EQ(RecordChecksumTrailer::fromDigest(md5Of(body)), QStringLiteral("2"));
    QByteArray bytes = body + QByteArray::fromHex("0002"
                                                  "3232");
    for (auto compare : {RecordChecksumTrailer::Compare::Text, RecordChecksumTrailer::Compare::Value}) {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        fio.startMd5();
        short v;
        ASSERT_TRUE(fio.readShort(&v));
        bool match = true;
        EXPECT_TRUE(RecordChecksumTrailer::read(&fio, compare, &match));
        EXPECT_EQ(match, compare == RecordChecksumTrailer::Compare::Value);
    }
}

TEST(RecordDigest, LargeFileBlocksAreDigestedWhileTheyMove)
{
    // Blocks of 256 KiB and more are digested on a helper thread while they
    // are written or read; the nested digests must see exactly the bytes, and
    // a short read its cleared tail, as with small blocks.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.bin"));
    QByteArray block(3 * 256 * 1024 + 17, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 9));
    {
        Fio fio(path, Fio::Write);
        fio.startMd5();
        ASSERT_TRUE(fio.writeData("h", 1));
        fio.startMd5();
        ASSERT_TRUE(fio.writeData(block.constData(), int(block.size())));
        EXPECT_EQ(fio.getMd5(), md5Of(block));
        EXPECT_EQ(fio.getMd5(), md5Of("h" + block));
    }
    {
        Fio fio(path, Fio::Read);
        fio.startMd5();
        QByteArray back(1 + block.size(), '\0');
        ASSERT_TRUE(fio.readData(back.data(), int(back.size())));
        EXPECT_EQ(back, "h" + block);
        EXPECT_EQ(fio.getMd5(), md5Of("h" + block));
    }
    {
        // 1000 bytes more than the file holds.
        Fio fio(path, Fio::Read);
        fio.startMd5();
        QByteArray back(1 + block.size() + 1000, 'x');
        EXPECT_FALSE(fio.readData(back.data(), int(back.size())));
        EXPECT_EQ(fio.errorText, QStringLiteral("Premature end-of-file"));
        const QByteArray expected = "h" + block + QByteArray(1000, '\0');
        EXPECT_EQ(back, expected);
        EXPECT_EQ(fio.getMd5(), md5Of(expected));
    }
}

TEST(RecordDigest, DamageAnywhereIsCaughtWhileNestedDigestsRunSideBySide)
{
    // A block this large is digested while it moves, each running digest (here a
    // file's, a board record's inside it and a pattern record's inside that) on a
    // thread of its own. One byte changed anywhere must change the digest of every
    // record that holds it and of no other, reading as writing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nested.bin"));
    QByteArray block(4 * 256 * 1024 + 9, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 197) ^ (i >> 11));
    const int head = 4, boardHead = 3; // bytes before the board record and before the pattern's
    QString written[3];
    {
        Fio fio(path, Fio::Write);
        fio.startMd5();
        ASSERT_TRUE(fio.writeData("FILE", head));
        fio.startMd5();
        ASSERT_TRUE(fio.writeData("BRD", boardHead));
        fio.startMd5();
        ASSERT_TRUE(fio.writeData(block.constData(), int(block.size())));
        written[2] = fio.getMd5();
        ASSERT_TRUE(fio.writeData("end", 3));
        written[1] = fio.getMd5();
        written[0] = fio.getMd5();
    }
    EXPECT_EQ(written[2], md5Of(block));
    EXPECT_EQ(written[1], md5Of("BRD" + block + "end"));
    EXPECT_EQ(written[0], md5Of("FILEBRD" + block + "end"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    const auto digestsOf = [](const QString& p, QString* out) {
        Fio fio(p, Fio::Read);
        char small[4];
        QByteArray body(4 * 256 * 1024 + 9, '\0');
        fio.startMd5();
        bool ok = fio.readData(small, 4);
        fio.startMd5();
        ok = fio.readData(small, 3) && ok;
        fio.startMd5();
        ok = fio.readData(body.data(), int(body.size())) && ok;
        out[2] = fio.getMd5();
        ok = fio.readData(small, 3) && ok;
        out[1] = fio.getMd5();
        out[0] = fio.getMd5();
        return ok;
    };
    QString read[3];
    ASSERT_TRUE(digestsOf(path, read));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read[i], written[i]) << i;

    const int blockAt = head + boardHead, endAt = blockAt + int(block.size());
    struct Case {
        const char* label;
        int at;
        bool file, board, pattern; // whose digest the damage must change
    } cases[] = {
        {"file head", 1, true, false, false},
        {"board head", head + 1, true, true, false},
        {"first byte of the block", blockAt, true, true, true},
        {"inside the first piece", blockAt + 1000, true, true, true},
        {"middle of the block", blockAt + int(block.size()) / 2, true, true, true},
        {"last byte of the block", endAt - 1, true, true, true},
        {"board tail", endAt + 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray damaged = bytes;
        damaged[c.at] = char(damaged[c.at] ^ 0x20);
        const QString damagedPath = dir.filePath(QStringLiteral("damaged.bin"));
        QFile out(damagedPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(damaged), damaged.size());
        out.close();
        QString got[3];
        ASSERT_TRUE(digestsOf(damagedPath, got));
        EXPECT_EQ(got[0] != written[0], c.file);
        EXPECT_EQ(got[1] != written[1], c.board);
        EXPECT_EQ(got[2] != written[2], c.pattern);
    }
}

// Several saves and loads at once, each block large enough to be digested
// while it moves: the shared digest helpers take one transfer at a time and
// the others start threads of their own, and the helpers pass from one
// transfer to the next with the buffers of the one before reused. Every
// digest must be that of its own bytes; under the thread checker a gap in
// a helper's hand-over or in its end is reported here.
TEST(RecordDigest, LargeBlocksOfTransfersAtOnceAreEachDigestedWhole)
{
    QTemporaryDir dir;
    constexpr int Transfers = 4, Rounds = 6;
    std::vector<std::thread> threads;
    std::vector<int> failures(Transfers, 0);
    for (int t = 0; t < Transfers; ++t)
        threads.emplace_back([&, t] {
            QByteArray block(256 * 1024 + 64 * 1024 * t + 5, Qt::Uninitialized);
            QByteArray back(block.size(), '\0');
            const QString path = dir.filePath(QStringLiteral("transfer%1.bin").arg(t));
            for (int round = 0; round < Rounds; ++round) {
                for (int i = 0; i < block.size(); ++i)
                    block[i] = char((i * 131) ^ (i >> 9) ^ (round * 7 + t));
                const QString want = md5Of(block);
                QString written[2], read[2];
                {
                    Fio fio(path, Fio::Write);
                    fio.startMd5();
                    fio.startMd5();
                    if (!fio.writeData(block.constData(), int(block.size())))
                        ++failures[size_t(t)];
                    written[1] = fio.getMd5();
                    written[0] = fio.getMd5();
                }
                {
                    Fio fio(path, Fio::Read);
                    fio.startMd5();
                    fio.startMd5();
                    if (!fio.readData(back.data(), int(back.size())))
                        ++failures[size_t(t)];
                    read[1] = fio.getMd5();
                    read[0] = fio.getMd5();
                }
                for (int d = 0; d < 2; ++d)
                    if (written[d] != want || read[d] != want)
                        ++failures[size_t(t)];
                if (back != block)
                    ++failures[size_t(t)];
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < Transfers; ++t)
        EXPECT_EQ(failures[size_t(t)], 0) << t;
}

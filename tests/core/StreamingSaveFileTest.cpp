// The streaming safe save: the bytes land whole whichever way they came, and
// every way it can fail or be dropped leaves the old target and nothing else.
#include "core/StreamingSaveFile.h"
#include "core/Fio.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 Piece = StreamingSaveFile::PieceSize;

QByteArray pattern(qint64 size, int seed = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    unsigned state = unsigned(seed);
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 16);
    }
    return bytes;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class StreamingSave : public ::testing::Test {
protected:
    QString target() const { return dir.filePath(QStringLiteral("plank.tvn")); }
    // What the folder holds: the target alone, or nothing, never a
    // temporary file beside it.
    QStringList folder() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
};

// One way of handing bytes over; the expected file is what they add up to.
struct WriteCase {
    const char* label;
    std::function<bool(StreamingSaveFile&, QByteArray&)> write;
};

TEST_F(StreamingSave, BytesLandWholeHoweverTheyCame)
{
    const QByteArray big = pattern(2 * Piece + 12345, 7);
    const WriteCase cases[] = {
        {"nothing", [](StreamingSaveFile&, QByteArray&) { return true; }},
        {"small writes",
         [](StreamingSaveFile& f, QByteArray& expected) {
             for (int i = 0; i < 1000; ++i) {
                 const QByteArray piece = pattern(1 + i % 97, i);
                 expected += piece;
                 if (f.write(piece) != piece.size())
                     return false;
             }
             return true;
         }},
        {"one write of several pieces",
         [&](StreamingSaveFile& f, QByteArray& expected) {
             expected = big;
             return f.write(big) == big.size();
         }},
        {"appended without copy, small and large",
         [&](StreamingSaveFile& f, QByteArray& expected) {
             expected = "head" + big + "tail";
             return f.append("head") && f.append(big) && f.append("tail");
         }},
        {"written again over bytes already with the writer",
         [&](StreamingSaveFile& f, QByteArray& expected) {
             // The patch spans the first piece (with the writer) and the
             // second; the last bytes are still being collected.
             const QByteArray patch = pattern(Piece + 100, 9);
             expected = big;
             expected.replace(Piece - 50, patch.size(), patch);
             expected.replace(3, 4, "ABCD");
             expected += "!";
             return f.write(big) == big.size() && f.seek(Piece - 50) && f.write(patch) == patch.size() &&
                    f.seek(3) && f.write("ABCD") == 4 && f.seek(f.size()) && f.write("!") == 1;
         }},
    };
    for (const WriteCase& c : cases) {
        put(target(), "the old plank");
        QByteArray expected;
        {
            StreamingSaveFile file(target());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.label << file.errorString().toStdString();
            ASSERT_TRUE(c.write(file, expected)) << c.label << file.errorString().toStdString();
            EXPECT_EQ(file.size(), expected.size()) << c.label;
            ASSERT_TRUE(file.commit()) << c.label << file.errorString().toStdString();
        }
        EXPECT_TRUE(contents(target()) == expected) << c.label;
        EXPECT_EQ(folder(), QStringList{QStringLiteral("plank.tvn")}) << c.label;
    }
}

// A record with its digests running writes the same bytes into the save as
// into a buffer: the digest of a large block runs beside its write.
TEST_F(StreamingSave, FioWritesTheSameBytesAsIntoABuffer)
{
    const QByteArray block = pattern(Piece + 777, 3);
    const auto record = [&](Fio& fio) {
        fio.startMd5();
        const bool ok = fio.writeInt(42) && fio.writeData(block.constData(), int(block.size())) &&
                        fio.writeString(QStringLiteral("end"));
        const QString digest = fio.getMd5();
        return ok && fio.writeString(digest);
    };
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(record(fio));
        fio.close();
    }
    StreamingSaveFile file(target());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    {
        Fio fio(file, Fio::Write);
        ASSERT_TRUE(record(fio)) << fio.errorText.toStdString();
        ASSERT_TRUE(fio.close());
    }
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_TRUE(contents(target()) == bytes);
}

// Every way a save ends without commit leaves the old file alone and takes
// its temporary file with it.
TEST_F(StreamingSave, ADroppedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    const QByteArray big = pattern(3 * Piece, 5);
    const struct {
        const char* label;
        std::function<void(StreamingSaveFile&)> end;
    } cases[] = {
        {"cancelled", [](StreamingSaveFile& f) { f.cancelWriting(); }},
        {"cancelled after close",
         [](StreamingSaveFile& f) {
             f.close();
             f.cancelWriting();
         }},
        {"never committed", [](StreamingSaveFile&) {}},
    };
    for (const auto& c : cases) {
        put(target(), "the old plank");
        {
            StreamingSaveFile file(target());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.label;
            ASSERT_EQ(file.write(big), big.size()) << c.label;
            EXPECT_TRUE(QFileInfo::exists(file.temporaryPath())) << c.label;
            c.end(file);
        }
        EXPECT_EQ(contents(target()), QByteArray("the old plank")) << c.label;
        EXPECT_EQ(folder(), QStringList{QStringLiteral("plank.tvn")}) << c.label;
    }
}

// The file may grow to a few bytes only, as on a full disk: the writer's
// failure reaches the caller by the commit at the latest.
TEST_F(StreamingSave, AWriteThatFailsPartWayKeepsTheOldFile)
{
    put(target(), "the old plank");
    const QByteArray big = pattern(2 * Piece + 10, 6);
    bool committed = true;
    QString reason;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        StreamingSaveFile file(target());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(big);
            committed = file.commit();
            reason = file.errorString();
        }
    }
    EXPECT_FALSE(committed);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(contents(target()), QByteArray("the old plank"));
    EXPECT_EQ(folder(), QStringList{QStringLiteral("plank.tvn")});
}

TEST_F(StreamingSave, TheReplacementKeepsTheOldPermissions)
{
    for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0755)}) {
        put(target(), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target()).constData(), mode), 0);
        StreamingSaveFile file(target());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new");
        ASSERT_TRUE(file.commit());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    }
    // A new file gets the usual permissions, as any file the program makes.
    const QString fresh = dir.filePath(QStringLiteral("fresh.tvn"));
    StreamingSaveFile file(fresh);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.commit());
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

TEST_F(StreamingSave, ATargetThatCannotBeWrittenFailsAtOpen)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const struct {
        const char* label;
        QString target;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("gone/plank.tvn"))},
        {"a folder", dir.filePath(QStringLiteral("folder"))},
        {"no name", QString()},
    };
    for (const auto& c : cases) {
        StreamingSaveFile file(c.target);
        EXPECT_FALSE(file.open(QIODevice::WriteOnly)) << c.label;
        EXPECT_FALSE(file.errorString().isEmpty()) << c.label;
        EXPECT_FALSE(file.append("bytes")) << c.label;
        EXPECT_FALSE(file.commit()) << c.label;
    }
    EXPECT_EQ(folder(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
}

// A link at the target stays a link; the file it names is replaced.
TEST_F(StreamingSave, ALinkAtTheTargetIsKept)
{
    const QString real = dir.filePath(QStringLiteral("real.tvn"));
    put(real, "old");
    ASSERT_TRUE(QFile::link(real, target()));
    StreamingSaveFile file(target());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(QFileInfo(target()).isSymLink());
    EXPECT_EQ(contents(real), QByteArray("new"));
}

} // namespace

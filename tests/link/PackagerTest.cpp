/*
 * Checks Packager by building archives byte by byte and by packing real folders, then comparing
 * whole folder trees before and after. An archive is a 12-byte header, the entries, and a 68-byte
 * trailer with an MD5 digest; sealed, entry and body put these together so that a test can break
 * one part and keep the rest valid. Note that package and unpackage return true on failure. The
 * main rule under test is that a refused archive changes nothing on disk.
 */
#include "link/Packager.h"

#include "core/Md5.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

namespace packagertest {

namespace {

QByteArray be32(quint32 v)
{
    // High byte first: 64 becomes 00 00 00 40.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// Writes two bytes per UTF-16 unit, high byte first, so "a" becomes 00 61. A character outside the
// basic plane takes two units, in the order the string holds them.
QByteArray utf16be(const QString& s)
{
    QByteArray b;
    for (const QChar c : s) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return b;
}

QString md5(const QByteArray& bytes)
{
    Md5 m;
    m.reset();
    m.addBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size()));
    // 32 lower-case hexadecimal digits, which utf16be turns into the 64 bytes of the trailer.
    return m.finish();
}

// The body with a trailer of its true digest.
QByteArray sealed(const QByteArray& body)
{
    // The length word and the digest add 4 + 64 = 68 bytes, the number that the tests below
    // subtract to get back to the body.
    return body + be32(64) + utf16be(md5(body));
}

// One entry as it stands in the archive. The stated size is kept apart from the data, and the path
// carries its own byte count, so a test can make either of them lie.
struct RawEntry {
    QByteArray path; // the string as stored: byte count and units
    quint32 size;
    QByteArray data;
};

RawEntry entry(const QString& path, const QByteArray& data)
{
    // The count is in bytes and not in characters: "a/b.txt" has 7 units and is stored with 14.
    return {be32(quint32(path.size() * 2)) + utf16be(path), quint32(data.size()), data};
}

QByteArray body(const QList<RawEntry>& entries, quint32 count, quint32 version = 1)
{
    // Magic, version and count take 4 bytes each. The count comes from the caller and not from the
    // list, so the two may disagree.
    QByteArray b = QByteArray("HBPK") + be32(version) + be32(count);
    for (const RawEntry& e : entries)
        b += e.path + be32(e.size) + e.data;
    return b;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Leaves this helper on a failure, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry below a folder, hidden ones and links included, with the
// contents of files: what "left exactly as it was" compares.
QMap<QString, QByteArray> listing(const QString& folder)
{
    QMap<QString, QByteArray> all;
    // The hidden and system flags bring in dot files and broken links, which would otherwise be
    // missed. Links are listed but not entered, so a loop cannot trap the walk.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString key = QDir(folder).relativeFilePath(path);
        // Has to come before isDir, which follows a link and would record a link to a folder as a
        // plain folder.
        if (info.isSymLink())
            all.insert(key, "-> " + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            all.insert(key, "<dir>");
        else
            all.insert(key, readFile(path));
    }
    return all;
}

// Entry paths of an archive, in order.
QStringList entryPaths(const QByteArray& archive)
{
    QStringList paths;
    // The entries start after the 12-byte header.
    qsizetype at = 12;
    const auto u32 = [&archive](qsizetype p) {
        // Each byte goes through quint8 first, since a negative char would spread its sign over
        // the higher bits.
        return quint32(quint8(archive[p])) << 24 | quint32(quint8(archive[p + 1])) << 16
            | quint32(quint8(archive[p + 2])) << 8 | quint8(archive[p + 3]);
    };
    // Stops where the trailer begins. In the 104-byte archive of OneFileByHand that is 36: the
    // path moves `at` from 12 to 30, and the size word and two data bytes move it to 36.
    while (at < archive.size() - 68) {
        const quint32 n = u32(at);
        QString path;
        for (quint32 i = 0; i < n; i += 2)
            path += QChar(ushort(quint8(archive[at + 4 + i]) << 8 | quint8(archive[at + 5 + i])));
        at += 4 + n;
        // The size is read at the old position before `at` moves past it and the data.
        at += 4 + u32(at);
        paths << path;
    }
    return paths;
}

class Packages : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.filePath(relative); }

    // Writes `bytes` as the archive and unpacks it into "dest", which holds
    // files of its own; true when it was refused and nothing changed.
    bool refusedUntouched(const QByteArray& bytes, QString* error = nullptr)
    {
        writeFile(path(QStringLiteral("in.pkg")), bytes);
        writeFile(path(QStringLiteral("dest/keep.txt")), "keep");
        writeFile(path(QStringLiteral("dest/x")), "old x");
        // Taken after the archive and the two files are written, so none of them counts as a
        // change. It covers the whole temporary folder, so a leftover beside "dest" or a file
        // written through "../" shows up too.
        const auto before = listing(dir.path());
        Packager p(path(QStringLiteral("in.pkg")));
        const bool failed = p.unpackage(path(QStringLiteral("dest")));
        if (error)
            *error = p.errorText();
        const auto after = listing(dir.path());
        // Names are compared first, so a failure prints which entries came or went.
        EXPECT_EQ(after.keys(), before.keys());
        // Needs all three: the returned failure, the error state and an unchanged tree.
        return failed && p.error() && after == before;
    }

    QTemporaryDir dir;
};

TEST_F(Packages, AnEmptyFolderIsEightyBytes)
{
    QDir().mkpath(path(QStringLiteral("empty")));
    Packager p(path(QStringLiteral("empty.pkg")));
    ASSERT_FALSE(p.package(path(QStringLiteral("empty"))));
    EXPECT_FALSE(p.error());
    // 12 bytes of header with version 1 and count 0, the length word 0x40 and 64 digest bytes make
    // 80.
    const QByteArray expected = QByteArray::fromHex("4842504b000000010000000000000040")
        + utf16be(QStringLiteral("ff727f515d76b8f31696b9d95595f30f"));
    EXPECT_EQ(readFile(path(QStringLiteral("empty.pkg"))), expected);

    Packager u(path(QStringLiteral("empty.pkg")));
    EXPECT_FALSE(u.unpackage(path(QStringLiteral("out"))));
    // With no entries there is nothing to write, and the destination is not created either.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
}

TEST_F(Packages, OneFileByHand)
{
    writeFile(path(QStringLiteral("src/a/b.txt")), "hi");
    Packager p(path(QStringLiteral("one.pkg")));
    ASSERT_FALSE(p.package(path(QStringLiteral("src"))));
    const QByteArray expected = QByteArray::fromHex("4842504b0000000100000001"
                                                    "0000000e"
                                                    "0061002f0062002e007400780074"
                                                    "00000002"
                                                    "6869"
                                                    "00000040")
        + utf16be(QStringLiteral("dc026f43c8ab01587c143c5de3638dc6"));
    const QByteArray archive = readFile(path(QStringLiteral("one.pkg")));
    // 12 for the header, 4 + 14 for the path, 4 + 2 for the data and 68 for the trailer.
    EXPECT_EQ(archive.size(), 104);
    EXPECT_EQ(archive, expected);

    Packager u(path(QStringLiteral("one.pkg")));
    EXPECT_FALSE(u.unpackage(path(QStringLiteral("out"))));
    EXPECT_EQ(u.fileCount(), 1u);
    // The archive stores files alone; folder "a" is made because the path of b.txt needs it.
    EXPECT_EQ(listing(path(QStringLiteral("out"))),
              (QMap<QString, QByteArray>{{QStringLiteral("a"), "<dir>"}, {QStringLiteral("a/b.txt"), "hi"}}));
}

TEST_F(Packages, RoundTripOfATree)
{
    writeFile(path(QStringLiteral("src/B.txt")), "bee");
    writeFile(path(QStringLiteral("src/a.txt")), "a");
    writeFile(path(QStringLiteral("src/c/d.bin")), QByteArray(70000, '\x5A'));
    writeFile(path(QStringLiteral("src/c/.hidden")), "no");
    writeFile(path(QStringLiteral("src/.dot/x")), "no");
    writeFile(path(QStringLiteral("src/Z/y.txt")), "zy");
    writeFile(path(QStringLiteral("src/zero")), "");
    QDir().mkpath(path(QStringLiteral("src/empty")));
    Packager p(path(QStringLiteral("tree.pkg")));
    ASSERT_FALSE(p.package(path(QStringLiteral("src"))));
    // Counts a.txt, B.txt, c/d.bin, Z/y.txt and zero. Both hidden paths and the empty folder are
    // left out, while a file of no bytes is kept.
    EXPECT_EQ(p.fileCount(), 5u);
    EXPECT_EQ(entryPaths(readFile(path(QStringLiteral("tree.pkg")))),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("B.txt"), QStringLiteral("c/d.bin"),
                           QStringLiteral("Z/y.txt"), QStringLiteral("zero")}));

    // An existing file of the same path is replaced, others stay.
    writeFile(path(QStringLiteral("out/a.txt")), "old");
    writeFile(path(QStringLiteral("out/mine")), "mine");
    Packager u(path(QStringLiteral("tree.pkg")));
    ASSERT_FALSE(u.unpackage(path(QStringLiteral("out"))));
    auto expected = listing(path(QStringLiteral("src")));
    expected.remove(QStringLiteral("c/.hidden"));
    // The listing has a line for the folder and one for the file in it, so both have to go.
    expected.remove(QStringLiteral(".dot"));
    expected.remove(QStringLiteral(".dot/x"));
    expected.remove(QStringLiteral("empty"));
    expected.insert(QStringLiteral("mine"), "mine");
    EXPECT_EQ(listing(path(QStringLiteral("out"))), expected);
    // No staging folder is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("out"), QStringLiteral("src"), QStringLiteral("tree.pkg")}));
}

TEST_F(Packages, VersionZeroIsAccepted)
{
    writeFile(path(QStringLiteral("v0.pkg")), sealed(body({entry(QStringLiteral("f"), "0")}, 1, 0)));
    Packager u(path(QStringLiteral("v0.pkg")));
    EXPECT_FALSE(u.unpackage(path(QStringLiteral("out"))));
    EXPECT_EQ(readFile(path(QStringLiteral("out/f"))), QByteArray("0"));
}

TEST_F(Packages, RefusalsWriteNothing)
{
    // 110 bytes: 12 of header, two entries of 15 and 68 of trailer. The offsets used below count
    // from this layout.
    const QByteArray good = sealed(body({entry(QStringLiteral("x"), "new x"), entry(QStringLiteral("s/y"), "y")}, 2));
    QByteArray upper = good;
    // The digest is the right one and differs in letter case alone, which is enough for a refusal.
    upper.replace(upper.size() - 64, 64, utf16be(md5(good.left(good.size() - 68)).toUpper()));
    QByteArray wrongLength = good;
    // The last byte of the length word, which then states 65 instead of 64.
    wrongLength[wrongLength.size() - 65] = 65;
    QByteArray highByte = good;
    // The high byte of the first digest unit. A reader that looked at the low bytes alone would
    // still see the right digest.
    highByte[highByte.size() - 64] = 1;
    const auto changedAt = [&good](int at) {
        QByteArray b = good;
        // Turns the letter case over. Offset 11 is the low byte of the count, 17 turns the path
        // "x" into "X", and size - 69 is the last byte of data.
        b[at] = char(b[at] ^ 0x20);
        return b;
    };
    // QDataStream writes a null QString with this count, so it must not be taken for a length.
    RawEntry nullPath{be32(0xFFFFFFFF), 1, "n"};
    // Three bytes cannot be a whole number of two-byte units.
    RawEntry oddPath{be32(3) + "abc", 1, "o"};
    RawEntry negative = entry(QStringLiteral("neg"), "");
    // As a signed 32-bit number this is -16.
    negative.size = 0xFFFFFFF0;
    RawEntry intoTrailer = entry(QStringLiteral("long"), "ab");
    // One more than the two bytes present, so the entry would take the first byte of the trailer
    // as data.
    intoTrailer.size = 3;

    struct Row {
        const char* label;
        QByteArray bytes;
        const char* message;
    };
    // The messages also pin the order of the checks. Two bytes "HB" fail on the magic before their
    // size matters, while the bare magic fails on size. Rows about paths, sizes and counts are
    // sealed, since a wrong digest would be reported first. With one byte cut off, the length word
    // is read one place too early, at 41 instead of 42, and so states a wrong size.
    const Row rows[] = {
        {"wrong magic", "HBPX" + good.mid(4), "Invalid File Magic"},
        {"wrong magic, 2 bytes", "HB", "Invalid File Magic"},
        {"wrong magic, 68 bytes", QByteArray(68, 'x'), "Invalid File Magic"},
        {"empty file", QByteArray(), "Invalid File Magic"},
        {"version 2", sealed(body({}, 0, 2)), "Unknown File Version"},
        {"68 bytes", body({}, 0) + QByteArray(56, '\0'), "Invalid File Size"},
        {"magic only", "HBPK", "Invalid File Size"},
        {"a changed count", changedAt(11), "MD5 mismatch!"},
        {"a changed path", changedAt(17), "MD5 mismatch!"},
        {"a changed byte of data", changedAt(good.size() - 69), "MD5 mismatch!"},
        {"an upper-case digest", upper, "MD5 mismatch!"},
        {"a digest unit with a high byte", highByte, "MD5 mismatch!"},
        {"a wrong digest length word", wrongLength, "MD5 Block Has Incorrect Size"},
        {"one byte cut off", good.left(good.size() - 1), "MD5 Block Has Incorrect Size"},
        {"../x", sealed(body({entry(QStringLiteral("../x"), "z")}, 1)), "Invalid Entry Path"},
        {"/x", sealed(body({entry(QStringLiteral("/x"), "z")}, 1)), "Invalid Entry Path"},
        {"a/../../x", sealed(body({entry(QStringLiteral("a/../../x"), "z")}, 1)), "Invalid Entry Path"},
        {"an empty path", sealed(body({entry(QString(), "z")}, 1)), "Invalid Entry Path"},
        {"the null string", sealed(body({nullPath}, 1)), "Invalid Entry Path"},
        {"an odd byte count", sealed(body({oddPath}, 1)), "Invalid Entry Path"},
        {"a backslash", sealed(body({entry(QStringLiteral("a\\..\\..\\x"), "z")}, 1)), "Invalid Entry Path"},
        {"a drive prefix", sealed(body({entry(QStringLiteral("C:x"), "z")}, 1)), "Invalid Entry Path"},
        {"a/./x", sealed(body({entry(QStringLiteral("a/./x"), "z")}, 1)), "Invalid Entry Path"},
        {"a bad path after a good one", sealed(body({entry(QStringLiteral("x"), "new"), entry(QStringLiteral(".."), "z")}, 2)),
         "Invalid Entry Path"},
        {"a negative size", sealed(body({negative}, 1)), "Invalid Entry Size"},
        {"a size into the trailer", sealed(body({intoTrailer}, 1)), "Invalid Entry Size"},
        {"more counted than there are", sealed(body({entry(QStringLiteral("x"), "new")}, 2)), "Entry Count Mismatch"},
        {"fewer counted than there are", sealed(body({entry(QStringLiteral("x"), "new"), entry(QStringLiteral("y"), "y")}, 1)),
         "Entry Count Mismatch"},
        {"a negative count", sealed(body({entry(QStringLiteral("x"), "new")}, 0xFFFFFFFF)), "Entry Count Mismatch"},
        {"entries but a count of 0", sealed(body({entry(QStringLiteral("x"), "new")}, 0)), "Entry Count Mismatch"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QString error;
        EXPECT_TRUE(refusedUntouched(row.bytes, &error));
        // Each message in errorText is preceded by a line break, the first one included.
        EXPECT_EQ(error, QLatin1Char('\n') + QLatin1String(row.message));
    }
    // The good archive itself goes through.
    writeFile(path(QStringLiteral("in.pkg")), good);
    // Shows that the refusals came from the changes made in the rows and not from the archive they
    // started from.
    Packager p(path(QStringLiteral("in.pkg")));
    EXPECT_FALSE(p.unpackage(path(QStringLiteral("dest"))));
    EXPECT_EQ(readFile(path(QStringLiteral("dest/x"))), QByteArray("new x"));
}

TEST_F(Packages, ErrorsAccumulate)
{
    writeFile(path(QStringLiteral("bad.pkg")), "nope");
    Packager p(path(QStringLiteral("bad.pkg")));
    EXPECT_TRUE(p.unpackage(path(QStringLiteral("out"))));
    // The same object is used again without clearing, so the second message is added to the first
    // and the error state stays set until _clearError.
    EXPECT_TRUE(p.unpackage(path(QStringLiteral("out"))));
    EXPECT_EQ(p.errorText(), QStringLiteral("\nInvalid File Magic\nInvalid File Magic"));
    p._clearError();
    EXPECT_FALSE(p.error());
    Packager missing(path(QStringLiteral("none.pkg")));
    EXPECT_TRUE(missing.unpackage(path(QStringLiteral("out"))));
    EXPECT_EQ(missing.errorText(), QStringLiteral("\nOpen Failed On %1").arg(path(QStringLiteral("none.pkg"))));
}

TEST_F(Packages, NothingIsWrittenThroughALinkOfTheDestination)
{
    QDir().mkpath(path(QStringLiteral("outside")));
    QDir().mkpath(path(QStringLiteral("dest")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("dest/sub"))));
    writeFile(path(QStringLiteral("in.pkg")), sealed(body({entry(QStringLiteral("sub/evil"), "e")}, 1)));
    Packager p(path(QStringLiteral("in.pkg")));
    // The path "sub/evil" is harmless as text; what has to be noticed is that dest/sub is a link
    // leading outside.
    EXPECT_TRUE(p.unpackage(path(QStringLiteral("dest"))));
    EXPECT_TRUE(QDir(path(QStringLiteral("outside"))).isEmpty());
}

TEST_F(Packages, PackagingRefusesWhatCannotBeReadBack)
{
    writeFile(path(QStringLiteral("src/a.txt")), "a");
    // A pipe is neither file nor folder, and opening it for reading would wait until a writer
    // appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("src/pipe"))).constData(), 0600), 0);
    Packager p(path(QStringLiteral("out.pkg")));
    EXPECT_TRUE(p.package(path(QStringLiteral("src"))));
    EXPECT_TRUE(p.error());
    // A refusal must not leave a half-written archive behind.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.pkg"))));

    // Without this the pipe would still be there to cause the next refusal, and the large file
    // would prove nothing.
    QFile::remove(path(QStringLiteral("src/pipe")));
    QFile big(path(QStringLiteral("src/big")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 2147483648 bytes, one more than a signed 32-bit size can hold; unpackage would take such a
    // size for a negative one.
    ASSERT_TRUE(big.resize(qint64(1) << 31)); // sparse: no real bytes
    big.close();
    Packager q(path(QStringLiteral("out.pkg")));
    EXPECT_TRUE(q.package(path(QStringLiteral("src"))));
    EXPECT_TRUE(q.errorText().startsWith(QStringLiteral("\nFile Too Large")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.pkg"))));

    Packager missing(path(QStringLiteral("out.pkg")));
    EXPECT_TRUE(missing.package(path(QStringLiteral("nothing"))));
    EXPECT_TRUE(missing.error());
}

TEST_F(Packages, LinksAndTheArchiveItselfAreLeftOut)
{
    writeFile(path(QStringLiteral("src/a.txt")), "a");
    // Following this link would lead back into src without end.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("src")), path(QStringLiteral("src/loop"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("src/a.txt")), path(QStringLiteral("src/alias"))));
    const QString archive = path(QStringLiteral("src/self.pkg"));
    // The archive stands inside the folder being packed, with an older one in its place, so the
    // walk does meet its name.
    writeFile(archive, "an older archive");
    Packager p(archive);
    ASSERT_FALSE(p.package(path(QStringLiteral("src"))));
    EXPECT_EQ(entryPaths(readFile(archive)), QStringList{QStringLiteral("a.txt")});
}

// Damaged archives, many of them with a digest made to fit so that the
// entry checks are reached: never a crash, never a file outside "dest".
TEST_F(Packages, MutatedArchivesNeverWriteOutside)
{
    writeFile(path(QStringLiteral("src/a.txt")), "alpha");
    writeFile(path(QStringLiteral("src/d/b.bin")), QByteArray(300, '\x11'));
    writeFile(path(QStringLiteral("src/d/e/c")), "c");
    Packager p(path(QStringLiteral("good.pkg")));
    ASSERT_FALSE(p.package(path(QStringLiteral("src"))));
    const QByteArray good = readFile(path(QStringLiteral("good.pkg")));
    // A folder of its own for the snapshots. The archives lie outside it, so rewriting them is no
    // change, while a file written one level above "dest" would still be seen.
    const QString work = path(QStringLiteral("work"));
    QDir().mkpath(work + QStringLiteral("/dest"));
    writeFile(work + QStringLiteral("/dest/keep"), "keep");

    // The fixed seed gives the same 400 archives on every run, so a failing round can be repeated
    // from its number.
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = good;
        // Kind 0 changes bytes and keeps the old digest, kind 1 changes bytes and seals the result
        // anew, and kind 2 cuts the archive and seals what is left.
        const int kind = int(random() % 3);
        if (kind == 2) {
            bytes.truncate(qsizetype(random() % quint32(bytes.size())));
        } else {
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i) {
                // Stays clear of the last 68 bytes, so the changes hit the header and the entries.
                const qsizetype at = qsizetype(random() % quint32(bytes.size() - 68));
                // The new value can equal the old one, so an archive may come through unchanged.
                // That is why neither outcome is demanded below.
                bytes[at] = char(random() % 256);
            }
        }
        // The last 68 bytes are dropped as the old trailer and a matching one is added. An archive
        // cut to 68 bytes or fewer has no body left to seal and is used as it is.
        if (kind != 0 && bytes.size() > 68)
            bytes = sealed(bytes.left(bytes.size() - 68));
        writeFile(path(QStringLiteral("m.pkg")), bytes);
        // Taken anew in each round, because files from archives that were accepted stay in "dest".
        const auto before = listing(work);
        Packager u(path(QStringLiteral("m.pkg")));
        const bool failed = u.unpackage(work + QStringLiteral("/dest"));
        const auto after = listing(work);
        if (failed) {
            // The whole tree has to match, contents included, so a file that was replaced before
            // the failure would be noticed.
            ASSERT_EQ(after, before) << "round " << round;
        } else {
            for (const QString& key : after.keys())
                ASSERT_TRUE(key.startsWith(QStringLiteral("dest"))) << key.toStdString();
        }
    }
}

} // namespace

} // namespace packagertest

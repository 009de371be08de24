/*
 * Writes a folder tree into one archive and restores such an archive to a folder. Packing collects
 * the file list first, then streams header and entries through one MD5 state into an output that
 * replaces the target only on commit. Unpacking loads the whole archive into memory, checks
 * header, digest and entry table in that order, then writes the entries to a staging folder and
 * renames them into place. The two public operations return true on failure while the private
 * helpers return false on failure, so results flip where they meet.
 */
#include "link/Packager.h"

#include "core/Md5.h"
#include "link/ByteOrder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

namespace {

using LinkBytes::be32;

constexpr char Magic[4] = {'H', 'B', 'P', 'K'};
constexpr quint32 NullString = 0xFFFFFFFF;
// A file is packaged in pieces of this size, hashed as they go.
constexpr qint64 Piece = 1 << 20;

// Shifts from the top byte down, so the result does not depend on the host's byte order: 68
// becomes 00 00 00 44 in hexadecimal.
QByteArray be32Bytes(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

QByteArray utf16be(const QString& text)
{
    QByteArray b;
    b.reserve(text.size() * 2);
    for (const QChar c : text) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return b;
}

// The prefix counts bytes, not characters: "a.txt" gives 10 and then ten bytes. An empty text
// gives a bare zero length, which _parseEntries() refuses as a path.
QByteArray stringBytes(const QString& text)
{
    const QByteArray units = utf16be(text);
    return be32Bytes(quint32(units.size())) + units;
}

QString digestOf(const char* data, qint64 size)
{
    Md5 md5;
    md5.reset();
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // addBlock() is handed an unsigned int length while the size is 64-bit, so larger data goes in
    // blocks of at most 2^30 bytes.
    while (size > 0) {
        const unsigned int n = unsigned(std::min<qint64>(size, 1 << 30));
        md5.addBlock(p, n);
        p += n;
        size -= n;
    }
    return md5.finish();
}

// An entry path that stays inside the folder it is unpacked into: relative,
// "/"-separated, no empty, "." or ".." part, no backslash, drive prefix or
// control character.
bool confined(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    // split() keeps empty parts here, so "a//b" and "a/" each yield one and are refused.
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// Whether any folder on the way from `root` (exclusive) to `path` is a link.
bool throughLink(const QString& root, const QString& relativeFolder)
{
    // For root "/x" and folder "a/b" this tests "/x/a", then "/x/a/b". A folder that does not
    // exist yet is no link and passes.
    QString at = root;
    for (const QString& part : relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        if (QFileInfo(at).isSymLink())
            return true;
    }
    return false;
}

} // namespace

Packager::Packager(const QString& archivePath) : archivePath(archivePath) {}

// Messages accumulate: neither package() nor unpackage() clears them, so error() stays true across
// later calls until _clearError().
void Packager::_setError(const QString& message)
{
    _error += QLatin1Char('\n') + message;
}

// Appends absolute file paths depth first. A folder whose name starts with a dot is left out with
// all it holds, and an empty folder leaves no trace because only files are listed.
bool Packager::_collect(const QString& folder, QStringList& files)
{
    const QDir dir(folder);
    const QString archive = QFileInfo(archivePath).absoluteFilePath();
    const QString archiveReal = QFileInfo(archivePath).canonicalFilePath();
    for (const QFileInfo& e :
         dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (e.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (e.isSymLink()) {
            // Never followed: a link to a folder above would recurse forever.
            qDebug("package: skipping the link %s", qPrintable(e.absoluteFilePath()));
            continue;
        }
        // The archive may lie inside the folder being packed and must not swallow an earlier copy
        // of itself. Its canonical path is empty while it does not exist, hence the test before
        // comparing.
        if (e.absoluteFilePath() == archive || (!archiveReal.isEmpty() && e.canonicalFilePath() == archiveReal))
            continue;
        if (e.isDir()) {
            if (!_collect(e.absoluteFilePath(), files))
                return false;
        } else if (e.isFile()) {
            // The size field is a signed 32-bit number, so 2147483647 bytes is the largest file
            // that fits.
            if (e.size() > std::numeric_limits<qint32>::max()) {
                _setError(QStringLiteral("File Too Large %1").arg(e.absoluteFilePath()));
                return false;
            }
            files << e.absoluteFilePath();
        } else {
            _setError(QStringLiteral("Not A File %1").arg(e.absoluteFilePath()));
            return false;
        }
    }
    return true;
}

bool Packager::package(const QString& source)
{
    count = 0;
    const QString root = QFileInfo(source).absoluteFilePath();
    // The extra one skips the separator: with root "/x/fw" this is 6, and "/x/fw/a/b.txt" is
    // stored as "a/b.txt".
    rootLength = int(root.size()) + 1;
    qDebug("package %s", qPrintable(root));
    if (!QFileInfo(root).isDir()) {
        _setError(QStringLiteral("Open Failed On %1").arg(root));
        return true;
    }
    QStringList files;
    if (!_collect(root, files))
        return true;

    // Written under a temporary name and renamed at the end: a failure
    // leaves no archive and keeps any earlier one.
    QSaveFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly)) {
        _setError(QStringLiteral("Open Failed On Archive %1").arg(archivePath));
        return true;
    }
    Md5 md5;
    md5.reset();
    // Hashing and writing go together, so whatever passes through here is covered by the digest,
    // in file order.
    const auto put = [&out, &md5](const QByteArray& bytes) {
        md5.addBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size()));
        return out.write(bytes) == bytes.size();
    };
    bool ok = put(QByteArray(Magic, 4) + be32Bytes(1) + be32Bytes(quint32(files.size())));
    for (const QString& file : files) {
        if (!ok)
            break;
        const QString path = file.mid(rootLength);
        qDebug("packageFile: %s", qPrintable(path));
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            _setError(QStringLiteral("Read Failed On %1").arg(file));
            out.cancelWriting();
            return true;
        }
        // Sized again on the open file, since it may have grown after _collect() looked. The size
        // is written ahead of the data, so it must be settled now.
        const qint64 size = in.size();
        if (size > std::numeric_limits<qint32>::max()) {
            _setError(QStringLiteral("File Too Large %1").arg(file));
            out.cancelWriting();
            return true;
        }
        ok = put(stringBytes(path) + be32Bytes(quint32(size)));
        qint64 done = 0;
        // A file of 2.5 MiB takes three reads: 1, 1 and 0.5 MiB. An empty file skips the loop and
        // still passes the check below.
        while (ok && done < size) {
            const QByteArray bytes = in.read(std::min(Piece, size - done));
            if (bytes.isEmpty())
                break;
            ok = put(bytes);
            done += bytes.size();
        }
        // A file that changed while it was read would not match its size.
        if (ok && (done != size || !in.atEnd())) {
            _setError(QStringLiteral("Read Failed On %1").arg(file));
            out.cancelWriting();
            return true;
        }
        ++count;
    }
    const QString digest = md5.finish();
    qDebug("MD5: %s", qPrintable(digest));
    // Bypasses put(), because the digest cannot cover its own trailer. A digest of 32 digits takes
    // 4 + 64 = 68 bytes.
    ok = ok && out.write(stringBytes(digest)) == TrailerSize;
    // After a failed write commit() is not reached, and QSaveFile discards its temporary file when
    // it is destroyed.
    if (!ok || !out.commit()) {
        _setError(QStringLiteral("Write Failed On Archive %1").arg(archivePath));
        return true;
    }
    return false;
}

// Walks the bytes between header and trailer, recording where each entry's data lies instead of
// copying it. With the single file "a.txt" of 3 bytes, the path length is at 12, the path at 16,
// the size at 26 and the data at 30; the walk ends at 33, which must equal `end`.
bool Packager::_parseEntries(const QByteArray& archive, qint32 declared, QList<Entry>& entries)
{
    const qint64 end = archive.size() - TrailerSize;
    qint64 at = HeaderSize;
    const char* p = archive.constData();
    qint64 found = 0;
    while (at < end) {
        // Reaching the declared count with bytes left over is as wrong as running out early, which
        // the check after the loop catches.
        if (found == declared || end - at < 4) {
            _setError(QStringLiteral("Entry Count Mismatch"));
            return false;
        }
        const quint32 units = be32(p + at);
        at += 4;
        // These tests come before the string is allocated, so a damaged length can neither request
        // a huge buffer nor read past `end`. An odd byte count cannot hold whole UTF-16 units.
        if (units == NullString || units % 2 != 0 || units == 0 || units > quint64(end - at)) {
            _setError(QStringLiteral("Invalid Entry Path"));
            return false;
        }
        QString path(qsizetype(units / 2), Qt::Uninitialized);
        for (quint32 i = 0; i < units / 2; ++i)
            path[i] = QChar(ushort(quint8(p[at + 2 * i]) << 8 | quint8(p[at + 2 * i + 1])));
        at += units;
        if (!confined(path)) {
            _setError(QStringLiteral("Invalid Entry Path"));
            return false;
        }
        if (end - at < 4) {
            _setError(QStringLiteral("Invalid Entry Size"));
            return false;
        }
        const qint32 size = qint32(be32(p + at));
        at += 4;
        // A stored value of 0x80000000 or more turns negative in the conversion and is refused
        // here. Comparing with the bytes left, rather than adding to `at`, keeps the arithmetic in
        // range.
        if (size < 0 || size > end - at) {
            _setError(QStringLiteral("Invalid Entry Size"));
            return false;
        }
        qDebug("file path: %s, size: %u", qPrintable(path), unsigned(size));
        entries.append({path, at, size});
        at += size;
        ++found;
    }
    if (found != declared) {
        _setError(QStringLiteral("Entry Count Mismatch"));
        return false;
    }
    return true;
}

bool Packager::unpackage(const QString& destination)
{
    count = 0;
    QFile in(archivePath);
    if (!in.open(QIODevice::ReadOnly)) {
        _setError(QStringLiteral("Open Failed On %1").arg(archivePath));
        return true;
    }
    const QByteArray archive = in.readAll();
    in.close();
    // What a short file lacks reads as zeros, as the fields are checked in turn.
    const QByteArray head = archive.left(HeaderSize) + QByteArray(qMax<qsizetype>(0, HeaderSize - archive.size()), '\0');
    if (head.left(4) != QByteArray(Magic, 4)) {
        _setError(QStringLiteral("Invalid File Magic"));
        return true;
    }
    const quint32 version = be32(head.constData() + 4);
    if (version > 1) {
        _setError(QStringLiteral("Unknown File Version"));
        return true;
    }
    // The smallest valid archive holds no files and is 12 + 68 = 80 bytes. Past this point the
    // fixed offsets into header and trailer are within the data.
    if (archive.size() <= TrailerSize || archive.size() < HeaderSize + TrailerSize) {
        _setError(QStringLiteral("Invalid File Size"));
        return true;
    }
    const qint64 end = archive.size() - TrailerSize;
    const QString computed = digestOf(archive.constData(), end);
    qDebug("Computed MD5: %s", qPrintable(computed));
    if (be32(archive.constData() + end) != 64) {
        _setError(QStringLiteral("MD5 Block Has Incorrect Size"));
        return true;
    }
    // The stored digest must be exactly the computed one in its written
    // form: lower-case digits, high bytes zero.
    if (archive.mid(end + 4) != utf16be(computed)) {
        _setError(QStringLiteral("MD5 mismatch!"));
        return true;
    }
    // A count that turns negative never equals `found`, so _parseEntries() reports a mismatch.
    const qint32 declared = qint32(be32(archive.constData() + 8));
    qDebug("Archive has %d files", declared);

    // Every entry is checked before anything is written.
    QList<Entry> entries;
    if (!_parseEntries(archive, declared, entries))
        return true;
    // An archive without files succeeds without creating or touching the destination.
    if (entries.isEmpty())
        return false;
    if (!_writeEntries(archive, entries, destination))
        return true;
    // Set only once everything is in place, so a failed call leaves 0. Entries are counted, so a
    // path stored twice counts twice.
    count = quint32(entries.size());
    return false;
}

bool Packager::_writeEntries(const QByteArray& archive, const QList<Entry>& entries, const QString& destination)
{
    // The destination is the program's choice and may itself be a link;
    // only what lies below it is confined.
    QString target = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    // Resolving an existing destination first makes the parent below the real one, so staging sits
    // next to the real folder and not next to a link to it.
    if (QFileInfo(target).isDir())
        target = QFileInfo(target).canonicalFilePath();
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent) || (QFileInfo(target).exists() && !QFileInfo(target).isDir())) {
        _setError(QStringLiteral("Mkdir Failed"));
        return false;
    }
    // A fresh folder beside the destination holds every entry until all are
    // written; it has no links, so nothing is written through one.
    QTemporaryDir staging(parent + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".unpack-XXXXXX"));
    if (!staging.isValid()) {
        _setError(QStringLiteral("Mkdir Failed"));
        return false;
    }
    QStringList order;
    QSet<QString> seen;
    for (const Entry& e : entries) {
        const QString file = staging.path() + QLatin1Char('/') + e.path;
        const QString folder = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(folder)) {
            _setError(QStringLiteral("Mkdir Failed"));
            return false;
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            _setError(QStringLiteral("Open For Write Failed"));
            return false;
        }
        // QFile buffers its writes, so a full disk may only show at the flush.
        if (out.write(archive.constData() + e.offset, e.size) != e.size || !out.flush()) {
            _setError(QStringLiteral("Write Failed"));
            return false;
        }
        // A repeated path has just overwritten the earlier entry in staging, so the last one wins.
        // It is listed once, because a second rename would find its source already moved.
        if (!seen.contains(e.path)) {
            seen.insert(e.path);
            order << e.path;
        }
    }
    // All written: into place, never through a link of the destination.
    if (!QDir().mkpath(target)) {
        _setError(QStringLiteral("Mkdir Failed"));
        return false;
    }
    for (const QString& path : order) {
        // A path without a separator gives ".", which means the target itself and has no folder to
        // test.
        const QString folder = QFileInfo(path).path();
        if (folder != QLatin1String(".") && throughLink(target, folder)) {
            _setError(QStringLiteral("Mkdir Failed"));
            return false;
        }
        // The link test has to come before this mkpath(), which would follow a linked folder and
        // create the rest outside the target.
        const QString to = target + QLatin1Char('/') + path;
        if (!QDir().mkpath(QFileInfo(to).absolutePath())
            || std::rename(QFile::encodeName(staging.path() + QLatin1Char('/') + path).constData(),
                           QFile::encodeName(to).constData())
                != 0) {
            _setError(QStringLiteral("Open For Write Failed"));
            return false;
        }
    }
    return true;
}

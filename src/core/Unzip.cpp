#include "core/Unzip.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <unzip.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr qint64 ChunkBytes = 65536;

unzFile handle(void* h)
{
    return static_cast<unzFile>(h);
}

fs::path nativePath(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(QDir::toNativeSeparators(path));
    return fs::path(encoded.toStdString());
}

// One rename of the move into place: a staged file or folder and where it goes.
struct Move {
    fs::path from;
    fs::path to;
    bool replaceLink = false; // `to` is a link (or a file) that the entry replaces
};

// Plans how the staged tree under `from` joins the tree under `to` without
// writing through anything already there: a missing name is renamed into
// place, a link or a plain file is replaced by the rename itself, and a
// folder on both sides is merged. A staged file against an existing folder
// (or anything else) is a conflict and the whole plan fails.
bool planMoves(const fs::path& from, const fs::path& to, std::vector<Move>* moves)
{
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path source = it->path();
        const fs::path dest = to / source.filename();
        const fs::file_status there = fs::symlink_status(dest, ec);
        if (ec && ec != std::errc::no_such_file_or_directory)
            return false;
        ec.clear();
        const bool sourceIsFolder = fs::is_directory(fs::symlink_status(source));
        if (!fs::exists(there)) {
            moves->push_back({source, dest, false});
        } else if (fs::is_symlink(there)) {
            moves->push_back({source, dest, true});
        } else if (fs::is_directory(there) && sourceIsFolder) {
            if (!planMoves(source, dest, moves))
                return false;
        } else if (fs::is_regular_file(there) && !sourceIsFolder) {
            moves->push_back({source, dest, true});
        } else {
            qDebug() << "Unzip: cannot put an entry in place of" << QString::fromStdString(dest.string());
            return false;
        }
    }
    return !ec;
}

bool runMoves(const std::vector<Move>& moves)
{
    for (const Move& move : moves) {
        std::error_code ec;
        // A link to a folder cannot be renamed over; the link itself goes, never what it points at.
        if (move.replaceLink && fs::is_symlink(fs::symlink_status(move.to, ec)))
            fs::remove(move.to, ec);
        fs::rename(move.from, move.to, ec);
        if (ec) {
            qDebug() << "Unzip: cannot move" << QString::fromStdString(move.to.string()) << "into place:"
                     << QString::fromStdString(ec.message());
            return false;
        }
    }
    return true;
}

} // namespace

Unzip::Unzip(const QString& path) : m_path(path) {}

Unzip::~Unzip()
{
    if (m_handle)
        unzClose(handle(m_handle));
}

bool Unzip::init()
{
    if (!QFileInfo::exists(m_path))
        return false;
    if (m_handle) {
        unzClose(handle(m_handle));
        m_handle = nullptr;
    }
    // The file system's own encoding of the name, not Latin-1: other names would not open.
    const QByteArray encoded = QFile::encodeName(QDir::toNativeSeparators(m_path));
    m_handle = unzOpen64(encoded.constData());
    return true;
}

QString Unzip::safeRelativePath(const QByteArray& storedName)
{
    if (storedName.isEmpty() || storedName.size() > MaxNameBytes)
        return QString();
    for (const char c : storedName) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return QString();
    }
    QString name = QString::fromUtf8(storedName);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool folder = name.endsWith(QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()))
        return QString();
    const QString clean = QDir::cleanPath(name);
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..") ||
        clean.startsWith(QLatin1String("../")) || clean.startsWith(QLatin1Char('/')))
        return QString();
    return folder ? clean + QLatin1Char('/') : clean;
}

bool Unzip::_currentName(QByteArray* name, unsigned long long* size)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(handle(m_handle), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // The whole stored name, never a cut one: a cut name is not the name that was checked.
    QByteArray stored(qsizetype(info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(handle(m_handle), &info, stored.data(), uLong(stored.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK)
        return false;
    stored.truncate(qsizetype(info.size_filename));
    *name = stored;
    *size = info.uncompressed_size;
    return true;
}

bool Unzip::_currentRelative(QString* relative, unsigned long long* size)
{
    QByteArray stored;
    if (!_currentName(&stored, size))
        return false;
    *relative = safeRelativePath(stored);
    if (relative->isEmpty()) {
        qDebug() << "Unzip: refused entry" << QString::fromUtf8(stored.left(MaxNameBytes));
        return false;
    }
    return true;
}

QStringList Unzip::contents()
{
    QStringList names;
    unz_global_info64 global;
    if (!m_handle || unzGetGlobalInfo64(handle(m_handle), &global) != UNZ_OK)
        return names;
    if (unzGoToFirstFile(handle(m_handle)) != UNZ_OK)
        return names;
    do {
        QByteArray name;
        unsigned long long size = 0;
        if (!_currentName(&name, &size))
            break;
        if (size != 0)
            names.append(QString::fromUtf8(name.left(MaxNameBytes)));
    } while (unzGoToNextFile(handle(m_handle)) == UNZ_OK);
    return names;
}

bool Unzip::_extractCurrentFile(const QString& folder)
{
    QString relative;
    unsigned long long size = 0;
    if (!_currentRelative(&relative, &size))
        return false;
    const QString destination = folder + QLatin1Char('/') + relative;
    if (relative.endsWith(QLatin1Char('/')))
        return QDir().mkpath(destination);
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()))
        return false;

    // NewOnly: never open a file or a link that is already there.
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (unzOpenCurrentFile(handle(m_handle)) != UNZ_OK)
        return false;
    QByteArray chunk(ChunkBytes, Qt::Uninitialized);
    unsigned long long written = 0;
    bool ok = true;
    while (written < size) {
        const int got = unzReadCurrentFile(handle(m_handle), chunk.data(), unsigned(chunk.size()));
        if (got <= 0) {
            ok = false; // an error, or an entry shorter than its stated size
            break;
        }
        if (static_cast<unsigned long long>(got) > size - written || out.write(chunk.constData(), got) != got) {
            ok = false;
            break;
        }
        written += unsigned(got);
        // What inflates counts, not what the directory said: the whole
        // archive stops at the cap.
        m_inflated += got;
        if (m_inflated > m_maxBytes) {
            qDebug() << "Unzip: the archive inflates past" << m_maxBytes << "bytes";
            ok = false;
            break;
        }
    }
    // minizip checks the CRC-32 on closing, but only after the whole entry was read.
    const int closed = unzCloseCurrentFile(handle(m_handle));
    out.close();
    if (!ok || written != size || closed != UNZ_OK || out.error() != QFileDevice::NoError) {
        qDebug() << "Unzip: entry" << relative << "is damaged or short:" << written << "of" << size << "bytes, code"
                 << closed;
        return false;
    }
    return true;
}

bool Unzip::extractAll(const QString& target)
{
    unz_global_info64 global;
    const int status = m_handle ? unzGetGlobalInfo64(handle(m_handle), &global) : UNZ_PARAMERROR;
    if (status != UNZ_OK) {
        qDebug() << "Unzip: failed to open archive" << status;
        return false;
    }
    if (global.number_entry > quint64(m_maxEntries)) {
        qDebug() << "Unzip: the archive lists" << global.number_entry << "entries, more than" << m_maxEntries;
        return false;
    }

    // Every name, the entry count and the stated sizes are checked before
    // anything is written.
    QSet<QString> files;
    int entries = 0;
    unsigned long long stated = 0;
    for (int step = unzGoToFirstFile(handle(m_handle)); step != UNZ_END_OF_LIST_OF_FILE;
         step = unzGoToNextFile(handle(m_handle))) {
        if (step != UNZ_OK)
            return false;
        QString relative;
        unsigned long long size = 0;
        if (!_currentRelative(&relative, &size))
            return false;
        if (!relative.endsWith(QLatin1Char('/')) && (files.contains(relative) || files.contains(relative + QLatin1Char('/')))) {
            qDebug() << "Unzip: entry" << relative << "appears twice";
            return false;
        }
        files.insert(relative);
        ++entries;
        stated += size;
        if (entries > m_maxEntries || size > quint64(m_maxBytes) || stated > quint64(m_maxBytes)) {
            qDebug() << "Unzip: the archive holds more than" << m_maxEntries << "entries or" << m_maxBytes
                     << "bytes";
            return false;
        }
    }
    m_inflated = 0;

    if (!QDir().mkpath(target))
        return false;
    QTemporaryDir staging(target + QStringLiteral("/.unzip-XXXXXX"));
    if (!staging.isValid()) {
        qDebug() << "Unzip: cannot make a staging folder in" << target;
        return false;
    }
    for (int step = unzGoToFirstFile(handle(m_handle)); entries > 0; step = unzGoToNextFile(handle(m_handle))) {
        if (step != UNZ_OK || !_extractCurrentFile(staging.path()))
            return false;
        --entries;
    }

    std::vector<Move> moves;
    const fs::path stagingPath = nativePath(staging.path());
    if (!planMoves(stagingPath, nativePath(target), &moves))
        return false;
    for (const Move& move : moves)
        if (move.to == stagingPath)
            return false;
    return runMoves(moves);
}

bool Unzip::extract(const QString& target, const QStringList& names)
{
    Q_UNUSED(target);
    Q_UNUSED(names);
    return false;
}

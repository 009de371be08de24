// Package archives (".pkg"): a folder tree of files in one file with an MD5
// digest over the whole. Firmware and other downloads arrive as archives and
// are unpacked into the program's folders. The digest is a damage check only
// (anyone can recompute it): archives must come over the update service's
// authenticated channel. Unpacking checks the whole archive before it writes
// anything, keeps every entry inside the destination, and never runs or
// opens what it wrote.
//
// Layout, integers big-endian: "HBPK", version (1), file count, then per
// file its path (a byte count and UTF-16 big-endian code units, "/"
// separators, relative), its size (signed 32-bit) and its bytes; then the
// trailer: 64 and the digest's 32 lower-case hexadecimal digits in UTF-16
// big-endian. The digest covers every byte before the trailer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Packager {
public:
    explicit Packager(const QString& archivePath);

    // Both return true on failure, with the reason in the error text.
    bool package(const QString& source);
    bool unpackage(const QString& destination);

    bool error() const { return !_error.isEmpty(); }
    // Each failure's message after a newline, in the order they happened.
    QString errorText() const { return _error; }
    quint32 fileCount() const { return count; }

    void _clearError() { _error.clear(); }
    void _setError(const QString& message);

    // Bytes at the end of an archive: the digest's byte count and the digest.
    static constexpr int TrailerSize = 68;
    static constexpr int HeaderSize = 12;

private:
    struct Entry {
        QString path;
        qint64 offset = 0; // of the data in the archive
        qint32 size = 0;
    };

    bool _collect(const QString& folder, QStringList& files);
    bool _parseEntries(const QByteArray& archive, qint32 declared, QList<Entry>& entries);
    bool _writeEntries(const QByteArray& archive, const QList<Entry>& entries, const QString& destination);

    QString archivePath;
    int rootLength = 0;
    quint32 count = 0;
    QString _error;
};

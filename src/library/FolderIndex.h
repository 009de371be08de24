// The per-folder index cache ".ptnindex": for each pattern file of a folder
// its modification time, its pattern's name and a PNG thumbnail, so that a
// folder of hundreds of patterns lists at once without opening them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>

struct FolderIndexEntry {
    QString fileName;  // within the folder
    qint64 mtime = 0;  // milliseconds since 1970 UTC
    QString name;      // the pattern's own name
    qint8 flag = 0;    // reserved: 0 when made here, 0 or 1 when read
    QByteArray png;    // the thumbnail as a PNG file
    QImage image;      // png decoded; never written
};

// File name to entry; a later entry of the same name replaces an earlier one.
using FolderIndex = QMap<QString, FolderIndexEntry>;

namespace FolderIndexFile {

constexpr quint32 magic = 0x50544E43; // "PTNC"
constexpr quint32 version = 2;
inline const QString fileName = QStringLiteral(".ptnindex");

// An unreadable, foreign or older file gives an empty index; a damaged one
// gives the entries read before the damage. Unless namesOnly, each entry's
// PNG is decoded (a failed decode leaves a null image).
FolderIndex read(const QString& folder, bool namesOnly);
FolderIndex decode(const QByteArray& bytes, bool namesOnly);
QByteArray encode(const FolderIndex& index);
// Replaces the folder's file as a whole; a folder that cannot be written
// keeps no cache. True when written.
bool write(const QString& folder, const FolderIndex& index);

} // namespace FolderIndexFile

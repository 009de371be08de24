// The built-in index of the shipped patterns: for each pattern under "data"
// its shown name, its category and its path, with a small PNG thumbnail, so
// that searching and listing the shipped patterns opens none of their files.
// One list per process, read once from the program's resources.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class QIODevice;

struct DataIndexEntry {
    QString name;      // base name without its order prefix
    QString category;  // folders below the root without prefixes, "/"-joined; null in the root
    QString relPath;   // path below the root, "/"-separated, names as on disk
    QByteArray png;    // the thumbnail as a PNG file
    QImage image;      // png decoded; in memory only
};

namespace DataIndex {

constexpr quint32 magic = 0x50544E49; // "PTNI"
constexpr quint32 version = 1;
inline const QString resourcePath = QStringLiteral(":/ptn_data_index.bin");

// The entries of an index file in file order. A foreign file or one of
// another version gives none; a damaged one the entries read whole before
// the damage. Entries whose path could leave the root are passed over.
QList<DataIndexEntry> decode(const QByteArray& bytes);
QByteArray encode(const QList<DataIndexEntry>& entries);

// Whether a relative path stays inside the folder it is relative to.
bool isInsideRoot(const QString& relPath);

// The process-wide index: filled from `path` on the first call, kept for the
// run (also empty, when that first read failed).
const QList<DataIndexEntry>& load(const QString& path = resourcePath);
const QList<DataIndexEntry>& entries();
// Forgets the loaded index, so that the next load() reads again (tests).
void reset();

} // namespace DataIndex

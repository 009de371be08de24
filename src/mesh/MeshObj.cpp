/*
 * Turns OBJ text into a flat triangle list in one pass, using just the v and f statements.
 * Vertices gather as they are met, and a face resolves its corners against those read so far, so
 * it must follow the vertices it uses. The format probe looks at the start of the file and changes
 * no members. Reading drops the earlier result first, counts refused and split faces on the way
 * and turns the counts into notes at the end.
 */
#include "mesh/MeshObj.h"

#include "mesh/MeshProgress.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

namespace {

constexpr qint64 SniffBytes = 65536;
// A file with fewer lines than this reports no progress and does not notice a cancel.
constexpr int ProgressLines = 16384;

// The blank after the keyword keeps vn and vt lines from passing as vertices. Leading blanks must
// be trimmed beforehand.
bool isStatement(const QByteArray& line, char keyword)
{
    return line.size() >= 2 && line[0] == keyword && (line[1] == ' ' || line[1] == '\t');
}

// The vertex index of a face corner (forms v, v/vt, v//vn, v/vt/vn).
QByteArray cornerIndex(const QByteArray& part)
{
    // "7/2/5" gives "7", while "/2" gives an empty index, which the reader skips and the probe
    // rejects.
    const qsizetype slash = part.indexOf('/');
    return slash < 0 ? part : part.left(slash);
}

} // namespace

// Turns a file index, counted from 1 or backwards from the newest vertex, into a zero-based one,
// or -1 if there is no such vertex. With 8 vertices, 8 and -1 both give 7, while 9 and -9 give -1.
int MeshObj::resolve(int index, int vertexCount)
{
    if (index >= 1)
        return index <= vertexCount ? index - 1 : -1;
    // Zero is also what toInt returns for unreadable text, so such a corner is refused here as
    // well.
    if (index == 0)
        return -1;
    const qint64 resolved = qint64(vertexCount) + index;
    return resolved >= 0 ? int(resolved) : -1;
}

bool MeshObj::looksLikeObj(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(SniffBytes);
    file.close();
    if (head.contains('\0'))
        return false;
    bool vertex = false;
    bool face = false;
    for (const QByteArray& raw : head.split('\n')) {
        if (vertex && face)
            break;
        // Runs of blanks and tabs become single spaces, so the split yields no empty parts in
        // mid-line.
        const QByteArray line = raw.simplified();
        const QList<QByteArray> parts = line.split(' ');
        if (!vertex && line.startsWith("v ") && parts.size() >= 4) {
            bool ok1 = false, ok2 = false, ok3 = false;
            parts[1].toDouble(&ok1);
            parts[2].toDouble(&ok2);
            parts[3].toDouble(&ok3);
            vertex = ok1 && ok2 && ok3;
        } else if (!face && line.startsWith("f ") && parts.size() >= 4) {
            bool all = true;
            for (qsizetype i = 1; i < parts.size() && all; ++i) {
                bool ok = false;
                // Both a literal 0 and text that is no number fail the face.
                all = cornerIndex(parts[i]).toInt(&ok) != 0 && ok;
            }
            face = all;
        }
    }
    return vertex && face;
}

bool MeshObj::read(const QString& path, QString& error, MeshProgress* progress)
{
    // Cleared before the open, so a failed read leaves no triangles of an earlier file.
    triangles.clear();
    notes.clear();
    name = QFileInfo(path).completeBaseName();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Could not open %1").arg(QFileInfo(path).fileName());
        return false;
    }
    // At least 1, because the progress step divides by it.
    const qint64 size = qMax<qint64>(file.size(), 1);
    const qsizetype limit = MeshLimits::triangleLimit();
    QList<double> vertices;
    QList<int> corners;
    qint64 lines = 0;
    int refused = 0;
    int split = 0;
    bool limitReached = false;

    // Read with a bound, into one buffer for the whole file: a line is never
    // longer than MaxLineBytes in memory.
    QByteArray buffer(MaxLineBytes + 2, Qt::Uninitialized);
    QByteArray line;
    for (;;) {
        const qint64 n = file.readLine(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        line = QByteArray(buffer.constData(), n);
        // readLine keeps one buffer byte for a terminating null, so n is at most MaxLineBytes + 1.
        // A line of full length with its newline just fits; the same count without a newline means
        // the line is too long.
        if ((line.endsWith('\n') ? line.size() - 1 : line.size()) > MaxLineBytes) {
            error = QStringLiteral("Line %1 of %2 is too long to be OBJ.")
                        .arg(lines + 1)
                        .arg(QFileInfo(path).fileName());
            triangles.clear();
            return false;
        }
        ++lines;
        if (progress && lines % ProgressLines == 0) {
            progress->setValue(int(file.pos() * progress->maximum() / size));
            if (progress->wasCanceled()) {
                error = QStringLiteral("Import canceled.");
                triangles.clear();
                return false;
            }
        }
        const qsizetype hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;

        if (isStatement(line, 'v')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 4)
                continue;
            // "v 2 4 6 2" is stored as (1, 2, 3). A zero or unreadable w becomes 1, which keeps
            // the divisions below defined.
            double w = parts.size() >= 5 ? parts[4].toDouble() : 1.0;
            if (w == 0.0)
                w = 1.0;
            vertices.append(parts[1].toDouble() / w);
            vertices.append(parts[2].toDouble() / w);
            vertices.append(parts[3].toDouble() / w);
        } else if (isStatement(line, 'f')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            // Taken per face, since negative indices count back from the last vertex read before
            // this line.
            const int vertexCount = int(qMin<qsizetype>(vertices.size() / 3, INT_MAX));
            corners.clear();
            for (qsizetype i = 1; i < parts.size(); ++i) {
                const QByteArray index = cornerIndex(parts[i]);
                if (index.isEmpty())
                    continue;
                const int corner = resolve(index.toInt(), vertexCount);
                // One bad corner drops the whole face: the emptied list fails the size test below,
                // and the break counts the face once.
                if (corner < 0) {
                    corners.clear();
                    ++refused;
                    break;
                }
                corners.append(corner);
            }
            if (corners.size() < 3)
                continue;
            if (corners.size() != 3)
                ++split;
            // Fetched anew for each face, because appending a vertex may move the list's storage.
            const double* v = vertices.constData();
            // A fan around the first corner: corners 0, 1, 2, 3 give the triangles 0 1 2 and 0 2
            // 3.
            for (qsizetype k = 2; k < corners.size(); ++k) {
                // The break leaves this face alone; reading goes on, so later refused and split
                // faces are still counted.
                if (triangles.size() >= limit) {
                    limitReached = true;
                    break;
                }
                triangles.append(MeshTriangle::make(v + 3 * qsizetype(corners[0]),
                                                    v + 3 * qsizetype(corners[k - 1]),
                                                    v + 3 * qsizetype(corners[k])));
            }
        }
    }
    file.close();

    if (refused > 0)
        notes.append(QStringLiteral("%1 face%2 referred to a vertex that is not in the file.")
                         .arg(refused)
                         .arg(refused == 1 ? QString() : QStringLiteral("s")));
    if (split > 0)
        notes.append(QStringLiteral("%1 face%2 had more than three corners and %3 split into triangles.")
                         .arg(split)
                         .arg(split == 1 ? QString() : QStringLiteral("s"))
                         .arg(split == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    if (limitReached)
        notes.append(MeshLimits::triangleLimitNote());
    // The notes are complete by now, so they accompany the error as well when no triangle was
    // made.
    if (!triangles.isEmpty())
        return true;
    error = vertices.isEmpty() ? QStringLiteral("This OBJ has no vertices in it.")
                               : QStringLiteral("This OBJ has vertices but no usable faces.");
    return false;
}

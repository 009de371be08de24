/*
 * Copies block by block into a QSaveFile, whose temporary file replaces the destination only at
 * commit, so a failure before that leaves the old file intact.
 */
#include "core/FileCopy.h"

#include <QFile>
#include <QSaveFile>

namespace {
QString failure(const QString& path, const QString& why)
{
    return QStringLiteral("%1: %2").arg(path, why);
}
} // namespace

QString fileCopy(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return failure(from, in.errorString());
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(to, out.errorString());
    char block[4096];
    for (;;) {
        const qint64 got = in.read(block, sizeof block);
        // A read of 0 bytes ends the copy only when atEnd agrees; otherwise a truncated copy would
        // be committed.
        if (got < 0 || (got == 0 && !in.atEnd())) {
            out.cancelWriting();
            return failure(from, QStringLiteral("premature end-of-file?"));
        }
        if (got == 0)
            break;
        qint64 done = 0;
        // A write may take fewer bytes than offered: if 1000 of 4096 go, the next pass offers the
        // remaining 3096.
        while (done < got) {
            const qint64 n = out.write(block + done, got - done);
            if (n <= 0) {
                out.cancelWriting();
                return failure(to, QStringLiteral("short write -- disk full?"));
            }
            done += n;
        }
    }
    if (!out.commit())
        return failure(to, out.errorString());
    return QString();
}

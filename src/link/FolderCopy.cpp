#include "link/FolderCopy.h"

#include "link/PathRules.h"

#include "core/FileCopy.h"
#include "core/LogStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Every entry of a folder but "." and "..", hidden ones left out, broken
// links included; folders first, as the tree is walked.
QFileInfoList entries(const QString& folder)
{
    QDir dir(folder);
    QFileInfoList list = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::stable_partition(list.begin(), list.end(),
                          [](const QFileInfo& e) { return e.isDir() && !e.isSymLink(); });
    return list;
}

// A link is copied as a link with the same target text, made under a
// temporary name and renamed over the destination, so a failure leaves any
// earlier entry there as it was.
bool copyLink(const QString& source, const QString& destination, bool move)
{
    char text[4096];
    const ssize_t n = ::readlink(encoded(source).constData(), text, sizeof text - 1);
    if (n < 0)
        return false;
    text[n] = '\0';
    QString target = destination;
    const QFileInfo dst(destination);
    if (dst.isDir() && !dst.isSymLink())
        target = destination + QLatin1Char('/') + QFileInfo(source).fileName();
    const QByteArray temp = encoded(target + QStringLiteral(".link-partial"));
    ::unlink(temp.constData());
    if (::symlink(text, temp.constData()) != 0)
        return false;
    if (::rename(temp.constData(), encoded(target).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return !move || ::unlink(encoded(source).constData()) == 0;
}

} // namespace

bool copyDir(const QString& source, const QString& destination, bool move)
{
    logPrintf("in copyDir: src = %s, dst = %s\n", encoded(source).constData(),
              encoded(destination).constData());
    const QFileInfo src(source);
    if (src.isSymLink())
        return copyLink(source, destination, move);
    if (src.isDir()) {
        logPrintf("source is a directory\n");
        if (pathAtOrBelow(resolvedPath(destination), src.canonicalFilePath())) {
            logPrintf("copyDir: %s lies inside %s\n", encoded(destination).constData(),
                      encoded(source).constData());
            return false;
        }
        if (!QDir().mkpath(destination))
            return false;
        bool ok = true;
        for (const QFileInfo& entry : entries(source)) {
            const QString name = entry.fileName();
            const QString to = destination + QLatin1Char('/') + name;
            if (entry.isDir() && !entry.isSymLink())
                logPrintf("copying directory %s\n", encoded(to).constData());
            if (!copyDir(source + QLatin1Char('/') + name, to, move))
                ok = false;
        }
        // Hidden entries stay behind, and with them the folder.
        if (move)
            QDir().rmdir(source);
        return ok;
    }
    if (!src.isFile())
        return false;
    logPrintf("src is a file\n");
    QString target = destination;
    if (QFileInfo(destination).isDir()) {
        logPrintf("dest is a directory\n");
        target = destination + QLatin1Char('/') + src.fileName();
        logPrintf("updated dst = %s\n", encoded(target).constData());
    }
    if (resolvedPath(target) == src.canonicalFilePath()) {
        logPrintf("copyDir: %s is the source itself\n", encoded(target).constData());
        return false;
    }
    const QString failure = fileCopy(source, target);
    if (!failure.isEmpty()) {
        logPrintf("copyDir: %s\n", encoded(failure).constData());
        return false;
    }
    QFile::setPermissions(target, src.permissions());
    if (!move)
        return true;
    logPrintf("move case: removing source after copy\n");
    return QFile::remove(source);
}

void clearDir(const QString& path)
{
    if (path.isEmpty()) {
        logPrintf("clearDir: refusing the empty path\n");
        return;
    }
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile::remove(path);
        return;
    }
    if (!info.isDir())
        return;
    const QString canonical = info.canonicalFilePath();
    if (canonical == QFileInfo(QDir::rootPath()).canonicalFilePath()
        || canonical == QFileInfo(QDir::homePath()).canonicalFilePath()) {
        logPrintf("clearDir: refusing %s\n", encoded(path).constData());
        return;
    }
    for (const QFileInfo& entry : entries(path)) {
        const QString at = path + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() && !entry.isSymLink())
            clearDir(at);
        else
            QFile::remove(at);
    }
    QDir().rmdir(path);
}

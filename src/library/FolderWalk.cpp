#include "library/FolderWalk.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QRegularExpression& orderPrefix()
{
    static const QRegularExpression re(QStringLiteral("^\\d+_"));
    return re;
}

} // namespace

namespace FolderWalk {

bool isWalkableFolder(const QFileInfo& entry)
{
    return entry.isDir() && !entry.isSymLink();
}

bool folderHasPatterns(const QString& path, int depth)
{
    if (depth <= 0)
        return false;
    const QDir dir(path);
    if (!dir.entryList({QStringLiteral("*.ptn")}, QDir::Files | QDir::NoDotAndDotDot).isEmpty())
        return true;
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders)
        if (isWalkableFolder(folder) && folderHasPatterns(folder.filePath(), depth - 1))
            return true;
    return false;
}

QString stripOrderPrefix(const QString& name)
{
    QString out = name;
    out.remove(orderPrefix());
    return out;
}

bool hasOrderPrefix(const QString& name)
{
    return orderPrefix().match(name).hasMatch();
}

} // namespace FolderWalk
